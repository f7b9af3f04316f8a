; Generated from timers.gold: each statement is the comment above its code.
; show ["step", glob_f]
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/2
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
; show [alarm_get(0), alarm_get(1), alarm_get(2)]
        push.d 2.0
        conv.d.v
        call.i alarm_get/1
        push.d 1.0
        conv.d.v
        call.i alarm_get/1
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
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
; do time_source_start(glob_tc)
        push.v global.tc
        call.i time_source_start/1
        popz.v
if_end_1:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show [alarm_get(0), alarm_get(2)]
        push.d 2.0
        conv.d.v
        call.i alarm_get/1
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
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
; a has run out: stopped, nothing remaining
; show [time_source_get_state(glob_ta), time_source_get_reps_remaining(glob_ta), time_source_get_reps_completed(glob_ta), time_source_get_time_remaining(glob_ta)]
        push.v global.ta
        call.i time_source_get_time_remaining/1
        push.v global.ta
        call.i time_source_get_reps_completed/1
        push.v global.ta
        call.i time_source_get_reps_remaining/1
        push.v global.ta
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; pausing the game source pauses everything active below it
; do time_source_pause(1)
        push.d 1.0
        conv.d.v
        call.i time_source_pause/1
        popz.v
; show [time_source_get_state(1), time_source_get_state(glob_tb), time_source_get_state(glob_td)]
        push.v global.td
        call.i time_source_get_state/1
        push.v global.tb
        call.i time_source_get_state/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_state/1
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
; resuming resumes every paused source below it, d too
; do time_source_resume(1)
        push.d 1.0
        conv.d.v
        call.i time_source_resume/1
        popz.v
; show [time_source_get_state(1), time_source_get_state(glob_tb), time_source_get_state(glob_td)]
        push.v global.td
        call.i time_source_get_state/1
        push.v global.tb
        call.i time_source_get_state/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a source with children is not destroyed alone; with its tree it is
; do time_source_destroy(glob_ta)
        push.v global.ta
        call.i time_source_destroy/1
        popz.v
; show [time_source_exists(glob_ta), time_source_exists(glob_tc)]
        push.v global.tc
        call.i time_source_exists/1
        push.v global.ta
        call.i time_source_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do time_source_destroy(glob_ta, True)
        push.b true
        conv.b.v
        push.v global.ta
        call.i time_source_destroy/2
        popz.v
; show [time_source_exists(glob_ta), time_source_exists(glob_tc)]
        push.v global.tc
        call.i time_source_exists/1
        push.v global.ta
        call.i time_source_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_4:
; if glob_f == 12
        push.v global.f
        push.d 12.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_5:
