; Generated from reconfigure.gold: each statement is the comment above its code.
; show ["re", glob_f, time_source_get_state(glob_s), time_source_get_reps_completed(glob_s)]
        push.v global.s
        call.i time_source_get_reps_completed/1
        push.v global.s
        call.i time_source_get_state/1
        push.v global.f
        push.s "re"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; reconfigured from its own call: back to state 0 with the new period, not running
; do time_source_reconfigure(glob_s, 3, 1, scr_re, [], 2)
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/0
        push.i @scr_re
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.v global.s
        call.i time_source_reconfigure/6
        popz.v
; show [time_source_get_state(glob_s), time_source_get_period(glob_s), time_source_get_reps_remaining(glob_s)]
        push.v global.s
        call.i time_source_get_reps_remaining/1
        push.v global.s
        call.i time_source_get_period/1
        push.v global.s
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
