; Generated from timers.gold: each statement is the comment above its code.
; show ["tick", tag, glob_f]
        push.v global.f
        push.v arguments.argument0
        push.s "tick"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if tag == "b"
        push.v arguments.argument0
        push.s "b"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; if glob_f >= 10
        push.v global.f
        push.d 10.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_1
; a callback that destroys its own source: gone at once, no more calls
; do time_source_destroy(glob_tb)
        push.v global.tb
        call.i time_source_destroy/1
        popz.v
; show ["b destroyed itself", time_source_exists(glob_tb)]
        push.v global.tb
        call.i time_source_exists/1
        push.s "b destroyed itself"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_1:
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
