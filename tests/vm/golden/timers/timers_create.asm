; Generated from timers.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; time sources on the game source (id 1) in frames, call_later, and alarms: each begin step
; counts the frame; in a step the time sources run before the alarms, the step event after both
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; argument and configuration errors
; try time_source_create(1, 2, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/3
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
; try time_source_create(1, 2, 5, scr_tick)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_tick
        conv.i.v
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/4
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
; try time_source_create(1, 2, 1, "not callable")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "not callable"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/4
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
; try time_source_create(1, 2, 1, scr_tick, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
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
; try time_source_create(1, 2, 1, scr_tick, ["x"], 0)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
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
; try time_source_create(1, 2, 1, scr_tick, ["x"], 1, 3)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/7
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
; a: every 2 frames, 3 times; new sources wait in state 0 until started
; let glob_ta = time_source_create(1, 2, 1, scr_tick, ["a"], 3)
        push.d 3.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.ta
; show [time_source_get_state(glob_ta), time_source_get_reps_remaining(glob_ta), time_source_get_period(glob_ta), time_source_get_units(glob_ta), time_source_get_time_remaining(glob_ta), time_source_get_parent(glob_ta)]
        push.v global.ta
        call.i time_source_get_parent/1
        push.v global.ta
        call.i time_source_get_time_remaining/1
        push.v global.ta
        call.i time_source_get_units/1
        push.v global.ta
        call.i time_source_get_period/1
        push.v global.ta
        call.i time_source_get_reps_remaining/1
        push.v global.ta
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; do time_source_start(glob_ta)
        push.v global.ta
        call.i time_source_start/1
        popz.v
; b: a period of 2.5 frames is taken as 2; endless, so no repetitions remaining
; let glob_tb = time_source_create(1, 2.5, 1, scr_tick, ["b"], -1)
        push.d -1.0
        conv.d.v
        push.s "b"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.5
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.tb
; do time_source_start(glob_tb)
        push.v global.tb
        call.i time_source_start/1
        popz.v
; show [time_source_get_period(glob_tb), time_source_get_reps_remaining(glob_tb), time_source_get_state(glob_tb)]
        push.v global.tb
        call.i time_source_get_state/1
        push.v global.tb
        call.i time_source_get_reps_remaining/1
        push.v global.tb
        call.i time_source_get_period/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; c: a child of a, every frame, twice; it stays in state 0 while a runs
; let glob_tc = time_source_create(glob_ta, 1, 1, scr_tick, ["c"], 2)
        push.d 2.0
        conv.d.v
        push.s "c"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.ta
        call.i time_source_create/6
        pop.v.v global.tc
; show [time_source_get_state(glob_tc), time_source_get_parent(glob_tc) == array_get(time_source_get_children(1), 0)]
        push.v global.tc
        call.i time_source_get_parent/1
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_get_children/1
        call.i array_get/2
        set.v.v eq
        conv.b.v
        push.v global.tc
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; d: started and paused on its own
; let glob_td = time_source_create(1, 100, 1, scr_tick, ["d"])
        push.s "d"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v global.td
; do time_source_start(glob_td)
        push.v global.td
        call.i time_source_start/1
        popz.v
; do time_source_pause(glob_td)
        push.v global.td
        call.i time_source_pause/1
        popz.v
; the ids: the game source's children in creation order (failed configurations used ids up)
; show time_source_get_children(1)
        push.d 1.0
        conv.d.v
        call.i time_source_get_children/1
        call.i show_debug_message/1
        popz.v
; show time_source_get_children(glob_ta)
        push.v global.ta
        call.i time_source_get_children/1
        call.i show_debug_message/1
        popz.v
; the built-in sources: the global one has no state, the game one is active
; show [time_source_get_state(0), time_source_get_state(1), time_source_get_parent(0), time_source_exists(undefined), time_source_exists(0)]
        push.d 0.0
        conv.d.v
        call.i time_source_exists/1
        call.i scr_undef/0
        call.i time_source_exists/1
        push.d 0.0
        conv.d.v
        call.i time_source_get_parent/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_state/1
        push.d 0.0
        conv.d.v
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [time_bpm_to_seconds(120), time_bpm_to_seconds(0), time_seconds_to_bpm(0.5), time_seconds_to_bpm(-1)]
        push.d -1.0
        conv.d.v
        call.i time_seconds_to_bpm/1
        push.d 0.5
        conv.d.v
        call.i time_seconds_to_bpm/1
        push.d 0.0
        conv.d.v
        call.i time_bpm_to_seconds/1
        push.d 120.0
        conv.d.v
        call.i time_bpm_to_seconds/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do call_later(3, 1, scr_later)
        push.i @scr_later
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i call_later/3
        popz.v
; alarm 0 fires in the third step; alarm 1 set to 0 never fires; alarm 2 has no event and does
; not count down
; do alarm_set(0, 3)
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; do alarm_set(1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; do alarm_set(2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i alarm_set/2
        popz.v
