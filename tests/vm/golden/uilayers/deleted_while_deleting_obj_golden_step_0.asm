; Generated from deleted_while_deleting.gold: each statement is the comment above its code.
; let o = asset_get_index("obj_ui")
        push.s "obj_ui"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.o
; let glob_outer = flexpanel_create_node(json_parse("{\"name\":\"outer\",\"layerElements\":[],\"nodes\":[{\"name\":\"inner\",\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":7}}]}]}"))
        push.s "{\"name\":\"outer\",\"layerElements\":[],\"nodes\":[{\"name\":\"inner\",\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":7}}]}]}"
        conv.s.v
        call.i json_parse/1
        call.i flexpanel_create_node/1
        pop.v.v global.outer
; let hud = layer_get_flexpanel_node("hud")
        push.s "hud"
        conv.s.v
        call.i layer_get_flexpanel_node/1
        pop.v.v local.hud
; do flexpanel_node_insert_child(hud, glob_outer, 0)
        push.d 0.0
        conv.d.v
        push.v global.outer
        pushloc.v hud
        call.i flexpanel_node_insert_child/3
        popz.v
; show ["inserted", instance_number(o), flexpanel_node_get_num_children(hud)]
        pushloc.v hud
        call.i flexpanel_node_get_num_children/1
        pushloc.v o
        call.i instance_number/1
        push.s "inserted"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do flexpanel_delete_node(glob_outer, True)
        push.b true
        conv.b.v
        push.v global.outer
        call.i flexpanel_delete_node/2
        popz.v
; show ["deleted", instance_number(o), flexpanel_node_get_num_children(hud)]
        pushloc.v hud
        call.i flexpanel_node_get_num_children/1
        pushloc.v o
        call.i instance_number/1
        push.s "deleted"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try flexpanel_delete_node(glob_outer)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.outer
        call.i flexpanel_delete_node/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
