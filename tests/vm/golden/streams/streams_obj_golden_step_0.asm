; Generated from streams.gold: each statement is the comment above its code.
; if array_length(glob_ends) == 2
        push.v global.ends
        call.i array_length/1
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show [glob_ends, audio_is_playing(glob_v), audio_is_playing(array_get(glob_voices, 0))]
        push.d 0.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_is_playing/1
        push.v global.v
        call.i audio_is_playing/1
        push.v global.ends
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; destroying a stream stops its voices at once
; let v = audio_play_sound(glob_s, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.v global.s
        call.i audio_play_sound/3
        pop.v.v local.v
; show audio_destroy_stream(glob_s)
        push.v global.s
        call.i audio_destroy_stream/1
        call.i show_debug_message/1
        popz.v
; show audio_exists(v)
        pushloc.v v
        call.i audio_exists/1
        call.i show_debug_message/1
        popz.v
; try audio_destroy_stream(glob_s)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.s
        call.i audio_destroy_stream/1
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
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
