; Generated from queues.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; buffer sounds: the duration counts whole frames; a length that is not a whole number of frames is refused
; let glob_buf = buffer_create(3000, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3000.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v global.buf
; do buffer_fill(glob_buf, 0, 4, 0, 3000)
        push.d 3000.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.buf
        call.i buffer_fill/5
        popz.v
; let s = audio_create_buffer_sound(glob_buf, 4, 44100, 0, 1000, 1)
        push.d 1.0
        conv.d.v
        push.d 1000.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 44100.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v global.buf
        call.i audio_create_buffer_sound/6
        pop.v.v local.s
; show [s, round(audio_sound_length(s) * 10000000), audio_get_type(s), audio_exists(s)]
        pushloc.v s
        call.i audio_exists/1
        pushloc.v s
        call.i audio_get_type/1
        pushloc.v s
        call.i audio_sound_length/1
        push.d 10000000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v s
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show audio_create_buffer_sound(glob_buf, 4, 44100, 0, 1001, 1)
        push.d 1.0
        conv.d.v
        push.d 1001.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 44100.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v global.buf
        call.i audio_create_buffer_sound/6
        call.i show_debug_message/1
        popz.v
; let s2 = audio_create_buffer_sound(glob_buf, 1, 8000, 0, 800, 2)
        push.d 2.0
        conv.d.v
        push.d 800.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.buf
        call.i audio_create_buffer_sound/6
        pop.v.v local.s2
; show [s2, audio_sound_length(s2)]
        pushloc.v s2
        call.i audio_sound_length/1
        pushloc.v s2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try buffer_delete(glob_buf)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.buf
        call.i buffer_delete/1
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
; freeing a playing buffer sound stops its voice at once; the slot is reused
; let v = audio_play_sound(s, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i audio_play_sound/3
        pop.v.v local.v
; show audio_is_playing(v)
        pushloc.v v
        call.i audio_is_playing/1
        call.i show_debug_message/1
        popz.v
; show audio_free_buffer_sound(s)
        pushloc.v s
        call.i audio_free_buffer_sound/1
        call.i show_debug_message/1
        popz.v
; show audio_exists(v)
        pushloc.v v
        call.i audio_exists/1
        call.i show_debug_message/1
        popz.v
; show audio_create_buffer_sound(glob_buf, 1, 8000, 0, 10, 0) == s
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.buf
        call.i audio_create_buffer_sound/6
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; a queue that was never fed has nothing to play
; let glob_q = audio_create_play_queue(1, 8000, 0)
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_create_play_queue/3
        pop.v.v global.q
; show audio_play_sound(glob_q, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.v global.q
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
; three buffers queued, then played: three events in the order queued, none of them a shutdown
; let glob_b = [buffer_create(40, 0, 1), buffer_create(40, 0, 1), buffer_create(40, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i buffer_create/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i buffer_create/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i buffer_create/3
        call.i @@NewVXLArray@@/3
        pop.v.v global.b
; for i 3
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_1:
        pushloc.v i
        push.d 3.0
        conv.d.v
        set.v.v lt
        bf for_end_1
; do buffer_fill(array_get(glob_b, i), 0, 1, 128, 40)
        push.d 40.0
        conv.d.v
        push.d 128.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v i
        push.v global.b
        call.i array_get/2
        call.i buffer_fill/5
        popz.v
; do audio_queue_sound(glob_q, array_get(glob_b, i), 0, 40)
        push.d 40.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v i
        push.v global.b
        call.i array_get/2
        push.v global.q
        call.i audio_queue_sound/4
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_1
for_end_1:
; let glob_qv = audio_play_sound(glob_q, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.v global.q
        call.i audio_play_sound/3
        pop.v.v global.qv
; show [glob_qv > 400000, audio_play_sound(glob_q, 1, False), audio_is_playing(glob_qv)]
        push.v global.qv
        call.i audio_is_playing/1
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.v global.q
        call.i audio_play_sound/3
        push.v global.qv
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try audio_sound_loop(glob_qv, True)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.v global.qv
        call.i audio_sound_loop/2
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
; try audio_sound_set_track_position(glob_q, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.v global.q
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
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
