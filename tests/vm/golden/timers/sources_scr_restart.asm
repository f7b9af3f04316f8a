; Generated from sources.gold: each statement is the comment above its code.
; the last repetition has stopped the source before its call: starting it again goes on
; show ["restart", glob_f, time_source_get_state(glob_r), time_source_get_reps_remaining(glob_r)]
        push.v global.r
        call.i time_source_get_reps_remaining/1
        push.v global.r
        call.i time_source_get_state/1
        push.v global.f
        push.s "restart"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_f < 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; do time_source_start(glob_r)
        push.v global.r
        call.i time_source_start/1
        popz.v
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
