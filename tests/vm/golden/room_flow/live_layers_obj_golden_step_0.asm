; Generated from live_layers.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do layer_set_visible("Bg", False)
        push.b false
        conv.b.v
        push.s "Bg"
        conv.s.v
        call.i layer_set_visible/2
        popz.v
; do layer_x("Bg", 7)
        push.d 7.0
        conv.d.v
        push.s "Bg"
        conv.s.v
        call.i layer_x/2
        popz.v
; do layer_depth("Bg", 44)
        push.d 44.0
        conv.d.v
        push.s "Bg"
        conv.s.v
        call.i layer_depth/2
        popz.v
; let info = room_get_info(1, False, False, True)
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_get_info/4
        pop.v.v local.info
; show [layer_get_visible("Bg"), layer_get_x("Bg"), layer_get_depth("Bg"), info.layers[0].visible, info.layers[0].xoffset, info.layers[0].depth]
        pushloc.v info
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.layers[]
        pushi.e -9
        push.v stack.depth
        pushloc.v info
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.layers[]
        pushi.e -9
        push.v stack.xoffset
        pushloc.v info
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.layers[]
        pushi.e -9
        push.v stack.visible
        push.s "Bg"
        conv.s.v
        call.i layer_get_depth/1
        push.s "Bg"
        conv.s.v
        call.i layer_get_x/1
        push.s "Bg"
        conv.s.v
        call.i layer_get_visible/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; do room_goto(0)
        push.d 0.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_1:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_2:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; show [layer_get_visible("Bg"), layer_get_x("Bg"), layer_get_depth("Bg")]
        push.s "Bg"
        conv.s.v
        call.i layer_get_depth/1
        push.s "Bg"
        conv.s.v
        call.i layer_get_x/1
        push.s "Bg"
        conv.s.v
        call.i layer_get_visible/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_3:
