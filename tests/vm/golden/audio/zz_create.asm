; Generated from zz.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; try audio_sound_set_track_position(0, nan)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d nan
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
; show audio_sound_get_track_position(0)
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_track_position/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_loop_start(0, nan)
        push.d nan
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
; do audio_sound_loop_end(0, nan)
        push.d nan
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
; do audio_sound_loop_end(0, inf)
        push.d inf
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
; do audio_sound_loop_start(0, inf)
        push.d inf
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
; let v = audio_play_sound(0, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.v
; do audio_sound_loop_start(v, nan)
        push.d nan
        conv.d.v
        pushloc.v v
        call.i audio_sound_loop_start/2
        popz.v
; do audio_sound_loop_end(v, nan)
        push.d nan
        conv.d.v
        pushloc.v v
        call.i audio_sound_loop_end/2
        popz.v
; show [audio_sound_get_loop_start(v), audio_sound_get_loop_end(v)]
        pushloc.v v
        call.i audio_sound_get_loop_end/1
        pushloc.v v
        call.i audio_sound_get_loop_start/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try audio_sound_set_track_position(v, nan)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d nan
        conv.d.v
        pushloc.v v
        call.i audio_sound_set_track_position/2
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
; try audio_sound_set_track_position(v, -5)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -5.0
        conv.d.v
        pushloc.v v
        call.i audio_sound_set_track_position/2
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
; try audio_sound_set_track_position(v, 99)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        pushloc.v v
        call.i audio_sound_set_track_position/2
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
; show audio_sound_get_track_position(v)
        pushloc.v v
        call.i audio_sound_get_track_position/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_gain(v, 0.5, nan)
        push.d nan
        conv.d.v
        push.d 0.5
        conv.d.v
        pushloc.v v
        call.i audio_sound_gain/3
        popz.v
; show audio_sound_get_gain(v)
        pushloc.v v
        call.i audio_sound_get_gain/1
        call.i show_debug_message/1
        popz.v
; do audio_sound_gain(v, 0.25, -100)
        push.d -100.0
        conv.d.v
        push.d 0.25
        conv.d.v
        pushloc.v v
        call.i audio_sound_gain/3
        popz.v
; show audio_sound_get_gain(v)
        pushloc.v v
        call.i audio_sound_get_gain/1
        call.i show_debug_message/1
        popz.v
; do audio_group_set_gain(0, nan, 0)
        push.d 0.0
        conv.d.v
        push.d nan
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_group_set_gain/3
        popz.v
; show audio_group_get_gain(0)
        push.d 0.0
        conv.d.v
        call.i audio_group_get_gain/1
        call.i show_debug_message/1
        popz.v
; do audio_emitter_falloff(audio_emitter_create(), nan, -1, inf)
        push.d inf
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d nan
        conv.d.v
        call.i audio_emitter_create/0
        call.i audio_emitter_falloff/4
        popz.v
; do audio_channel_num(nan)
        push.d nan
        conv.d.v
        call.i audio_channel_num/1
        popz.v
; show audio_play_sound(0, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
; do audio_channel_num(4000000000)
        push.d 4000000000.0
        conv.d.v
        call.i audio_channel_num/1
        popz.v
; show audio_play_sound(0, 1, False) > 0
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        push.d 0.0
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
