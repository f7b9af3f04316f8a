; Generated from bufasync.gold: each statement is the comment above its code.
; if glob_phase == 0
        push.v global.phase
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; if array_length(glob_results) == 2
        push.v global.results
        call.i array_length/1
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let glob_phase = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.phase
; let glob_b1 = buffer_create(0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v global.b1
; let glob_b2 = buffer_create(4, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v global.b2
; let glob_l1 = buffer_load_async(glob_b1, "a.sav", 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "a.sav"
        conv.s.v
        push.v global.b1
        call.i buffer_load_async/4
        pop.v.v global.l1
; let glob_l2 = buffer_load_async(glob_b2, "save1/y.sav", 1, -1)
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "save1/y.sav"
        conv.s.v
        push.v global.b2
        call.i buffer_load_async/4
        pop.v.v global.l2
; let glob_l3 = buffer_load_async(glob_b2, "none.sav", 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "none.sav"
        conv.s.v
        push.v global.b2
        call.i buffer_load_async/4
        pop.v.v global.l3
; try buffer_delete(glob_b2)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.b2
        call.i buffer_delete/1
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
if_end_1:
if_end_0:
; if glob_phase == 1
        push.v global.phase
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; if array_length(glob_results) == 5
        push.v global.results
        call.i array_length/1
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; show glob_results
        push.v global.results
        call.i show_debug_message/1
        popz.v
; do buffer_delete(glob_b2)
        push.v global.b2
        call.i buffer_delete/1
        popz.v
; show buffer_exists(glob_b2)
        push.v global.b2
        call.i buffer_exists/1
        call.i show_debug_message/1
        popz.v
; let c = buffer_create(4, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.c
; show buffer_peek(buffer_load("bundled.txt"), 0, 13)
        push.d 13.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "bundled.txt"
        conv.s.v
        call.i buffer_load/1
        call.i buffer_peek/3
        call.i show_debug_message/1
        popz.v
; a group of two loads may not take one from the bundle; its pending loads are dropped
; do buffer_async_group_begin("lg")
        push.s "lg"
        conv.s.v
        call.i buffer_async_group_begin/1
        popz.v
; show buffer_load_async(c, "bundled.txt", 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "bundled.txt"
        conv.s.v
        pushloc.v c
        call.i buffer_load_async/4
        call.i show_debug_message/1
        popz.v
; show buffer_load_async(c, "other.sav", 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "other.sav"
        conv.s.v
        pushloc.v c
        call.i buffer_load_async/4
        call.i show_debug_message/1
        popz.v
; try buffer_async_group_end()
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i buffer_async_group_end/0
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
; try buffer_async_group_end()
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i buffer_async_group_end/0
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
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_4:
if_end_3:
