; Generated from bufasync.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; asynchronous saves and loads; bundle/bundled.txt lies beside the game
; let b = buffer_create(8, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.b
; do buffer_write(b, 13, "abcdefgh")
        push.s "abcdefgh"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v b
        call.i buffer_write/3
        popz.v
; outside a group: into the folder "default" of the save area; offset 5 and size 100 of 8 used bytes save 3
; let glob_s1 = buffer_save_async(b, "a.sav", 5, 100)
        push.d 100.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.s "a.sav"
        conv.s.v
        pushloc.v b
        call.i buffer_save_async/4
        pop.v.v global.s1
; show glob_s1 >= 0
        push.v global.s1
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        call.i show_debug_message/1
        popz.v
; a group of two saves answers -1 twice, then one id at its end
; do buffer_async_group_begin("save1")
        push.s "save1"
        conv.s.v
        call.i buffer_async_group_begin/1
        popz.v
; show buffer_save_async(b, "x.sav", 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "x.sav"
        conv.s.v
        pushloc.v b
        call.i buffer_save_async/4
        call.i show_debug_message/1
        popz.v
; show buffer_save_async(b, "y.sav", 2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "y.sav"
        conv.s.v
        pushloc.v b
        call.i buffer_save_async/4
        call.i show_debug_message/1
        popz.v
; try buffer_load_async(b, "x.sav", 0, -1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "x.sav"
        conv.s.v
        pushloc.v b
        call.i buffer_load_async/4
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
; try buffer_async_group_begin("two")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "two"
        conv.s.v
        call.i buffer_async_group_begin/1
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
; let glob_g = buffer_async_group_end()
        call.i buffer_async_group_end/0
        pop.v.v global.g
; show glob_g > glob_s1
        push.v global.g
        push.v global.s1
        set.v.v gt
        conv.b.v
        call.i show_debug_message/1
        popz.v
; try buffer_async_group_end()
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i buffer_async_group_end/0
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
; try buffer_async_group_begin("a b")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a b"
        conv.s.v
        call.i buffer_async_group_begin/1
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
; try buffer_async_group_begin("a/b")
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a/b"
        conv.s.v
        call.i buffer_async_group_begin/1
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
; try buffer_async_group_begin("a" + chr(9))
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a"
        conv.s.v
        push.d 9.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i buffer_async_group_begin/1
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
; try buffer_save_async(77, "x.sav", 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "x.sav"
        conv.s.v
        push.d 77.0
        conv.d.v
        call.i buffer_save_async/4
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
; show [buffer_async_group_option("subtitle", "x"), buffer_async_group_option("showdialog", 1), buffer_async_group_option("accountindex", 2), buffer_async_group_option("bogus", 1)]
        push.d 1.0
        conv.d.v
        push.s "bogus"
        conv.s.v
        call.i buffer_async_group_option/2
        push.d 2.0
        conv.d.v
        push.s "accountindex"
        conv.s.v
        call.i buffer_async_group_option/2
        push.d 1.0
        conv.d.v
        push.s "showdialog"
        conv.s.v
        call.i buffer_async_group_option/2
        push.s "x"
        conv.s.v
        push.s "subtitle"
        conv.s.v
        call.i buffer_async_group_option/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; the poller visits the newest request first
; let glob_results = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.results
; let glob_phase = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.phase
