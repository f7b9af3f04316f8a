; Generated from inserted_events.gold: each statement is the comment above its code.
; let o = asset_get_index("obj_ui")
        push.s "obj_ui"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.o
; show ["before insert", instance_number(o)]
        pushloc.v o
        call.i instance_number/1
        push.s "before insert"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let node = flexpanel_create_node(json_parse("{\"name\":\"added\",\"width\":20,\"height\":20,\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":7}}]}"))
        push.s "{\"name\":\"added\",\"width\":20,\"height\":20,\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":7}}]}"
        conv.s.v
        call.i json_parse/1
        call.i flexpanel_create_node/1
        pop.v.v local.node
; do flexpanel_node_insert_child(layer_get_flexpanel_node("hud"), node, 0)
        push.d 0.0
        conv.d.v
        pushloc.v node
        push.s "hud"
        conv.s.v
        call.i layer_get_flexpanel_node/1
        call.i flexpanel_node_insert_child/3
        popz.v
; show ["after insert", instance_number(o)]
        pushloc.v o
        call.i instance_number/1
        push.s "after insert"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
