; Generated from queues.gold: each statement is the comment above its code.
; if array_length(glob_seen) == 3
        push.v global.seen
        call.i array_length/1
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show glob_seen
        push.v global.seen
        call.i show_debug_message/1
        popz.v
; show audio_free_play_queue(glob_q)
        push.v global.q
        call.i audio_free_play_queue/1
        call.i show_debug_message/1
        popz.v
; show array_length(glob_seen)
        push.v global.seen
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
