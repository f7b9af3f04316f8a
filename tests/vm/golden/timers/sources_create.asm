; Generated from sources.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; time-source trees on the game source in frames: periods and repetitions at their limits, what a
; parent's pause, resume, stop, reset and start do to its children, callbacks that act on their own
; source, and call_later with call_cancel
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; seconds: 0, negative and NaN are clipped to a microsecond; a huge period is held in range
; let a = time_source_create(0, 0, 0, scr_tick, ["s"])
        push.s "s"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.a
; let b = time_source_create(0, -3, 0, scr_tick, ["s"])
        push.s "s"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 0.0
        conv.d.v
        push.d -3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.b
; let c = time_source_create(0, nan, 0, scr_tick, ["s"])
        push.s "s"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 0.0
        conv.d.v
        push.d nan
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.c
; let d = time_source_create(0, 1e30, 0, scr_tick, ["s"])
        push.s "s"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 0.0
        conv.d.v
        push.d 1e+30
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.d
; show [time_source_get_period(a), time_source_get_period(b), time_source_get_period(c), time_source_get_period(d) > 9e12, time_source_get_time_remaining(a)]
        pushloc.v a
        call.i time_source_get_time_remaining/1
        pushloc.v d
        call.i time_source_get_period/1
        push.d 9000000000000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        pushloc.v c
        call.i time_source_get_period/1
        pushloc.v b
        call.i time_source_get_period/1
        pushloc.v a
        call.i time_source_get_period/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do time_source_destroy(0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i time_source_destroy/2
        popz.v
; show time_source_get_children(0)
        push.d 0.0
        conv.d.v
        call.i time_source_get_children/1
        call.i show_debug_message/1
        popz.v
; frames: a step at least, truncated
; let a = time_source_create(1, 0, 1, scr_tick, ["f"])
        push.s "f"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.a
; let b = time_source_create(1, -2.5, 1, scr_tick, ["f"])
        push.s "f"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d -2.5
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.b
; let c = time_source_create(1, nan, 1, scr_tick, ["f"])
        push.s "f"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d nan
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.c
; let d = time_source_create(1, 3.99, 1, scr_tick, ["f"])
        push.s "f"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 3.99
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v local.d
; show [time_source_get_period(a), time_source_get_period(b), time_source_get_period(c), time_source_get_period(d), time_source_get_time_remaining(d)]
        pushloc.v d
        call.i time_source_get_time_remaining/1
        pushloc.v d
        call.i time_source_get_period/1
        pushloc.v c
        call.i time_source_get_period/1
        pushloc.v b
        call.i time_source_get_period/1
        pushloc.v a
        call.i time_source_get_period/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; repetitions: -1 endless, huge kept, fractions truncated (0.5 is 0: an error)
; let e = time_source_create(1, 1, 1, scr_tick, ["f"], 1e15)
        push.d 1000000000000000.0
        conv.d.v
        push.s "f"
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
        pop.v.v local.e
; show [time_source_get_reps_remaining(e), time_source_get_reps_completed(e)]
        pushloc.v e
        call.i time_source_get_reps_completed/1
        pushloc.v e
        call.i time_source_get_reps_remaining/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try time_source_create(1, 1, 1, scr_tick, ["f"], 0.5)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.5
        conv.d.v
        push.s "f"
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
; try time_source_create(1, 1, 1, scr_tick, ["f"], -2)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -2.0
        conv.d.v
        push.s "f"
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
; try time_source_create(1, 1, 1, scr_tick, ["f"], nan)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d nan
        conv.d.v
        push.s "f"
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
; try time_source_create(1, 1, 1, scr_tick, ["f"], 1e30)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1e+30
        conv.d.v
        push.s "f"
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
; try time_source_create(1, 1, 1, scr_tick, ["f"], 1, -1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "f"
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
        call.i time_source_create/7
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
; try time_source_create(1, 1, -1, scr_tick)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_tick
        conv.i.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/4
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
; try time_source_create(1, 1, 1, scr_tick, undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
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
try_done_6:
; try time_source_create(99, 1, 1, scr_tick)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i time_source_create/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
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
try_done_7:
; try time_source_create(undefined, 1, 1, scr_tick)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i scr_undef/0
        call.i time_source_create/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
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
try_done_8:
; try time_source_start(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i time_source_start/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; do time_source_destroy(1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i time_source_destroy/2
        popz.v
; show [time_source_get_children(1), time_source_get_state(1), time_source_exists(a)]
        pushloc.v a
        call.i time_source_exists/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_state/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_children/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; the built-in sources refuse what they do not do
; do time_source_destroy(1)
        push.d 1.0
        conv.d.v
        call.i time_source_destroy/1
        popz.v
; do time_source_stop(1)
        push.d 1.0
        conv.d.v
        call.i time_source_stop/1
        popz.v
; do time_source_reset(1)
        push.d 1.0
        conv.d.v
        call.i time_source_reset/1
        popz.v
; do time_source_start(0)
        push.d 0.0
        conv.d.v
        call.i time_source_start/1
        popz.v
; show [time_source_exists(1), time_source_get_state(1), time_source_get_period(1), time_source_get_parent(1), time_source_get_children(0)]
        push.d 0.0
        conv.d.v
        call.i time_source_get_children/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_parent/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_period/1
        push.d 1.0
        conv.d.v
        call.i time_source_get_state/1
        push.d 1.0
        conv.d.v
        call.i time_source_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a tree: p every 3 frames below the game source, c every frame below p; c, made after p started,
; waits in state 0 until something starts it
; let glob_p = time_source_create(1, 3, 1, scr_tick, ["p"], -1)
        push.d -1.0
        conv.d.v
        push.s "p"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.p
; do time_source_start(glob_p)
        push.v global.p
        call.i time_source_start/1
        popz.v
; let glob_c = time_source_create(glob_p, 1, 1, scr_tick, ["c"], -1)
        push.d -1.0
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
        push.v global.p
        call.i time_source_create/6
        pop.v.v global.c
; show [time_source_get_state(glob_p), time_source_get_state(glob_c)]
        push.v global.c
        call.i time_source_get_state/1
        push.v global.p
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; r runs once, and its callback starts it again until frame 4
; let glob_r = time_source_create(1, 1, 1, scr_restart, [], 1)
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/0
        push.i @scr_restart
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.r
; do time_source_start(glob_r)
        push.v global.r
        call.i time_source_start/1
        popz.v
; kp and kc: kc's callback destroys kp's tree
; let glob_kp = time_source_create(1, 10, 1, scr_tick, ["kp"])
        push.s "kp"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.i @scr_tick
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/5
        pop.v.v global.kp
; let glob_kc = time_source_create(glob_kp, 2, 1, scr_kill_tree, [])
        call.i @@NewVXLArray@@/0
        push.i @scr_kill_tree
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.v global.kp
        call.i time_source_create/5
        pop.v.v global.kc
; do time_source_start(glob_kp)
        push.v global.kp
        call.i time_source_start/1
        popz.v
; call_later: frames, clipped period, a loop cancelled from its own callback, a cancelled call
; do call_later(0, 1, scr_later)
        push.i @scr_later
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i call_later/3
        popz.v
; let glob_cl = call_later(1, 1, scr_loop, True)
        push.b true
        conv.b.v
        push.i @scr_loop
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i call_later/4
        pop.v.v global.cl
; let glob_cx = call_later(2, 1, scr_later)
        push.i @scr_later
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i call_later/3
        pop.v.v global.cx
; show [time_source_exists(glob_cl), time_source_get_state(glob_cl), time_source_get_children(0), typeof(glob_cl)]
        push.v global.cl
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i time_source_get_children/1
        push.v global.cl
        call.i time_source_get_state/1
        push.v global.cl
        call.i time_source_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do call_cancel(glob_cx)
        push.v global.cx
        call.i call_cancel/1
        popz.v
; do call_cancel(glob_cx)
        push.v global.cx
        call.i call_cancel/1
        popz.v
; do call_cancel(glob_p)
        push.v global.p
        call.i call_cancel/1
        popz.v
; do call_cancel(2)
        push.d 2.0
        conv.d.v
        call.i call_cancel/1
        popz.v
; show [time_source_get_state(glob_p), time_source_exists(glob_p)]
        push.v global.p
        call.i time_source_exists/1
        push.v global.p
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try call_later(1, 5, scr_later)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_later
        conv.i.v
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i call_later/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
; try call_later(1, 1, "x")
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i call_later/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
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
try_done_11:
