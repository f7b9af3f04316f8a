; Generated from seqaudio.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; do scr_watch(0)
        push.d 0.0
        conv.d.v
        call.i scr_watch/1
        popz.v
; do scr_watch(1)
        push.d 1.0
        conv.d.v
        call.i scr_watch/1
        popz.v
; after the loop's wrap, play backwards from inside the keyframe; pause and resume on the way
; if glob_f == 45
        push.v global.f
        push.d 45.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do layer_sequence_headpos(glob_el, 25)
        push.d 25.0
        conv.d.v
        push.v global.el
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_headdir(glob_el, -1)
        push.d -1.0
        conv.d.v
        push.v global.el
        call.i layer_sequence_headdir/2
        popz.v
if_end_0:
; if glob_f == 50
        push.v global.f
        push.d 50.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do layer_sequence_pause(glob_el)
        push.v global.el
        call.i layer_sequence_pause/1
        popz.v
if_end_1:
; pausing pauses the voices and keeps them; playing resumes the same voices
; if glob_f == 51
        push.v global.f
        push.d 51.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show ["paused", layer_sequence_is_paused(glob_el), audio_is_paused(array_get(glob_last, 0)), audio_is_paused(array_get(glob_last, 1)), glob_inst.headPosition]
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        push.d 1.0
        conv.d.v
        push.v global.last
        call.i array_get/2
        call.i audio_is_paused/1
        push.d 0.0
        conv.d.v
        push.v global.last
        call.i array_get/2
        call.i audio_is_paused/1
        push.v global.el
        call.i layer_sequence_is_paused/1
        push.s "paused"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
if_end_2:
; if glob_f == 53
        push.v global.f
        push.d 53.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; do layer_sequence_play(glob_el)
        push.v global.el
        call.i layer_sequence_play/1
        popz.v
if_end_3:
; if glob_f == 54
        push.v global.f
        push.d 54.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; show ["playing", layer_sequence_is_paused(glob_el), audio_is_paused(array_get(glob_last, 0)), audio_is_playing(array_get(glob_last, 1)), glob_inst.headPosition]
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        push.d 1.0
        conv.d.v
        push.v global.last
        call.i array_get/2
        call.i audio_is_playing/1
        push.d 0.0
        conv.d.v
        push.v global.last
        call.i array_get/2
        call.i audio_is_paused/1
        push.v global.el
        call.i layer_sequence_is_paused/1
        push.s "playing"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
if_end_4:
; if glob_f == 70
        push.v global.f
        push.d 70.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_5:
