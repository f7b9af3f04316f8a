; Generated from reconfigure.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; time_source_reconfigure: refused values change nothing; from the source's own callback it puts the
; source back to state 0 with its new period and repetitions, and a later start runs it on those
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_s = time_source_create(1, 1, 1, scr_re, [], -1)
        push.d -1.0
        conv.d.v
        call.i @@NewVXLArray@@/0
        push.i @scr_re
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.s
; do time_source_start(glob_s)
        push.v global.s
        call.i time_source_start/1
        popz.v
; try time_source_reconfigure(glob_s, 1, 1, scr_re, [], 0)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/0
        push.i @scr_re
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.s
        call.i time_source_reconfigure/6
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
; try time_source_reconfigure(glob_s, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.s
        call.i time_source_reconfigure/3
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
; try time_source_reconfigure(1, 1, 1, scr_re)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_re
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_reconfigure/4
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
; show [time_source_get_state(glob_s), time_source_get_reps_remaining(glob_s)]
        push.v global.s
        call.i time_source_get_reps_remaining/1
        push.v global.s
        call.i time_source_get_state/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
