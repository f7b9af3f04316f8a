; Generated from scriptparams.gold: each statement is the comment above its code.
; if glob_i >= 0
        push.v global.i
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_0
; let nd = glob_inst.activeTracks[0]
        push.v global.inst
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.nd
; let m = nd.colormultiply
        pushloc.v nd
        pushi.e -9
        push.v stack.colormultiply
        pop.v.v local.m
; show [glob_inst.headPosition, nd.rotation, nd.posx, [round(array_get(m, 0) * 1000), round(array_get(m, 1) * 1000), round(array_get(m, 2) * 1000), round(array_get(m, 3) * 1000)], nd.scalex]
        pushloc.v nd
        pushi.e -9
        push.v stack.scalex
        push.d 3.0
        conv.d.v
        pushloc.v m
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 2.0
        conv.d.v
        pushloc.v m
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 1.0
        conv.d.v
        pushloc.v m
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.0
        conv.d.v
        pushloc.v m
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i @@NewVXLArray@@/4
        pushloc.v nd
        pushi.e -9
        push.v stack.posx
        pushloc.v nd
        pushi.e -9
        push.v stack.rotation
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
if_end_0:
; let glob_i = glob_i + 1
        push.v global.i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.i
; if glob_i == 6
        push.v global.i
        push.d 6.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; set glob_p1.value = 50
        push.d 50.0
        conv.d.v
        push.v global.p1
        pushi.e -9
        pop.v.v stack.value
if_end_1:
; if glob_i < array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_2
; do layer_sequence_headpos(glob_el, array_get(glob_heads, glob_i))
        push.v global.i
        push.v global.heads
        call.i array_get/2
        push.v global.el
        call.i layer_sequence_headpos/2
        popz.v
if_end_2:
; if glob_i == array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_3:
