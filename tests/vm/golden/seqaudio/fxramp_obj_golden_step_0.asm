; Generated from fxramp.gold: each statement is the comment above its code.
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
; let b = audio_emitter_get_bus(n.emitterIndex)
        pushloc.v n
        pushi.e -9
        push.v stack.emitterIndex
        call.i audio_emitter_get_bus/1
        pop.v.v local.b
; let fx = b.effects[7]
        pushloc.v b
        pushi.e -9
        push.d 7.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pop.v.v local.fx
; show [glob_inst.headPosition, fx.type, fx.bypass, fx.gain, fx.factor, round(fx.mix * 1000), b.gain]
        pushloc.v b
        pushi.e -9
        push.v stack.gain
        pushloc.v fx
        pushi.e -9
        push.v stack.mix
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v fx
        pushi.e -9
        push.v stack.factor
        pushloc.v fx
        pushi.e -9
        push.v stack.gain
        pushloc.v fx
        pushi.e -9
        push.v stack.bypass
        pushloc.v fx
        pushi.e -9
        push.v stack.type
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
if_end_0:
; let glob_i = glob_i + 1
        push.v global.i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.i
; if glob_i < array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_1
; do layer_sequence_headpos(glob_el, array_get(glob_heads, glob_i))
        push.v global.i
        push.v global.heads
        call.i array_get/2
        push.v global.el
        call.i layer_sequence_headpos/2
        popz.v
if_end_1:
; if glob_i == array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
