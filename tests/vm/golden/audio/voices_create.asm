; Generated from voices.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with voices.mkjson-extra (the sounds) as its extra JSON
; a limit of two voices: an equal priority never steals, a higher one takes the lowest
; do audio_channel_num(2)
        push.d 2.0
        conv.d.v
        call.i audio_channel_num/1
        popz.v
; let a = audio_play_sound(0, 5, True)
        push.b true
        conv.b.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.a
; let b = audio_play_sound(0, 3, True)
        push.b true
        conv.b.v
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.b
; show [a, b]
        pushloc.v b
        pushloc.v a
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show audio_play_sound(1, 3, False)
        push.b false
        conv.b.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
; let c = audio_play_sound(1, 4, False)
        push.b false
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.c
; show c
        pushloc.v c
        call.i show_debug_message/1
        popz.v
; show [audio_exists(a), audio_exists(b), audio_exists(c), audio_is_playing(b), audio_sound_get_asset(b)]
        pushloc.v b
        call.i audio_sound_get_asset/1
        pushloc.v b
        call.i audio_is_playing/1
        pushloc.v c
        call.i audio_exists/1
        pushloc.v b
        call.i audio_exists/1
        pushloc.v a
        call.i audio_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let d = audio_play_sound(1, 6, False)
        push.b false
        conv.b.v
        push.d 6.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.d
; show [d, audio_exists(c), audio_exists(a)]
        pushloc.v a
        call.i audio_exists/1
        pushloc.v c
        call.i audio_exists/1
        pushloc.v d
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; stopping a sound stops all its voices; a free slot needs no stealing
; do audio_stop_sound(1)
        push.d 1.0
        conv.d.v
        call.i audio_stop_sound/1
        popz.v
; show [audio_exists(d), audio_is_playing(1), audio_is_playing(0)]
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 1.0
        conv.d.v
        call.i audio_is_playing/1
        pushloc.v d
        call.i audio_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let e = audio_play_sound(1, 0, False)
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.e
; show [e, audio_exists(a)]
        pushloc.v a
        call.i audio_exists/1
        pushloc.v e
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the same count again keeps the voices; a new count stops them all
; do audio_channel_num(2)
        push.d 2.0
        conv.d.v
        call.i audio_channel_num/1
        popz.v
; show audio_exists(a)
        pushloc.v a
        call.i audio_exists/1
        call.i show_debug_message/1
        popz.v
; do audio_channel_num(-5)
        push.d -5.0
        conv.d.v
        call.i audio_channel_num/1
        popz.v
; show [audio_exists(a), audio_exists(e), audio_play_sound(0, 100, False)]
        push.b false
        conv.b.v
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pushloc.v e
        call.i audio_exists/1
        pushloc.v a
        call.i audio_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_channel_num(8)
        push.d 8.0
        conv.d.v
        call.i audio_channel_num/1
        popz.v
; let v = audio_play_sound(0, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.v
; show v
        pushloc.v v
        call.i show_debug_message/1
        popz.v
; loop points of a sound: clipped by the loop start, the loop end and the duration
; do audio_sound_loop_end(0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_end/2
        popz.v
; show audio_sound_get_loop_end(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop_end/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop_start(0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_start/2
        popz.v
; show audio_sound_get_loop_start(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop_start/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop_end(0, 0.5)
        push.d 0.5
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_end/2
        popz.v
; show audio_sound_get_loop_end(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop_end/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop_start(0, -3)
        push.d -3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_start/2
        popz.v
; do audio_sound_loop_end(0, 0.75)
        push.d 0.75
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
; do audio_sound_loop_start(0, 0.9)
        push.d 0.9
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_loop_start/2
        popz.v
; show audio_sound_get_loop_start(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_loop_start/1
        call.i show_debug_message/1
        popz.v
; a voice's own loop points follow the same rules
; let w = audio_play_sound(2, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.w
; show [audio_sound_get_loop_start(w), audio_sound_get_loop_end(w), audio_sound_get_loop(w)]
        pushloc.v w
        call.i audio_sound_get_loop/1
        pushloc.v w
        call.i audio_sound_get_loop_end/1
        pushloc.v w
        call.i audio_sound_get_loop_start/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop_end(w, 9)
        push.d 9.0
        conv.d.v
        pushloc.v w
        call.i audio_sound_loop_end/2
        popz.v
; do audio_sound_loop_start(w, 0.3)
        push.d 0.3
        conv.d.v
        pushloc.v w
        call.i audio_sound_loop_start/2
        popz.v
; show [audio_sound_get_loop_start(w), audio_sound_get_loop_end(w)]
        pushloc.v w
        call.i audio_sound_get_loop_end/1
        pushloc.v w
        call.i audio_sound_get_loop_start/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop_end(w, 0.1)
        push.d 0.1
        conv.d.v
        pushloc.v w
        call.i audio_sound_loop_end/2
        popz.v
; show audio_sound_get_loop_end(w)
        pushloc.v w
        call.i audio_sound_get_loop_end/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop(w, False)
        push.b false
        conv.b.v
        pushloc.v w
        call.i audio_sound_loop/2
        popz.v
; show audio_sound_get_loop(w)
        pushloc.v w
        call.i audio_sound_get_loop/1
        call.i show_debug_message/1
        popz.v
; a voice's loop points read 0 once it has stopped
; do audio_stop_sound(w)
        pushloc.v w
        call.i audio_stop_sound/1
        popz.v
; show [audio_sound_get_loop_start(w), audio_sound_get_loop_end(w)]
        pushloc.v w
        call.i audio_sound_get_loop_end/1
        pushloc.v w
        call.i audio_sound_get_loop_start/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; seeking a sound sets where its voices start; not below 0, not at or past the duration
; do audio_sound_set_track_position(0, 0.3)
        push.d 0.3
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_set_track_position/2
        popz.v
; show audio_sound_get_track_position(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_track_position/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_set_track_position(0, -2)
        push.d -2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_set_track_position/2
        popz.v
; show audio_sound_get_track_position(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_track_position/1
        call.i show_debug_message/1
        popz.v
; try audio_sound_set_track_position(0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_set_track_position/2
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
; try audio_sound_get_track_position(99)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_sound_get_track_position/1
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
; gains and pitches of sounds and groups
; do audio_sound_gain(0, -1, 0)
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_gain/3
        popz.v
; show audio_sound_get_gain(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_gain/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_gain(0, 0.75, 0)
        push.d 0.0
        conv.d.v
        push.d 0.75
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_gain/3
        popz.v
; do audio_sound_pitch(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_pitch/2
        popz.v
; show [audio_sound_get_gain(0), audio_sound_get_pitch(0) * 100000000000000000000000000000000000000]
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_pitch/1
        push.d 1e+38
        conv.d.v
        mul.v.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_gain/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_sound_pitch(0, 300)
        push.d 300.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_pitch/2
        popz.v
; show audio_sound_get_pitch(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_pitch/1
        call.i show_debug_message/1
        popz.v
; do audio_group_set_gain(0, 0.5, 0)
        push.d 0.0
        conv.d.v
        push.d 0.5
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_group_set_gain/3
        popz.v
; show [audio_group_get_gain(0), audio_group_load_progress(0), audio_group_load_progress(7)]
        push.d 7.0
        conv.d.v
        call.i audio_group_load_progress/1
        push.d 0.0
        conv.d.v
        call.i audio_group_load_progress/1
        push.d 0.0
        conv.d.v
        call.i audio_group_get_gain/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try audio_group_set_gain(9, 1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        call.i audio_group_set_gain/3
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
; group 0 is never unloaded; a group that is not loaded cannot be unloaded; a missing group cannot load
; try audio_group_unload(0)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i audio_group_unload/1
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
; try audio_group_unload(1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i audio_group_unload/1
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
; try audio_group_load(7)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i audio_group_load/1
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
; try audio_group_load(0)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i audio_group_load/1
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
; show [audio_group_is_loaded(0), audio_group_is_loaded(1)]
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        push.d 0.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a group that is loading refuses a second load
; show audio_group_load(1)
        push.d 1.0
        conv.d.v
        call.i audio_group_load/1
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
