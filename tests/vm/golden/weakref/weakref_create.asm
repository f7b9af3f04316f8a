; Generated from weakref.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; weak references to a struct kept alive and to one nothing else holds
; let glob_keep = struct("a", 1)
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v global.keep
; let glob_alive = weak_ref_create(glob_keep)
        push.v global.keep
        call.i weak_ref_create/1
        pop.v.v global.alive
; let glob_dead = weak_ref_create(struct("b", 2))
        push.d 2.0
        conv.d.v
        push.s "b"
        conv.s.v
        call.i @@NewObject@@/2
        call.i weak_ref_create/1
        pop.v.v global.dead
; show [weak_ref_alive(glob_alive), weak_ref_alive(glob_dead), typeof(glob_alive), glob_alive.ref == glob_keep]
        push.v global.alive
        pushi.e -9
        push.v stack.ref
        push.v global.keep
        set.v.v eq
        conv.b.v
        push.v global.alive
        call.i typeof/1
        push.v global.dead
        call.i weak_ref_alive/1
        push.v global.alive
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; not weak references: undefined
; show [weak_ref_alive(5), weak_ref_alive(glob_keep), weak_ref_alive("x")]
        push.s "x"
        conv.s.v
        call.i weak_ref_alive/1
        push.v global.keep
        call.i weak_ref_alive/1
        push.d 5.0
        conv.d.v
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try weak_ref_alive(glob_alive, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.v global.alive
        call.i weak_ref_alive/2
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
; try weak_ref_create()
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i weak_ref_create/0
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
; try weak_ref_create(-4)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -4.0
        conv.d.v
        call.i weak_ref_create/1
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
; a target number: -1 is the instance running this event
; let me = weak_ref_create(-1)
        push.d -1.0
        conv.d.v
        call.i weak_ref_create/1
        pop.v.v local.me
; show [weak_ref_alive(me), me.ref == weak_ref_create(100000).ref]
        pushloc.v me
        pushi.e -9
        push.v stack.ref
        push.d 100000.0
        conv.d.v
        call.i weak_ref_create/1
        pushi.e -9
        push.v stack.ref
        set.v.v eq
        conv.b.v
        pushloc.v me
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [weak_ref_any_alive([glob_alive, glob_alive]), weak_ref_any_alive([glob_alive], 5), weak_ref_any_alive([glob_alive, 5], 1)]
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.v global.alive
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/2
        push.d 5.0
        conv.d.v
        push.v global.alive
        call.i @@NewVXLArray@@/1
        call.i weak_ref_any_alive/2
        push.v global.alive
        push.v global.alive
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; an empty array has no elements to look at: refused, also when it was emptied
; try weak_ref_any_alive([])
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i @@NewVXLArray@@/0
        call.i weak_ref_any_alive/1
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
; let emptied = [glob_alive]
        push.v global.alive
        call.i @@NewVXLArray@@/1
        pop.v.v local.emptied
; do array_pop(emptied)
        pushloc.v emptied
        call.i array_pop/1
        popz.v
; try weak_ref_any_alive(emptied)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v emptied
        call.i weak_ref_any_alive/1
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
; try weak_ref_any_alive(5)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i weak_ref_any_alive/1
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
; try weak_ref_any_alive([1], 0, 1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i weak_ref_any_alive/4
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
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; do gc_collect()
        call.i gc_collect/0
        popz.v
