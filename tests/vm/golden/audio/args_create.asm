; Generated from args.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with args.mkjson-extra (the sounds) as its extra JSON
; odd argument values of the play calls: NaN gain is 0, NaN and negative offsets 0 (but -1 is kept),
; a NaN pitch is kept as the voice's own pitch (only a pitch below the smallest normal number is
; raised, in the play calls and in the pitch setters), the listener mask is read unsigned
; let a = audio_play_sound(0, "5", False, nan, nan, nan, -1)
        push.d -1.0
        conv.d.v
        push.d nan
        conv.d.v
        push.d nan
        conv.d.v
        push.d nan
        conv.d.v
        push.b false
        conv.b.v
        push.s "5"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/7
        pop.v.v local.a
; show [a > 400000, audio_sound_get_gain(a), audio_sound_get_pitch(a), audio_sound_get_listener_mask(a), audio_is_playing(a)]
        pushloc.v a
        call.i audio_is_playing/1
        pushloc.v a
        call.i audio_sound_get_listener_mask/1
        pushloc.v a
        call.i audio_sound_get_pitch/1
        pushloc.v a
        call.i audio_sound_get_gain/1
        pushloc.v a
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let b = audio_play_sound(0, 1, 1, 2, -1, -0.5, 4294967299)
        push.d 4294967299.0
        conv.d.v
        push.d -0.5
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/7
        pop.v.v local.b
; show [audio_sound_get_gain(b), audio_sound_get_pitch(b) * 100000000000000000000000000000000000000, audio_sound_get_listener_mask(b), audio_sound_get_loop(b)]
        pushloc.v b
        call.i audio_sound_get_loop/1
        pushloc.v b
        call.i audio_sound_get_listener_mask/1
        pushloc.v b
        call.i audio_sound_get_pitch/1
        push.d 1e+38
        conv.d.v
        mul.v.v
        pushloc.v b
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let c = audio_play_sound_at(1, 1, 2, 3, 10, 100, 1, False, 1, undefined, undefined, 3)
        push.d 3.0
        conv.d.v
        call.i scr_undef/0
        call.i scr_undef/0
        push.d 1.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound_at/12
        pop.v.v local.c
; show [audio_sound_get_gain(c), audio_sound_get_pitch(c)]
        pushloc.v c
        call.i audio_sound_get_pitch/1
        pushloc.v c
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_play_sound(0, 1, "yes")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "yes"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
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
; try audio_play_sound(0, undefined, False)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        call.i scr_undef/0
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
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
try_done_1:
; masks and gains through the unsigned and float getters
; do audio_set_listener_mask(4294967299)
        push.d 4294967299.0
        conv.d.v
        call.i audio_set_listener_mask/1
        popz.v
; show audio_get_listener_mask()
        call.i audio_get_listener_mask/0
        call.i show_debug_message/1
        popz.v
; do audio_set_listener_mask(-1)
        push.d -1.0
        conv.d.v
        call.i audio_set_listener_mask/1
        popz.v
; show audio_get_listener_mask()
        call.i audio_get_listener_mask/0
        call.i show_debug_message/1
        popz.v
; do audio_set_listener_mask(1)
        push.d 1.0
        conv.d.v
        call.i audio_set_listener_mask/1
        popz.v
; let e = audio_emitter_create()
        call.i audio_emitter_create/0
        pop.v.v local.e
; do audio_emitter_set_listener_mask(e, -2)
        push.d -2.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_set_listener_mask/2
        popz.v
; do audio_emitter_gain(e, nan)
        push.d nan
        conv.d.v
        pushloc.v e
        call.i audio_emitter_gain/2
        popz.v
; do audio_emitter_pitch(e, -5)
        push.d -5.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_pitch/2
        popz.v
; show [audio_emitter_get_listener_mask(e), audio_emitter_get_gain(e), audio_emitter_get_pitch(e)]
        pushloc.v e
        call.i audio_emitter_get_pitch/1
        pushloc.v e
        call.i audio_emitter_get_gain/1
        pushloc.v e
        call.i audio_emitter_get_listener_mask/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_emitter_pitch(e, nan)
        push.d nan
        conv.d.v
        pushloc.v e
        call.i audio_emitter_pitch/2
        popz.v
; show audio_emitter_get_pitch(e)
        pushloc.v e
        call.i audio_emitter_get_pitch/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_gain(a, "0.25", 0)
        push.d 0.0
        conv.d.v
        push.s "0.25"
        conv.s.v
        pushloc.v a
        call.i audio_sound_gain/3
        popz.v
; do audio_sound_pitch(a, 0)
        push.d 0.0
        conv.d.v
        pushloc.v a
        call.i audio_sound_pitch/2
        popz.v
; show [audio_sound_get_gain(a), audio_sound_get_pitch(a) * 100000000000000000000000000000000000000]
        pushloc.v a
        call.i audio_sound_get_pitch/1
        push.d 1e+38
        conv.d.v
        mul.v.v
        pushloc.v a
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_sound_pitch(a, nan)
        push.d nan
        conv.d.v
        pushloc.v a
        call.i audio_sound_pitch/2
        popz.v
; do audio_sound_pitch(1, nan)
        push.d nan
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_sound_pitch/2
        popz.v
; show [audio_sound_get_pitch(a), audio_sound_get_pitch(1)]
        push.d 1.0
        conv.d.v
        call.i audio_sound_get_pitch/1
        pushloc.v a
        call.i audio_sound_get_pitch/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; NaN pitches play at the lowest pitch
; let n = audio_play_sound_on(e, 1, True, 1)
        push.d 1.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        pushloc.v e
        call.i audio_play_sound_on/4
        pop.v.v local.n
; show [audio_is_playing(a), audio_is_playing(n), audio_sound_get_pitch(n)]
        pushloc.v n
        call.i audio_sound_get_pitch/1
        pushloc.v n
        call.i audio_is_playing/1
        pushloc.v a
        call.i audio_is_playing/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_sound_gain(a, nan, 0)
        push.d 0.0
        conv.d.v
        push.d nan
        conv.d.v
        pushloc.v a
        call.i audio_sound_gain/3
        popz.v
; show audio_sound_get_gain(a)
        pushloc.v a
        call.i audio_sound_get_gain/1
        call.i show_debug_message/1
        popz.v
; do audio_master_gain(nan)
        push.d nan
        conv.d.v
        call.i audio_master_gain/1
        popz.v
; show audio_get_master_gain(0)
        push.d 0.0
        conv.d.v
        call.i audio_get_master_gain/1
        call.i show_debug_message/1
        popz.v
; struct members of the wrong kinds
; let p = audio_play_sound_ext(struct("sound", 1, "gain", -4, "offset", -1, "pitch", 0, "loop", 1, "listener_mask", 6))
        push.d 6.0
        conv.d.v
        push.s "listener_mask"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "loop"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.s "pitch"
        conv.s.v
        push.d -1.0
        conv.d.v
        push.s "offset"
        conv.s.v
        push.d -4.0
        conv.d.v
        push.s "gain"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "sound"
        conv.s.v
        call.i @@NewObject@@/12
        call.i audio_play_sound_ext/1
        pop.v.v local.p
; show [audio_sound_get_gain(p), audio_sound_get_pitch(p), audio_sound_get_loop(p), audio_sound_get_listener_mask(p)]
        pushloc.v p
        call.i audio_sound_get_listener_mask/1
        pushloc.v p
        call.i audio_sound_get_loop/1
        pushloc.v p
        call.i audio_sound_get_pitch/1
        pushloc.v p
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show audio_play_sound_ext(struct("gain", 1))
        push.d 1.0
        conv.d.v
        push.s "gain"
        conv.s.v
        call.i @@NewObject@@/2
        call.i audio_play_sound_ext/1
        call.i show_debug_message/1
        popz.v
; let q = audio_play_sound_ext(struct("sound", 2, "position", struct("x", 1, "falloff_max", 50)))
        push.d 50.0
        conv.d.v
        push.s "falloff_max"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i @@NewObject@@/4
        push.s "position"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.s "sound"
        conv.s.v
        call.i @@NewObject@@/4
        call.i audio_play_sound_ext/1
        pop.v.v local.q
; show q > 400000
        pushloc.v q
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
