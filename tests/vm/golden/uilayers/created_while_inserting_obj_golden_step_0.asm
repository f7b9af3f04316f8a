; Generated from created_while_inserting.gold: each statement is the comment above its code.
; let o = asset_get_index("obj_ui")
        push.s "obj_ui"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.o
; let hud = layer_get_flexpanel_node("hud")
        push.s "hud"
        conv.s.v
        call.i layer_get_flexpanel_node/1
        pop.v.v local.hud
; let glob_a = flexpanel_create_node(json_parse("{\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":1}},{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":2}}]}"))
        push.s "{\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":1}},{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":2}}]}"
        conv.s.v
        call.i json_parse/1
        call.i flexpanel_create_node/1
        pop.v.v global.a
; do flexpanel_node_insert_child(hud, glob_a, 0)
        push.d 0.0
        conv.d.v
        push.v global.a
        pushloc.v hud
        call.i flexpanel_node_insert_child/3
        popz.v
; show ["first", instance_number(o), flexpanel_node_get_num_children(hud)]
        pushloc.v hud
        call.i flexpanel_node_get_num_children/1
        pushloc.v o
        call.i instance_number/1
        push.s "first"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let b = flexpanel_create_node(json_parse("{\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":3}},{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":4}}]}"))
        push.s "{\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":3}},{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":4}}]}"
        conv.s.v
        call.i json_parse/1
        call.i flexpanel_create_node/1
        pop.v.v local.b
; do flexpanel_node_insert_child(hud, b, 0)
        push.d 0.0
        conv.d.v
        pushloc.v b
        pushloc.v hud
        call.i flexpanel_node_insert_child/3
        popz.v
; show ["second", instance_number(o), layer_exists("hud"), flexpanel_node_get_num_children(hud)]
        pushloc.v hud
        call.i flexpanel_node_get_num_children/1
        push.s "hud"
        conv.s.v
        call.i layer_exists/1
        pushloc.v o
        call.i instance_number/1
        push.s "second"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
