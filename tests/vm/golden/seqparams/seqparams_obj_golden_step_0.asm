; Generated from seqparams.gold: each statement is the comment above its code.
; if glob_i >= 0
        push.v global.i
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_0
; let n = glob_inst.activeTracks[0]
        push.v global.inst
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.n
; show scr_row(n)
        pushloc.v n
        call.i scr_row/1
        call.i show_debug_message/1
        popz.v
; show [n.coloradd, n.falloffRef, n.falloffMax, n.falloffFactor, n.gain]
        pushloc.v n
        pushi.e -9
        push.v stack.gain
        pushloc.v n
        pushi.e -9
        push.v stack.falloffFactor
        pushloc.v n
        pushi.e -9
        push.v stack.falloffMax
        pushloc.v n
        pushi.e -9
        push.v stack.falloffRef
        pushloc.v n
        pushi.e -9
        push.v stack.coloradd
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
; if glob_i == 3
        push.v global.i
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; set glob_gain.name = "GAIN"
        push.s "GAIN"
        conv.s.v
        push.v global.gain
        pushi.e -9
        pop.v.v stack.name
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
