; Generated from sources.gold: each statement is the comment above its code.
; show ["step", glob_f, time_source_get_state(glob_p), time_source_get_state(glob_c)]
        push.v global.c
        call.i time_source_get_state/1
        push.v global.p
        call.i time_source_get_state/1
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do time_source_start(glob_p)
        push.v global.p
        call.i time_source_start/1
        popz.v
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; a paused parent still hands time down: c, resumed alone, goes on while p waits
; do time_source_pause(glob_p)
        push.v global.p
        call.i time_source_pause/1
        popz.v
; do time_source_resume(glob_c)
        push.v global.c
        call.i time_source_resume/1
        popz.v
if_end_1:
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; stopping p stops c; starting c alone runs it again
; do time_source_stop(glob_p)
        push.v global.p
        call.i time_source_stop/1
        popz.v
; show [time_source_get_time_remaining(glob_p), time_source_get_reps_completed(glob_p)]
        push.v global.p
        call.i time_source_get_reps_completed/1
        push.v global.p
        call.i time_source_get_time_remaining/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do time_source_start(glob_c)
        push.v global.c
        call.i time_source_start/1
        popz.v
if_end_2:
; if glob_f == 7
        push.v global.f
        push.d 7.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; resetting p puts the whole tree back to state 0 and its counts to nothing
; do time_source_reset(glob_p)
        push.v global.p
        call.i time_source_reset/1
        popz.v
; show [time_source_get_reps_completed(glob_p), time_source_get_time_remaining(glob_p), time_source_get_reps_completed(glob_c)]
        push.v global.c
        call.i time_source_get_reps_completed/1
        push.v global.p
        call.i time_source_get_time_remaining/1
        push.v global.p
        call.i time_source_get_reps_completed/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_3:
; if glob_f == 8
        push.v global.f
        push.d 8.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; pausing the game source pauses both; a source started afterwards below it still counts
; do time_source_start(glob_p)
        push.v global.p
        call.i time_source_start/1
        popz.v
; do time_source_pause(1)
        push.d 1.0
        conv.d.v
        call.i time_source_pause/1
        popz.v
; let glob_n = time_source_create(1, 1, 1, scr_tick, ["n"], 2)
        push.d 2.0
        conv.d.v
        push.s "n"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.n
; do time_source_start(glob_n)
        push.v global.n
        call.i time_source_start/1
        popz.v
if_end_4:
; if glob_f == 10
        push.v global.f
        push.d 10.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; do time_source_resume(1)
        push.d 1.0
        conv.d.v
        call.i time_source_resume/1
        popz.v
if_end_5:
; if glob_f == 12
        push.v global.f
        push.d 12.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_6
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_6:
