; Generated from uilayers.gold: each statement is the comment above its code.
; let glob_frame = glob_frame + 1
        push.v global.frame
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frame
; let o = asset_get_index("obj_ui")
        push.s "obj_ui"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.o
; if variable_global_exists("restarted") == False
        push.s "restarted"
        conv.s.v
        call.i variable_global_exists/1
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; if glob_frame == 2
        push.v global.frame
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; made at room start: pre-create code before the create event, creation code after it
; show [instance_number(o), instance_exists(500000), (500000).made, (500000).pre]
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.pre
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.made
        push.d 500000.0
        conv.d.v
        call.i instance_exists/1
        pushloc.v o
        call.i instance_number/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; the layout moved them: the stretched one fills the 40 x 30 panel unrotated at its corner, the other
; sits at the panel's centre, (20, 15) from the corner
; let first = real(array_get(flexpanel_node_get_struct(flexpanel_node_get_child(layer_get_flexpanel_node("hud"), 0)).layerElements, 0).instanceId)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "hud"
        conv.s.v
        call.i layer_get_flexpanel_node/1
        call.i flexpanel_node_get_child/2
        call.i flexpanel_node_get_struct/1
        pushi.e -9
        push.v stack.layerElements
        call.i array_get/2
        pushi.e -9
        push.v stack.instanceId
        call.i real/1
        pop.v.v local.first
; show [first.x - (500000).x, first.y - (500000).y, (500000).image_xscale, (500000).image_yscale, (500000).image_angle]
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.image_angle
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.image_yscale
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.image_xscale
        pushloc.v first
        pushi.e -9
        push.v stack.y
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.y
        sub.v.v
        pushloc.v first
        pushi.e -9
        push.v stack.x
        push.d 500000.0
        conv.d.v
        pushi.e -9
        push.v stack.x
        sub.v.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let hud = layer_get_flexpanel_node("hud")
        push.s "hud"
        conv.s.v
        call.i layer_get_flexpanel_node/1
        pop.v.v local.hud
; let panel = flexpanel_node_get_child(hud, 0)
        push.d 0.0
        conv.d.v
        pushloc.v hud
        call.i flexpanel_node_get_child/2
        pop.v.v local.panel
; let s = flexpanel_node_get_struct(panel)
        pushloc.v panel
        call.i flexpanel_node_get_struct/1
        pop.v.v local.s
; let el = s.layerElements
        pushloc.v s
        pushi.e -9
        push.v stack.layerElements
        pop.v.v local.el
; let e1 = array_get(el, 1)
        push.d 1.0
        conv.d.v
        pushloc.v el
        call.i array_get/2
        pop.v.v local.e1
; show [array_length(el), real(e1.instanceId), e1.instanceVariables.pre, real(array_get(el, 0).instanceId) > 100000]
        push.d 0.0
        conv.d.v
        pushloc.v el
        call.i array_get/2
        pushi.e -9
        push.v stack.instanceId
        call.i real/1
        push.d 100000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        pushloc.v e1
        pushi.e -9
        push.v stack.instanceVariables
        pushi.e -9
        push.v stack.pre
        pushloc.v e1
        pushi.e -9
        push.v stack.instanceId
        call.i real/1
        pushloc.v el
        call.i array_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a panel inserted by a script makes its instance at once, with the struct's variables
; let node = flexpanel_create_node(json_parse("{\"name\":\"added\",\"width\":20,\"height\":20,\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":42}}]}"))
        push.s "{\"name\":\"added\",\"width\":20,\"height\":20,\"layerElements\":[{\"type\":\"Instance\",\"instanceObjectIndex\":1,\"instanceVariables\":{\"tag\":42}}]}"
        conv.s.v
        call.i json_parse/1
        call.i flexpanel_create_node/1
        pop.v.v local.node
; do flexpanel_node_insert_child(hud, node, 1)
        push.d 1.0
        conv.d.v
        pushloc.v node
        pushloc.v hud
        call.i flexpanel_node_insert_child/3
        popz.v
; show instance_number(o)
        pushloc.v o
        call.i instance_number/1
        call.i show_debug_message/1
        popz.v
; do flexpanel_delete_node(node, True)
        push.b true
        conv.b.v
        pushloc.v node
        call.i flexpanel_delete_node/2
        popz.v
; show instance_number(o)
        pushloc.v o
        call.i instance_number/1
        call.i show_debug_message/1
        popz.v
if_end_1:
; if glob_frame == 3
        push.v global.frame
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show ["plain layer before restart", layer_exists("plain")]
        push.s "plain"
        conv.s.v
        call.i layer_exists/1
        push.s "plain layer before restart"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_restarted = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.restarted
; do game_restart()
        call.i game_restart/0
        popz.v
if_end_2:
if_end_0:
; if variable_global_exists("restarted")
        push.s "restarted"
        conv.s.v
        call.i variable_global_exists/1
        conv.v.b
        bf if_end_3
; if glob_frame == 2
        push.v global.frame
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; after the restart every UI layer has its room layer again; the GUI layer's instances were
; carried over with it, the plain layer's instance was made again (its create event ran above)
; show ["after restart", layer_exists("plain"), layer_exists("hud"), instance_number(o)]
        pushloc.v o
        call.i instance_number/1
        push.s "hud"
        conv.s.v
        call.i layer_exists/1
        push.s "plain"
        conv.s.v
        call.i layer_exists/1
        push.s "after restart"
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
if_end_4:
if_end_3:
