; Generated from emitgain.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; let n = glob_inst.activeTracks[0]
        push.v global.inst
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.n
; let e = n.emitterIndex
        pushloc.v n
        pushi.e -9
        push.v stack.emitterIndex
        pop.v.v local.e
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show [audio_emitter_exists(e), round(audio_emitter_get_gain(e) * 1000), audio_emitter_get_pitch(e), audio_emitter_get_x(e), audio_emitter_get_y(e), audio_emitter_get_z(e), audio_is_playing(n.soundIndex)]
        pushloc.v n
        pushi.e -9
        push.v stack.soundIndex
        call.i audio_is_playing/1
        pushloc.v e
        call.i audio_emitter_get_z/1
        pushloc.v e
        call.i audio_emitter_get_y/1
        pushloc.v e
        call.i audio_emitter_get_x/1
        pushloc.v e
        call.i audio_emitter_get_pitch/1
        pushloc.v e
        call.i audio_emitter_get_gain/1
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v e
        call.i audio_emitter_exists/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; set glob_inst.volume = 0.25
        push.d 0.25
        conv.d.v
        push.v global.inst
        pushi.e -9
        pop.v.v stack.volume
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [round(audio_emitter_get_gain(e) * 1000), glob_inst.volume]
        push.v global.inst
        pushi.e -9
        push.v stack.volume
        pushloc.v e
        call.i audio_emitter_get_gain/1
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do layer_sequence_destroy(glob_el)
        push.v global.el
        call.i layer_sequence_destroy/1
        popz.v
if_end_1:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show [audio_emitter_exists(e), audio_is_playing(0)]
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        pushloc.v e
        call.i audio_emitter_exists/1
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
if_end_2:
