; Generated from audio.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with audio.mkjson-extra (the sounds and audio groups) as its extra JSON
; sounds: 0 snd_a (1 s), 1 snd_b (0.5 s, gain 0.5), 2 snd_lvl in the group that is not loaded, 3 snd_short (0.05 s)
; show [audio_exists(0), audio_exists(2), audio_exists(99), audio_exists(-1)]
        push.d -1.0
        conv.d.v
        call.i audio_exists/1
        push.d 99.0
        conv.d.v
        call.i audio_exists/1
        push.d 2.0
        conv.d.v
        call.i audio_exists/1
        push.d 0.0
        conv.d.v
        call.i audio_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try audio_exists("x")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        call.i audio_exists/1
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
; show [audio_get_name(0), audio_get_name(2), audio_sound_length(0), audio_sound_length(1), audio_get_type(0)]
        push.d 0.0
        conv.d.v
        call.i audio_get_type/1
        push.d 1.0
        conv.d.v
        call.i audio_sound_length/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_length/1
        push.d 2.0
        conv.d.v
        call.i audio_get_name/1
        push.d 0.0
        conv.d.v
        call.i audio_get_name/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try audio_get_name(99)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_get_name/1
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
; try audio_sound_length(99)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_sound_length/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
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
try_done_2:
; try audio_get_type(99)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_get_type/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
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
try_done_3:
; show [audio_sound_get_gain(1), audio_sound_get_pitch(0), audio_sound_get_audio_group(2)]
        push.d 2.0
        conv.d.v
        call.i audio_sound_get_audio_group/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_pitch/1
        push.d 1.0
        conv.d.v
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [audio_group_is_loaded(0), audio_group_is_loaded(1), audio_group_name(0), audio_group_name(1), audio_group_get_assets(1), audio_group_get_assets(0)]
        push.d 0.0
        conv.d.v
        call.i audio_group_get_assets/1
        push.d 1.0
        conv.d.v
        call.i audio_group_get_assets/1
        push.d 1.0
        conv.d.v
        call.i audio_group_name/1
        push.d 0.0
        conv.d.v
        call.i audio_group_name/1
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        push.d 0.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; try audio_group_name(7)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i audio_group_name/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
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
try_done_4:
; try audio_group_is_loaded(7)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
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
try_done_5:
; try audio_group_get_gain(7)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i audio_group_get_gain/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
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
try_done_6:
; try audio_group_get_assets(7)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i audio_group_get_assets/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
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
try_done_7:
; plays: voice ids count from 400001; a refused play answers -1
; let v = audio_play_sound(0, 5, False)
        push.b false
        conv.b.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.v
; show [v, audio_is_playing(v), audio_is_paused(v), audio_sound_get_asset(v), audio_sound_get_loop(v)]
        pushloc.v v
        call.i audio_sound_get_loop/1
        pushloc.v v
        call.i audio_sound_get_asset/1
        pushloc.v v
        call.i audio_is_paused/1
        pushloc.v v
        call.i audio_is_playing/1
        pushloc.v v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show audio_play_sound(2, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
; show audio_play_sound(99, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
; try audio_play_sound(0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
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
try_done_8:
; let w = audio_play_sound(1, 5, True, undefined, 0.25, 1.5)
        push.d 1.5
        conv.d.v
        push.d 0.25
        conv.d.v
        call.i scr_undef/0
        push.b true
        conv.b.v
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/6
        pop.v.v local.w
; show [w, audio_sound_get_gain(w), audio_sound_get_pitch(w), audio_sound_get_loop(w), audio_sound_get_listener_mask(w)]
        pushloc.v w
        call.i audio_sound_get_listener_mask/1
        pushloc.v w
        call.i audio_sound_get_loop/1
        pushloc.v w
        call.i audio_sound_get_pitch/1
        pushloc.v w
        call.i audio_sound_get_gain/1
        pushloc.v w
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let q = audio_play_sound(0, 5, False, -3, -2, 0)
        push.d 0.0
        conv.d.v
        push.d -2.0
        conv.d.v
        push.d -3.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/6
        pop.v.v local.q
; show [audio_sound_get_gain(q), audio_sound_get_pitch(q) > 0]
        pushloc.v q
        call.i audio_sound_get_pitch/1
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        pushloc.v q
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; voices that map to nothing
; show [audio_is_playing(400999), audio_sound_get_asset(400999)]
        push.d 400999.0
        conv.d.v
        call.i audio_sound_get_asset/1
        push.d 400999.0
        conv.d.v
        call.i audio_is_playing/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_is_paused(400999)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 400999.0
        conv.d.v
        call.i audio_is_paused/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; try audio_sound_get_gain(400999)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 400999.0
        conv.d.v
        call.i audio_sound_get_gain/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
; try audio_sound_gain(400999, 1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 400999.0
        conv.d.v
        call.i audio_sound_gain/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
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
try_done_11:
; try audio_sound_pitch(400999, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 400999.0
        conv.d.v
        call.i audio_sound_pitch/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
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
try_done_12:
; try audio_sound_loop(400999, True)
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 400999.0
        conv.d.v
        call.i audio_sound_loop/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_13
try_catch_13:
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
try_done_13:
; try audio_sound_get_loop(400999)
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 400999.0
        conv.d.v
        call.i audio_sound_get_loop/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_14
try_catch_14:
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
try_done_14:
; try audio_sound_get_loop(0)
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_15
try_catch_15:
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
try_done_15:
; try audio_pause_sound(400999)
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 400999.0
        conv.d.v
        call.i audio_pause_sound/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_16
try_catch_16:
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
try_done_16:
; do audio_stop_sound(400999)
        push.d 400999.0
        conv.d.v
        call.i audio_stop_sound/1
        popz.v
; loop points of a sound, clipped to its duration
; do audio_sound_loop_start(0, 0.25)
        push.d 0.25
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_start/2
        popz.v
; do audio_sound_loop_end(0, 5)
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_end/2
        popz.v
; show [audio_sound_get_loop_start(0), audio_sound_get_loop_end(0)]
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop_end/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop_start/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_sound_loop_start(99, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_17
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i audio_sound_loop_start/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_17
try_catch_17:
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
try_done_17:
; pause, resume, stop
; do audio_pause_sound(v)
        pushloc.v v
        call.i audio_pause_sound/1
        popz.v
; show [audio_is_playing(v), audio_is_paused(v)]
        pushloc.v v
        call.i audio_is_paused/1
        pushloc.v v
        call.i audio_is_playing/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_resume_sound(v)
        pushloc.v v
        call.i audio_resume_sound/1
        popz.v
; show [audio_is_playing(v), audio_is_paused(v)]
        pushloc.v v
        call.i audio_is_paused/1
        pushloc.v v
        call.i audio_is_playing/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_sound_gain(v, 0.5, 0)
        push.d 0.0
        conv.d.v
        push.d 0.5
        conv.d.v
        pushloc.v v
        call.i audio_sound_gain/3
        popz.v
; do audio_sound_pitch(v, 2)
        push.d 2.0
        conv.d.v
        pushloc.v v
        call.i audio_sound_pitch/2
        popz.v
; show [audio_sound_get_gain(v), audio_sound_get_pitch(v)]
        pushloc.v v
        call.i audio_sound_get_pitch/1
        pushloc.v v
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_sound_set_track_position(0, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_18
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_set_track_position/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_18
try_catch_18:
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
try_done_18:
; emitters
; let e = audio_emitter_create()
        call.i audio_emitter_create/0
        pop.v.v local.e
; let f = audio_emitter_create()
        call.i audio_emitter_create/0
        pop.v.v local.f
; show [e, f, audio_emitter_exists(e), audio_emitter_exists(9), audio_emitter_exists(-1)]
        push.d -1.0
        conv.d.v
        call.i audio_emitter_exists/1
        push.d 9.0
        conv.d.v
        call.i audio_emitter_exists/1
        pushloc.v e
        call.i audio_emitter_exists/1
        pushloc.v f
        pushloc.v e
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do audio_emitter_position(e, 1, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_position/4
        popz.v
; do audio_emitter_velocity(e, 4, 5, 6)
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_velocity/4
        popz.v
; do audio_emitter_gain(e, -1)
        push.d -1.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_gain/2
        popz.v
; do audio_emitter_pitch(e, 0.5)
        push.d 0.5
        conv.d.v
        pushloc.v e
        call.i audio_emitter_pitch/2
        popz.v
; do audio_emitter_set_listener_mask(e, 3)
        push.d 3.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_set_listener_mask/2
        popz.v
; show [audio_emitter_get_x(e), audio_emitter_get_y(e), audio_emitter_get_z(e), audio_emitter_get_vx(e), audio_emitter_get_vy(e), audio_emitter_get_vz(e)]
        pushloc.v e
        call.i audio_emitter_get_vz/1
        pushloc.v e
        call.i audio_emitter_get_vy/1
        pushloc.v e
        call.i audio_emitter_get_vx/1
        pushloc.v e
        call.i audio_emitter_get_z/1
        pushloc.v e
        call.i audio_emitter_get_y/1
        pushloc.v e
        call.i audio_emitter_get_x/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [audio_emitter_get_gain(e), audio_emitter_get_pitch(e), audio_emitter_get_listener_mask(e)]
        pushloc.v e
        call.i audio_emitter_get_listener_mask/1
        pushloc.v e
        call.i audio_emitter_get_pitch/1
        pushloc.v e
        call.i audio_emitter_get_gain/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let u = audio_play_sound_on(e, 1, False, 1)
        push.d 1.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        pushloc.v e
        call.i audio_play_sound_on/4
        pop.v.v local.u
; show [u > 400000, audio_sound_get_listener_mask(u)]
        pushloc.v u
        call.i audio_sound_get_listener_mask/1
        pushloc.v u
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_emitter_free(f)
        pushloc.v f
        call.i audio_emitter_free/1
        popz.v
; show [audio_emitter_exists(f), audio_play_sound_on(f, 0, False, 1)]
        push.d 1.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i audio_play_sound_on/4
        pushloc.v f
        call.i audio_emitter_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_emitter_gain(f, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_19
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i audio_emitter_gain/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_19
try_catch_19:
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
try_done_19:
; try audio_emitter_get_x(f)
        push.i -1
        conv.i.v
        push.i &try_catch_20
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v f
        call.i audio_emitter_get_x/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_20
try_catch_20:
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
try_done_20:
; try audio_emitter_get_gain(99)
        push.i -1
        conv.i.v
        push.i &try_catch_21
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_emitter_get_gain/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_21
try_catch_21:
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
try_done_21:
; try audio_emitter_get_pitch(99)
        push.i -1
        conv.i.v
        push.i &try_catch_22
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_emitter_get_pitch/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_22
try_catch_22:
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
try_done_22:
; try audio_emitter_get_listener_mask(99)
        push.i -1
        conv.i.v
        push.i &try_catch_23
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_emitter_get_listener_mask/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_23
try_catch_23:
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
try_done_23:
; try audio_emitter_free(99)
        push.i -1
        conv.i.v
        push.i &try_catch_24
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_emitter_free/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_24
try_catch_24:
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
try_done_24:
; show [audio_emitter_create() == f]
        call.i audio_emitter_create/0
        pushloc.v f
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
; a struct of play parameters: the emitter wins over the position
; let p = audio_play_sound_ext(struct("sound", 1, "emitter", e, "position", struct("x", 9), "offset", -0.5, "gain", 2))
        push.d 2.0
        conv.d.v
        push.s "gain"
        conv.s.v
        push.d -0.5
        conv.d.v
        push.s "offset"
        conv.s.v
        push.d 9.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i @@NewObject@@/2
        push.s "position"
        conv.s.v
        pushloc.v e
        push.s "emitter"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "sound"
        conv.s.v
        call.i @@NewObject@@/10
        call.i audio_play_sound_ext/1
        pop.v.v local.p
; show [audio_sound_get_gain(p), audio_sound_get_listener_mask(p)]
        pushloc.v p
        call.i audio_sound_get_listener_mask/1
        pushloc.v p
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_play_sound_ext(3)
        push.i -1
        conv.i.v
        push.i &try_catch_25
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        call.i audio_play_sound_ext/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_25
try_catch_25:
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
try_done_25:
; try audio_play_sound_at(0, 1, 2, 3, 4, 5, 6, False)
        push.i -1
        conv.i.v
        push.i &try_catch_26
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound_at/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_26
try_catch_26:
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
try_done_26:
; listener
; show [audio_get_listener_count(), audio_get_listener_mask(), audio_get_master_gain(0)]
        push.d 0.0
        conv.d.v
        call.i audio_get_master_gain/1
        call.i audio_get_listener_mask/0
        call.i audio_get_listener_count/0
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let info = audio_get_listener_info(0)
        push.d 0.0
        conv.d.v
        call.i audio_get_listener_info/1
        pop.v.v local.info
; show [ds_map_find_value(info, "name"), ds_map_find_value(info, "index"), ds_map_find_value(info, "mask")]
        push.s "mask"
        conv.s.v
        pushloc.v info
        call.i ds_map_find_value/2
        push.s "index"
        conv.s.v
        pushloc.v info
        call.i ds_map_find_value/2
        push.s "name"
        conv.s.v
        pushloc.v info
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_listener_position(1, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_listener_position/3
        popz.v
; do audio_listener_orientation(0, 0, 1, 0, -1, 0)
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_listener_orientation/6
        popz.v
; let d = audio_listener_get_data(0)
        push.d 0.0
        conv.d.v
        call.i audio_listener_get_data/1
        pop.v.v local.d
; show [ds_map_find_value(d, "x"), ds_map_find_value(d, "z"), ds_map_find_value(d, "lookat_z"), ds_map_find_value(d, "up_y")]
        push.s "up_y"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        push.s "lookat_z"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        push.s "z"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        push.s "x"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try audio_get_listener_info(1)
        push.i -1
        conv.i.v
        push.i &try_catch_27
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i audio_get_listener_info/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_27
try_catch_27:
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
try_done_27:
; try audio_listener_get_data(1)
        push.i -1
        conv.i.v
        push.i &try_catch_28
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i audio_listener_get_data/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_28
try_catch_28:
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
try_done_28:
; try audio_set_master_gain(1, 0.5)
        push.i -1
        conv.i.v
        push.i &try_catch_29
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.5
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_set_master_gain/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_29
try_catch_29:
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
try_done_29:
; try audio_get_master_gain(1)
        push.i -1
        conv.i.v
        push.i &try_catch_30
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i audio_get_master_gain/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_30
try_catch_30:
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
try_done_30:
; do audio_master_gain(-2)
        push.d -2.0
        conv.d.v
        call.i audio_master_gain/1
        popz.v
; show audio_get_master_gain(0)
        push.d 0.0
        conv.d.v
        call.i audio_get_master_gain/1
        call.i show_debug_message/1
        popz.v
; do audio_set_listener_mask(5)
        push.d 5.0
        conv.d.v
        call.i audio_set_listener_mask/1
        popz.v
; show audio_get_listener_mask()
        call.i audio_get_listener_mask/0
        call.i show_debug_message/1
        popz.v
; engine
; try audio_falloff_set_model(9)
        push.i -1
        conv.i.v
        push.i &try_catch_31
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 9.0
        conv.d.v
        call.i audio_falloff_set_model/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_31
try_catch_31:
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
try_done_31:
; show [lin_to_db(1), lin_to_db(0), db_to_lin(0), db_to_lin(-20), audio_system(), audio_system_is_available(), audio_system_is_initialised()]
        call.i audio_system_is_initialised/0
        call.i audio_system_is_available/0
        call.i audio_system/0
        push.d -20.0
        conv.d.v
        call.i db_to_lin/1
        push.d 0.0
        conv.d.v
        call.i db_to_lin/1
        push.d 0.0
        conv.d.v
        call.i lin_to_db/1
        push.d 1.0
        conv.d.v
        call.i lin_to_db/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show audio_music_is_playing()
        call.i audio_music_is_playing/0
        call.i show_debug_message/1
        popz.v
; sync groups
; let g = audio_create_sync_group(True)
        push.b true
        conv.b.v
        call.i audio_create_sync_group/1
        pop.v.v local.g
; show [g, audio_sync_group_is_playing(g), audio_sync_group_is_paused(g), audio_sync_group_get_track_pos(g)]
        pushloc.v g
        call.i audio_sync_group_get_track_pos/1
        pushloc.v g
        call.i audio_sync_group_is_paused/1
        pushloc.v g
        call.i audio_sync_group_is_playing/1
        pushloc.v g
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [audio_play_in_sync_group(g, 0), audio_play_in_sync_group(g, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i audio_play_in_sync_group/2
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i audio_play_in_sync_group/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_play_in_sync_group(g, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_32
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i audio_play_in_sync_group/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_32
try_catch_32:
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
try_done_32:
; try audio_play_in_sync_group(g, 99)
        push.i -1
        conv.i.v
        push.i &try_catch_33
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        pushloc.v g
        call.i audio_play_in_sync_group/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_33
try_catch_33:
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
try_done_33:
; try audio_play_in_sync_group(5, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_34
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i audio_play_in_sync_group/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_34
try_catch_34:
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
try_done_34:
; try audio_sync_group_is_playing(5)
        push.i -1
        conv.i.v
        push.i &try_catch_35
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i audio_sync_group_is_playing/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_35
try_catch_35:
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
try_done_35:
; try audio_sync_group_is_playing(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_36
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i audio_sync_group_is_playing/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_36
try_catch_36:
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
try_done_36:
; try audio_start_sync_group(5)
        push.i -1
        conv.i.v
        push.i &try_catch_37
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i audio_start_sync_group/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_37
try_catch_37:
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
try_done_37:
; try audio_destroy_sync_group(5)
        push.i -1
        conv.i.v
        push.i &try_catch_38
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i audio_destroy_sync_group/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_38
try_catch_38:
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
try_done_38:
; do audio_start_sync_group(g)
        pushloc.v g
        call.i audio_start_sync_group/1
        popz.v
; show [audio_sync_group_is_playing(g), audio_sync_group_is_paused(g)]
        pushloc.v g
        call.i audio_sync_group_is_paused/1
        pushloc.v g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_play_in_sync_group(g, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_39
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i audio_play_in_sync_group/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_39
try_catch_39:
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
try_done_39:
; do audio_pause_sync_group(g)
        pushloc.v g
        call.i audio_pause_sync_group/1
        popz.v
; show [audio_sync_group_is_playing(g), audio_sync_group_is_paused(g)]
        pushloc.v g
        call.i audio_sync_group_is_paused/1
        pushloc.v g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_stop_sync_group(g)
        pushloc.v g
        call.i audio_stop_sync_group/1
        popz.v
; show [audio_sync_group_is_playing(g), audio_sync_group_is_paused(g), audio_sync_group_get_track_pos(g)]
        pushloc.v g
        call.i audio_sync_group_get_track_pos/1
        pushloc.v g
        call.i audio_sync_group_is_paused/1
        pushloc.v g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let h = audio_create_sync_group(False)
        push.b false
        conv.b.v
        call.i audio_create_sync_group/1
        pop.v.v local.h
; do audio_start_sync_group(h)
        pushloc.v h
        call.i audio_start_sync_group/1
        popz.v
; do audio_destroy_sync_group(g)
        pushloc.v g
        call.i audio_destroy_sync_group/1
        popz.v
; show [audio_create_sync_group(0) == g]
        push.d 0.0
        conv.d.v
        call.i audio_create_sync_group/1
        pushloc.v g
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
; buses and effects
; let b = audio_bus_create()
        call.i audio_bus_create/0
        pop.v.v local.b
; show [audio_bus_get_emitters(b), audio_emitter_get_bus(e) == bltn_audio_bus_main]
        pushloc.v e
        call.i audio_emitter_get_bus/1
        pushbltn.v audio_bus_main
        set.v.v eq
        conv.b.v
        pushloc.v b
        call.i audio_bus_get_emitters/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_emitter_bus(e, b)
        pushloc.v b
        pushloc.v e
        call.i audio_emitter_bus/2
        popz.v
; show [audio_bus_get_emitters(b), audio_emitter_get_bus(e) == b]
        pushloc.v e
        call.i audio_emitter_get_bus/1
        pushloc.v b
        set.v.v eq
        conv.b.v
        pushloc.v b
        call.i audio_bus_get_emitters/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_bus_clear_emitters(b)
        pushloc.v b
        call.i audio_bus_clear_emitters/1
        popz.v
; show audio_bus_get_emitters(b)
        pushloc.v b
        call.i audio_bus_get_emitters/1
        call.i show_debug_message/1
        popz.v
; try audio_bus_clear_emitters(bltn_audio_bus_main)
        push.i -1
        conv.i.v
        push.i &try_catch_40
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushbltn.v audio_bus_main
        call.i audio_bus_clear_emitters/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_40
try_catch_40:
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
try_done_40:
; try audio_effect_create()
        push.i -1
        conv.i.v
        push.i &try_catch_41
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i audio_effect_create/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_41
try_catch_41:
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
try_done_41:
; show [b.bypass, b.gain, b.effects]
        pushloc.v b
        pushi.e -9
        push.v stack.effects
        pushloc.v b
        pushi.e -9
        push.v stack.gain
        pushloc.v b
        pushi.e -9
        push.v stack.bypass
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set b.gain = -1
        push.d -1.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        pop.v.v stack.gain
; set b.bypass = 0.4
        push.d 0.4
        conv.d.v
        pushloc.v b
        pushi.e -9
        pop.v.v stack.bypass
; show [b.gain, b.bypass]
        pushloc.v b
        pushi.e -9
        push.v stack.bypass
        pushloc.v b
        pushi.e -9
        push.v stack.gain
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set b.bypass = 2
        push.d 2.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        pop.v.v stack.bypass
; show b.bypass
        pushloc.v b
        pushi.e -9
        push.v stack.bypass
        call.i show_debug_message/1
        popz.v
; try b.effects[8]
        push.i -1
        conv.i.v
        push.i &try_catch_42
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushi.e -9
        push.d 8.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_42
try_catch_42:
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
try_done_42:
; try b.effects[-1]
        push.i -1
        conv.i.v
        push.i &try_catch_43
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushi.e -9
        push.d -1.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_43
try_catch_43:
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
try_done_43:
; try set b.effects[8] = undefined
        push.i -1
        conv.i.v
        push.i &try_catch_44
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        pushloc.v b
        pushi.e -9
        push.d 8.0
        conv.d.v
        conv.v.i
        pop.v.v stack.effects[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_44
try_catch_44:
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
try_done_44:
; try set b.effects[0] = 4
        push.i -1
        conv.i.v
        push.i &try_catch_45
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 4.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.effects[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_45
try_catch_45:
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
try_done_45:
; try set b.effects = 4
        push.i -1
        conv.i.v
        push.i &try_catch_46
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 4.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        pop.v.v stack.effects
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_46
try_catch_46:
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
try_done_46:
; play queues and buffer sounds
; let buf = buffer_create(100, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.buf
; do buffer_fill(buf, 0, 1, 128, 100)
        push.d 100.0
        conv.d.v
        push.d 128.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v buf
        call.i buffer_fill/5
        popz.v
; try audio_create_buffer_sound(buf, 1, 44100, 60, 50, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_47
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 44100.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_47
try_catch_47:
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
try_done_47:
; try audio_create_buffer_sound(buf, 2, 44100, 0, 50, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_48
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 44100.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_48
try_catch_48:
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
try_done_48:
; try audio_create_buffer_sound(buf, 1, 7999, 0, 50, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_49
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7999.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_49
try_catch_49:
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
try_done_49:
; try audio_create_buffer_sound(buf, 1, 48001, 0, 50, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_50
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 48001.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_50
try_catch_50:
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
try_done_50:
; try audio_create_buffer_sound(buf, 1, 8000, -1, 50, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_51
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_51
try_catch_51:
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
try_done_51:
; try audio_create_buffer_sound(buf, 1, 8000, 0, 50, 3)
        push.i -1
        conv.i.v
        push.i &try_catch_52
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_52
try_catch_52:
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
try_done_52:
; try audio_create_buffer_sound(buf, 1, 8000, 0, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_53
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_53
try_catch_53:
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
try_done_53:
; try audio_create_buffer_sound(77, 1, 8000, 0, 50, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_54
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 77.0
        conv.d.v
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_54
try_catch_54:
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
try_done_54:
; let bs = audio_create_buffer_sound(buf, 1, 48000, 0, 100, 0)
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 48000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        pop.v.v local.bs
; show [bs, audio_exists(bs), audio_get_name(bs), audio_sound_length(bs)]
        pushloc.v bs
        call.i audio_sound_length/1
        pushloc.v bs
        call.i audio_get_name/1
        pushloc.v bs
        call.i audio_exists/1
        pushloc.v bs
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show audio_free_buffer_sound(bs)
        pushloc.v bs
        call.i audio_free_buffer_sound/1
        call.i show_debug_message/1
        popz.v
; show audio_exists(bs)
        pushloc.v bs
        call.i audio_exists/1
        call.i show_debug_message/1
        popz.v
; try audio_free_buffer_sound(bs)
        push.i -1
        conv.i.v
        push.i &try_catch_55
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v bs
        call.i audio_free_buffer_sound/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_55
try_catch_55:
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
try_done_55:
; try audio_create_play_queue(1, 8000, 3)
        push.i -1
        conv.i.v
        push.i &try_catch_56
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_create_play_queue/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_56
try_catch_56:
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
try_done_56:
; try audio_create_play_queue(1, 100, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_57
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_create_play_queue/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_57
try_catch_57:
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
try_done_57:
; try audio_create_play_queue(3, 8000, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_58
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i audio_create_play_queue/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_58
try_catch_58:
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
try_done_58:
; let pq = audio_create_play_queue(4, 22050, 1)
        push.d 1.0
        conv.d.v
        push.d 22050.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i audio_create_play_queue/3
        pop.v.v local.pq
; show pq
        pushloc.v pq
        call.i show_debug_message/1
        popz.v
; try audio_queue_sound(pq, buf, 0, 200)
        push.i -1
        conv.i.v
        push.i &try_catch_59
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 200.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v buf
        pushloc.v pq
        call.i audio_queue_sound/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_59
try_catch_59:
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
try_done_59:
; try audio_queue_sound(pq, 77, 0, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_60
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 77.0
        conv.d.v
        pushloc.v pq
        call.i audio_queue_sound/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_60
try_catch_60:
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
try_done_60:
; show [audio_free_play_queue(pq)]
        pushloc.v pq
        call.i audio_free_play_queue/1
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
; try audio_free_play_queue(pq)
        push.i -1
        conv.i.v
        push.i &try_catch_61
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v pq
        call.i audio_free_play_queue/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_61
try_catch_61:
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
try_done_61:
; try audio_create_stream("none.ogg")
        push.i -1
        conv.i.v
        push.i &try_catch_62
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "none.ogg"
        conv.s.v
        call.i audio_create_stream/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_62
try_catch_62:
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
try_done_62:
; try audio_destroy_stream(99)
        push.i -1
        conv.i.v
        push.i &try_catch_63
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_destroy_stream/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_63
try_catch_63:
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
try_done_63:
; a stopped voice is gone at once
; do audio_stop_sound(v)
        pushloc.v v
        call.i audio_stop_sound/1
        popz.v
; show [audio_is_playing(v), audio_exists(v), audio_sound_get_asset(v)]
        pushloc.v v
        call.i audio_sound_get_asset/1
        pushloc.v v
        call.i audio_exists/1
        pushloc.v v
        call.i audio_is_playing/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; asynchronous events: a voice stopped at once (gain 0), one that plays to its end, a freed queue, a loaded
; group (the start-up marks group 0 loaded, which has its own event, not shown)
; let glob_stopped = audio_play_sound(1, 9, False, 0)
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 9.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/4
        pop.v.v global.stopped
; do audio_stop_sound(glob_stopped)
        push.v global.stopped
        call.i audio_stop_sound/1
        popz.v
; let glob_ended = audio_play_sound(3, 9, False)
        push.b false
        conv.b.v
        push.d 9.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v global.ended
; let glob_q = audio_create_play_queue(1, 8000, 0)
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_create_play_queue/3
        pop.v.v global.q
; show [audio_queue_sound(glob_q, buf, 0, 50), audio_queue_sound(glob_q, buf, 50, 50)]
        push.d 50.0
        conv.d.v
        push.d 50.0
        conv.d.v
        pushloc.v buf
        push.v global.q
        call.i audio_queue_sound/4
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v buf
        push.v global.q
        call.i audio_queue_sound/4
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try buffer_delete(buf)
        push.i -1
        conv.i.v
        push.i &try_catch_64
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v buf
        call.i buffer_delete/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_64
try_catch_64:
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
try_done_64:
; let glob_buf = buf
        pushloc.v buf
        pop.v.v global.buf
; let glob_queue_events = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.queue_events
; show audio_free_play_queue(glob_q)
        push.v global.q
        call.i audio_free_play_queue/1
        call.i show_debug_message/1
        popz.v
; show glob_queue_events
        push.v global.queue_events
        call.i show_debug_message/1
        popz.v
; do buffer_delete(buf)
        pushloc.v buf
        call.i buffer_delete/1
        popz.v
; show buffer_exists(buf)
        pushloc.v buf
        call.i buffer_exists/1
        call.i show_debug_message/1
        popz.v
; show [audio_group_load(1), audio_group_is_loaded(1)]
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        push.d 1.0
        conv.d.v
        call.i audio_group_load/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_ends = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.ends
; let glob_loaded = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.loaded
; let glob_status = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.status
