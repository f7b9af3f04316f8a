; Generated from ds_outside.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; handles that name nothing: never made, destroyed, negative, or of another kind
; let l = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.l
; let m = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m
; try ds_list_size(57)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 57.0
        conv.d.v
        call.i ds_list_size/1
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
; try ds_map_find_value(-1, "k")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "k"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ds_map_find_value/2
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
; try ds_list_size(m)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v m
        call.i ds_list_size/1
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
; try ds_list_size(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i ds_list_size/1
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
; let dead = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.dead
; do ds_list_destroy(dead)
        pushloc.v dead
        call.i ds_list_destroy/1
        popz.v
; try ds_list_find_value(dead, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v dead
        call.i ds_list_find_value/2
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
; try ds_list_destroy(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i ds_list_destroy/1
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
; try ds_queue_head(3)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        call.i ds_queue_head/1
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
; try ds_priority_find_max(0)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i ds_priority_find_max/1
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
; let dg = ds_grid_create(1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.dg
; do ds_grid_destroy(dg)
        pushloc.v dg
        call.i ds_grid_destroy/1
        popz.v
; try ds_grid_get(dg, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v dg
        call.i ds_grid_get/3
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
; try ds_grid_destroy(dg)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v dg
        call.i ds_grid_destroy/1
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
; try ds_map_add_list(m, "k", 99)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_add_list/3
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
; try ds_map_add_map(m, "k", l)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v l
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_add_map/3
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
; positions are truncated integers; negative or far ones find nothing
; do ds_list_add(l, "a", "b", "c")
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        pushloc.v l
        call.i ds_list_add/4
        popz.v
; show [ds_list_find_value(l, 1.7), ds_list_find_value(l, -0.5), ds_list_find_value(l, -1), ds_list_find_value(l, 1e10), ds_list_find_value(l, "2")]
        push.s "2"
        conv.s.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 10000000000.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d -1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d -0.5
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 1.7
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do ds_list_insert(l, -1, "neg")
        push.s "neg"
        conv.s.v
        push.d -1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_insert/3
        popz.v
; do ds_list_insert(l, 9, "far")
        push.s "far"
        conv.s.v
        push.d 9.0
        conv.d.v
        pushloc.v l
        call.i ds_list_insert/3
        popz.v
; do ds_list_delete(l, -1)
        push.d -1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_delete/2
        popz.v
; do ds_list_delete(l, 3)
        push.d 3.0
        conv.d.v
        pushloc.v l
        call.i ds_list_delete/2
        popz.v
; show [ds_list_size(l), ds_list_is_list(l, -1), ds_list_mark_as_map(l, -1)]
        push.d -1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_mark_as_map/2
        push.d -1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_is_list/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try ds_list_replace(l, 3, "r")
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "r"
        conv.s.v
        push.d 3.0
        conv.d.v
        pushloc.v l
        call.i ds_list_replace/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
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
try_done_12:
; try ds_list_replace(l, -2, "r")
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "r"
        conv.s.v
        push.d -2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_replace/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_13
try_catch_13:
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
try_done_13:
; do ds_list_replace(l, 2.9, "C")
        push.s "C"
        conv.s.v
        push.d 2.9
        conv.d.v
        pushloc.v l
        call.i ds_list_replace/3
        popz.v
; do ds_list_insert(l, 0.5, "first")
        push.s "first"
        conv.s.v
        push.d 0.5
        conv.d.v
        pushloc.v l
        call.i ds_list_insert/3
        popz.v
; show [ds_list_find_value(l, 0), ds_list_find_value(l, 3), ds_list_size(l)]
        pushloc.v l
        call.i ds_list_size/1
        push.d 3.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; marks travel with sort and copy; the copy names the same nested list, which the copy's clear destroys
; let inner = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.inner
; do ds_list_add(inner, 42)
        push.d 42.0
        conv.d.v
        pushloc.v inner
        call.i ds_list_add/2
        popz.v
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do ds_list_add(l, 500, inner, -5)
        push.d -5.0
        conv.d.v
        pushloc.v inner
        push.d 500.0
        conv.d.v
        pushloc.v l
        call.i ds_list_add/4
        popz.v
; do ds_list_mark_as_list(l, 1)
        push.d 1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_mark_as_list/2
        popz.v
; do ds_list_sort(l, True)
        push.b true
        conv.b.v
        pushloc.v l
        call.i ds_list_sort/2
        popz.v
; let pos = ds_list_find_index(l, inner)
        pushloc.v inner
        pushloc.v l
        call.i ds_list_find_index/2
        pop.v.v local.pos
; show [pos, ds_list_is_list(l, pos), ds_list_is_list(l, 0)]
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_is_list/2
        pushloc.v pos
        pushloc.v l
        call.i ds_list_is_list/2
        pushloc.v pos
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let lc = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.lc
; do ds_list_add(lc, "old1", "old2", "old3", "old4")
        push.s "old4"
        conv.s.v
        push.s "old3"
        conv.s.v
        push.s "old2"
        conv.s.v
        push.s "old1"
        conv.s.v
        pushloc.v lc
        call.i ds_list_add/5
        popz.v
; do ds_list_copy(lc, l)
        pushloc.v l
        pushloc.v lc
        call.i ds_list_copy/2
        popz.v
; show [ds_list_size(lc), ds_list_is_list(lc, pos), ds_list_find_value(lc, 3)]
        push.d 3.0
        conv.d.v
        pushloc.v lc
        call.i ds_list_find_value/2
        pushloc.v pos
        pushloc.v lc
        call.i ds_list_is_list/2
        pushloc.v lc
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do ds_list_clear(lc)
        pushloc.v lc
        call.i ds_list_clear/1
        popz.v
; show [ds_exists(inner, 2), ds_list_size(l)]
        pushloc.v l
        call.i ds_list_size/1
        push.d 2.0
        conv.d.v
        pushloc.v inner
        call.i ds_exists/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a list written and read back keeps strings, reals and undefined, and read replaces what was there
; let w = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.w
; do ds_list_add(w, "s", 2.5, undefined, -0)
        push.d -0.0
        conv.d.v
        call.i scr_undef/0
        push.d 2.5
        conv.d.v
        push.s "s"
        conv.s.v
        pushloc.v w
        call.i ds_list_add/5
        popz.v
; let wr = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.wr
; do ds_list_add(wr, 9, 9, 9, 9, 9, 9)
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v wr
        call.i ds_list_add/7
        popz.v
; do ds_list_read(wr, ds_list_write(w))
        pushloc.v w
        call.i ds_list_write/1
        pushloc.v wr
        call.i ds_list_read/2
        popz.v
; show [ds_list_size(wr), ds_list_find_value(wr, 0), ds_list_find_value(wr, 1), ds_list_find_value(wr, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v wr
        call.i ds_list_find_value/2
        push.d 1.0
        conv.d.v
        pushloc.v wr
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v wr
        call.i ds_list_find_value/2
        pushloc.v wr
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; map keys: the real 1, the int64 1 and true are one key; the string "1" another
; let k = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.k
; do ds_map_set(k, 1, "real")
        push.s "real"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; do ds_map_set(k, "1", "text")
        push.s "text"
        conv.s.v
        push.s "1"
        conv.s.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; do ds_map_set(k, i64(1), "int64")
        push.s "int64"
        conv.s.v
        push.l 1
        conv.l.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; do ds_map_set(k, 1.0, "again")
        push.s "again"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; show [ds_map_size(k), ds_map_find_value(k, 1), ds_map_find_value(k, "1"), ds_map_find_value(k, True), ds_map_exists(k, "1.0")]
        push.s "1.0"
        conv.s.v
        pushloc.v k
        call.i ds_map_exists/2
        push.b true
        conv.b.v
        pushloc.v k
        call.i ds_map_find_value/2
        push.s "1"
        conv.s.v
        pushloc.v k
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_map_find_value/2
        pushloc.v k
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; reals closer than the precision but of other bits are distinct keys
; do ds_map_clear(k)
        pushloc.v k
        call.i ds_map_clear/1
        popz.v
; do ds_map_set(k, 0.5, "a")
        push.s "a"
        conv.s.v
        push.d 0.5
        conv.d.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; do ds_map_set(k, 0.5 + 1e-12, "b")
        push.s "b"
        conv.s.v
        push.d 0.5
        conv.d.v
        push.d 1e-12
        conv.d.v
        add.v.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; show [ds_map_size(k), ds_map_find_value(k, 0.5), ds_map_find_value(k, 0.5 + 1e-12)]
        push.d 0.5
        conv.d.v
        push.d 1e-12
        conv.d.v
        add.v.v
        pushloc.v k
        call.i ds_map_find_value/2
        push.d 0.5
        conv.d.v
        pushloc.v k
        call.i ds_map_find_value/2
        pushloc.v k
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; previous compares across kinds (the string "2" finds the real 2); next needs the same hash
; do ds_map_clear(k)
        pushloc.v k
        call.i ds_map_clear/1
        popz.v
; do ds_map_set(k, 1, "one")
        push.s "one"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; do ds_map_set(k, 2, "two")
        push.s "two"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; show [ds_map_find_first(k), ds_map_find_next(k, 2), ds_map_find_previous(k, 1), ds_map_find_previous(k, "1"), ds_map_find_next(k, "2"), ds_map_find_previous(k, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v k
        call.i ds_map_find_previous/2
        push.s "2"
        conv.s.v
        pushloc.v k
        call.i ds_map_find_next/2
        push.s "1"
        conv.s.v
        pushloc.v k
        call.i ds_map_find_previous/2
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_map_find_previous/2
        push.d 2.0
        conv.d.v
        pushloc.v k
        call.i ds_map_find_next/2
        pushloc.v k
        call.i ds_map_find_first/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; iteration skips deleted keys; next of a deleted key is undefined
; do ds_map_set(k, 3, "three")
        push.s "three"
        conv.s.v
        push.d 3.0
        conv.d.v
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; do ds_map_delete(k, 3)
        push.d 3.0
        conv.d.v
        pushloc.v k
        call.i ds_map_delete/2
        popz.v
; show [ds_map_find_first(k), ds_map_find_next(k, ds_map_find_first(k)), ds_map_find_next(k, 3), ds_map_find_last(k)]
        pushloc.v k
        call.i ds_map_find_last/1
        push.d 3.0
        conv.d.v
        pushloc.v k
        call.i ds_map_find_next/2
        pushloc.v k
        call.i ds_map_find_first/1
        pushloc.v k
        call.i ds_map_find_next/2
        pushloc.v k
        call.i ds_map_find_first/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_map_delete(k, 2)
        push.d 2.0
        conv.d.v
        pushloc.v k
        call.i ds_map_delete/2
        popz.v
; do ds_map_delete(k, 1)
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_map_delete/2
        popz.v
; show [ds_map_find_first(k), ds_map_find_last(k), ds_map_size(k)]
        pushloc.v k
        call.i ds_map_size/1
        pushloc.v k
        call.i ds_map_find_last/1
        pushloc.v k
        call.i ds_map_find_first/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; undefined is a key; keys come back without marks
; do ds_map_set(k, undefined, "u")
        push.s "u"
        conv.s.v
        call.i scr_undef/0
        pushloc.v k
        call.i ds_map_set/3
        popz.v
; show [ds_map_find_value(k, undefined), ds_map_exists(k, 0), ds_map_find_first(k)]
        pushloc.v k
        call.i ds_map_find_first/1
        push.d 0.0
        conv.d.v
        pushloc.v k
        call.i ds_map_exists/2
        call.i scr_undef/0
        pushloc.v k
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try ds_map_values_to_array(k, "x")
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        pushloc.v k
        call.i ds_map_values_to_array/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_14
try_catch_14:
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
try_done_14:
; a map copy empties the target and keeps its bucket count
; let src = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.src
; do ds_map_set(src, 1, "a")
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v src
        call.i ds_map_set/3
        popz.v
; do ds_map_set(src, 2, "b")
        push.s "b"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v src
        call.i ds_map_set/3
        popz.v
; do ds_map_set(src, "s", "c")
        push.s "c"
        conv.s.v
        push.s "s"
        conv.s.v
        pushloc.v src
        call.i ds_map_set/3
        popz.v
; let small = ds_map_create(4)
        push.d 4.0
        conv.d.v
        call.i ds_map_create/1
        pop.v.v local.small
; do ds_map_set(small, "gone", 0)
        push.d 0.0
        conv.d.v
        push.s "gone"
        conv.s.v
        pushloc.v small
        call.i ds_map_set/3
        popz.v
; do ds_map_copy(small, src)
        pushloc.v src
        pushloc.v small
        call.i ds_map_copy/2
        popz.v
; show [ds_map_size(small), ds_map_exists(small, "gone"), ds_map_find_value(small, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v small
        call.i ds_map_find_value/2
        push.s "gone"
        conv.s.v
        pushloc.v small
        call.i ds_map_exists/2
        pushloc.v small
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show ds_map_keys_to_array(src)
        pushloc.v src
        call.i ds_map_keys_to_array/1
        call.i show_debug_message/1
        popz.v
; show ds_map_keys_to_array(small)
        pushloc.v small
        call.i ds_map_keys_to_array/1
        call.i show_debug_message/1
        popz.v
; a map written and read back keeps mixed keys and values
; let back = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.back
; do ds_map_set(back, "stale", 1)
        push.d 1.0
        conv.d.v
        push.s "stale"
        conv.s.v
        pushloc.v back
        call.i ds_map_set/3
        popz.v
; do ds_map_read(back, ds_map_write(src))
        pushloc.v src
        call.i ds_map_write/1
        pushloc.v back
        call.i ds_map_read/2
        popz.v
; show [ds_map_size(back), ds_map_find_value(back, 1), ds_map_find_value(back, "s"), ds_map_exists(back, "stale")]
        push.s "stale"
        conv.s.v
        pushloc.v back
        call.i ds_map_exists/2
        push.s "s"
        conv.s.v
        pushloc.v back
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        pushloc.v back
        call.i ds_map_find_value/2
        pushloc.v back
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; priorities: ties go to the earlier pair; removal moves the last pair into the gap
; let p = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v local.p
; do ds_priority_add(p, "a", 2)
        push.d 2.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "b", 1)
        push.d 1.0
        conv.d.v
        push.s "b"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "c", 2)
        push.d 2.0
        conv.d.v
        push.s "c"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "d", 1)
        push.d 1.0
        conv.d.v
        push.s "d"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; show [ds_priority_find_max(p), ds_priority_find_min(p)]
        pushloc.v p
        call.i ds_priority_find_min/1
        pushloc.v p
        call.i ds_priority_find_max/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do ds_priority_delete_value(p, "a")
        push.s "a"
        conv.s.v
        pushloc.v p
        call.i ds_priority_delete_value/2
        popz.v
; show [ds_priority_find_max(p), ds_priority_find_min(p), ds_priority_size(p)]
        pushloc.v p
        call.i ds_priority_size/1
        pushloc.v p
        call.i ds_priority_find_min/1
        pushloc.v p
        call.i ds_priority_find_max/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do ds_priority_delete_value(p, "absent")
        push.s "absent"
        conv.s.v
        pushloc.v p
        call.i ds_priority_delete_value/2
        popz.v
; let pc = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v local.pc
; do ds_priority_copy(pc, p)
        pushloc.v p
        pushloc.v pc
        call.i ds_priority_copy/2
        popz.v
; let pr = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v local.pr
; do ds_priority_read(pr, ds_priority_write(p))
        pushloc.v p
        call.i ds_priority_write/1
        pushloc.v pr
        call.i ds_priority_read/2
        popz.v
; show [ds_priority_size(pc), ds_priority_size(pr), ds_priority_find_priority(pr, "c"), ds_priority_find_priority(pr, "b")]
        push.s "b"
        conv.s.v
        pushloc.v pr
        call.i ds_priority_find_priority/2
        push.s "c"
        conv.s.v
        pushloc.v pr
        call.i ds_priority_find_priority/2
        pushloc.v pr
        call.i ds_priority_size/1
        pushloc.v pc
        call.i ds_priority_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let cmin = ds_priority_delete_min(pc)
        pushloc.v pc
        call.i ds_priority_delete_min/1
        pop.v.v local.cmin
; let rmax = ds_priority_delete_max(pr)
        pushloc.v pr
        call.i ds_priority_delete_max/1
        pop.v.v local.rmax
; show [cmin, rmax, ds_priority_size(pc), ds_priority_find_max(pr)]
        pushloc.v pr
        call.i ds_priority_find_max/1
        pushloc.v pc
        call.i ds_priority_size/1
        pushloc.v rmax
        pushloc.v cmin
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_priority_clear(pc)
        pushloc.v pc
        call.i ds_priority_clear/1
        popz.v
; show [ds_priority_delete_min(pc), ds_priority_delete_max(pc), ds_priority_empty(pc)]
        pushloc.v pc
        call.i ds_priority_empty/1
        pushloc.v pc
        call.i ds_priority_delete_max/1
        pushloc.v pc
        call.i ds_priority_delete_min/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; stacks round trip and copy keep their order
; let s = ds_stack_create()
        call.i ds_stack_create/0
        pop.v.v local.s
; do ds_stack_push(s, 1, "two", 3)
        push.d 3.0
        conv.d.v
        push.s "two"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i ds_stack_push/4
        popz.v
; let sr = ds_stack_create()
        call.i ds_stack_create/0
        pop.v.v local.sr
; do ds_stack_read(sr, ds_stack_write(s))
        pushloc.v s
        call.i ds_stack_write/1
        pushloc.v sr
        call.i ds_stack_read/2
        popz.v
; let sc = ds_stack_create()
        call.i ds_stack_create/0
        pop.v.v local.sc
; do ds_stack_copy(sc, s)
        pushloc.v s
        pushloc.v sc
        call.i ds_stack_copy/2
        popz.v
; do ds_stack_clear(s)
        pushloc.v s
        call.i ds_stack_clear/1
        popz.v
; let t1 = ds_stack_pop(sr)
        pushloc.v sr
        call.i ds_stack_pop/1
        pop.v.v local.t1
; let t2 = ds_stack_pop(sc)
        pushloc.v sc
        call.i ds_stack_pop/1
        pop.v.v local.t2
; show [t1, t2, ds_stack_size(sr), ds_stack_size(sc), ds_stack_top(sc), ds_stack_size(s)]
        pushloc.v s
        call.i ds_stack_size/1
        pushloc.v sc
        call.i ds_stack_top/1
        pushloc.v sc
        call.i ds_stack_size/1
        pushloc.v sr
        call.i ds_stack_size/1
        pushloc.v t2
        pushloc.v t1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a queue cleared and refilled starts over
; let q = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.q
; do ds_queue_enqueue(q, 1, 2)
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i ds_queue_enqueue/3
        popz.v
; do ds_queue_clear(q)
        pushloc.v q
        call.i ds_queue_clear/1
        popz.v
; do ds_queue_enqueue(q, "n")
        push.s "n"
        conv.s.v
        pushloc.v q
        call.i ds_queue_enqueue/2
        popz.v
; show [ds_queue_size(q), ds_queue_head(q), ds_queue_tail(q)]
        pushloc.v q
        call.i ds_queue_tail/1
        pushloc.v q
        call.i ds_queue_head/1
        pushloc.v q
        call.i ds_queue_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; grid regions partly outside are clamped; wholly outside touch nothing
; let g = ds_grid_create(3, 3)
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.g
; do ds_grid_set_region(g, -2, -2, 0, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -2.0
        conv.d.v
        push.d -2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set_region/6
        popz.v
; do ds_grid_add_region(g, 2, 5, 9, 2, 10)
        push.d 10.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_add_region/6
        popz.v
; do ds_grid_set_region(g, 5, 5, 9, 9, 7)
        push.d 7.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set_region/6
        popz.v
; show [ds_grid_get_sum(g, -9, -9, 9, 9), ds_grid_get(g, 0, 0), ds_grid_get(g, 2, 2), ds_grid_get(g, 1, 1)]
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d -9.0
        conv.d.v
        push.d -9.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_sum/5
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [ds_grid_get_sum(g, 5, 5, 9, 9), ds_grid_get_max(g, 4, 0, 8, 2), ds_grid_value_x(g, 2, 0, -5, 0, 1), ds_grid_get_mean(g, 2, 2, 2, 0)]
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_mean/5
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_value_x/6
        push.d 2.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_max/5
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_sum/5
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_grid_add_disk(g, 0, 0, 1.5, 100)
        push.d 100.0
        conv.d.v
        push.d 1.5
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_add_disk/5
        popz.v
; show [ds_grid_get(g, 0, 0), ds_grid_get(g, 1, 1), ds_grid_get(g, 2, 0), ds_grid_get_disk_sum(g, -5, -5, 1)]
        push.d 1.0
        conv.d.v
        push.d -5.0
        conv.d.v
        push.d -5.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_disk_sum/4
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a source region whose target starts left of the grid skips the columns that fall outside
; let gs = ds_grid_create(3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.gs
; do ds_grid_set(gs, 0, 0, "x")
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gs
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gs, 1, 0, "y")
        push.s "y"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gs
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gs, 2, 0, "z")
        push.s "z"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v gs
        call.i ds_grid_set/4
        popz.v
; let gd = ds_grid_create(2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.gd
; do ds_grid_set_grid_region(gd, gs, 0, 0, 2, 0, -1, 0)
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gs
        pushloc.v gd
        call.i ds_grid_set_grid_region/8
        popz.v
; show [ds_grid_get(gd, 0, 0), ds_grid_get(gd, 1, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gd
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gd
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; rows sort by one column; an out-of-range column changes nothing
; let gt = ds_grid_create(2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.gt
; do ds_grid_set(gt, 0, 0, 3)
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gt, 1, 0, "c")
        push.s "c"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gt, 0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gt, 1, 1, "a")
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gt, 0, 2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gt, 1, 2, "b")
        push.s "b"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_set/4
        popz.v
; do ds_grid_sort(gt, 2, True)
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_sort/3
        popz.v
; do ds_grid_sort(gt, -1, True)
        push.b true
        conv.b.v
        push.d -1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_sort/3
        popz.v
; show [ds_grid_get(gt, 1, 0), ds_grid_get(gt, 1, 1), ds_grid_get(gt, 1, 2)]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do ds_grid_sort(gt, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_sort/3
        popz.v
; show [ds_grid_get(gt, 1, 0), ds_grid_get(gt, 1, 1), ds_grid_get(gt, 1, 2)]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do ds_grid_sort(gt, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_sort/3
        popz.v
; show [ds_grid_get(gt, 0, 0), ds_grid_get(gt, 0, 1), ds_grid_get(gt, 0, 2)]
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a shuffle keeps every cell; resizing to nothing and back leaves zeros
; do ds_grid_shuffle(gt)
        pushloc.v gt
        call.i ds_grid_shuffle/1
        popz.v
; show [ds_grid_get_disk_sum(gt, 0.5, 1, 3), ds_grid_value_exists(gt, 0, 0, 1, 2, "b")]
        push.s "b"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_value_exists/6
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.5
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get_disk_sum/4
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do ds_grid_resize(gt, 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_resize/3
        popz.v
; show [ds_grid_width(gt), ds_grid_height(gt), ds_grid_get_sum(gt, 0, 0, 5, 5), ds_grid_get_max(gt, 0, 0, 5, 5)]
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get_max/5
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get_sum/5
        pushloc.v gt
        call.i ds_grid_height/1
        pushloc.v gt
        call.i ds_grid_width/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_grid_resize(gt, 2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_resize/3
        popz.v
; show [ds_grid_get(gt, 1, 1), ds_grid_get_sum(gt, 0, 0, 1, 1)]
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get_sum/5
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try ds_grid_resize(gt, -1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v gt
        call.i ds_grid_resize/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_15
try_catch_15:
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
try_done_15:
; try ds_grid_create(2, -3)
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_16
try_catch_16:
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
try_done_16:
; let g0 = ds_grid_create(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.g0
; show [ds_grid_width(g0), ds_grid_get(g0, 0, 0), ds_grid_write(g0) == ds_grid_write(g0)]
        pushloc.v g0
        call.i ds_grid_write/1
        pushloc.v g0
        call.i ds_grid_write/1
        set.v.v eq
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g0
        call.i ds_grid_get/3
        pushloc.v g0
        call.i ds_grid_width/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a grid copy takes the source's size
; let gcp = ds_grid_create(5, 5)
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.gcp
; do ds_grid_copy(gcp, gd)
        pushloc.v gd
        pushloc.v gcp
        call.i ds_grid_copy/2
        popz.v
; show [ds_grid_width(gcp), ds_grid_height(gcp), ds_grid_get(gcp, 1, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gcp
        call.i ds_grid_get/3
        pushloc.v gcp
        call.i ds_grid_height/1
        pushloc.v gcp
        call.i ds_grid_width/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; containers that own themselves through marks: destroying or clearing them ends without a loop or a
; second destruction
; let cyc = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.cyc
; do ds_list_add(cyc, cyc)
        pushloc.v cyc
        pushloc.v cyc
        call.i ds_list_add/2
        popz.v
; do ds_list_mark_as_list(cyc, 0)
        push.d 0.0
        conv.d.v
        pushloc.v cyc
        call.i ds_list_mark_as_list/2
        popz.v
; do ds_list_destroy(cyc)
        pushloc.v cyc
        call.i ds_list_destroy/1
        popz.v
; let ma = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.ma
; let mb = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.mb
; do ds_map_add_map(ma, "b", mb)
        pushloc.v mb
        push.s "b"
        conv.s.v
        pushloc.v ma
        call.i ds_map_add_map/3
        popz.v
; do ds_map_add_map(mb, "a", ma)
        pushloc.v ma
        push.s "a"
        conv.s.v
        pushloc.v mb
        call.i ds_map_add_map/3
        popz.v
; do ds_map_destroy(ma)
        pushloc.v ma
        call.i ds_map_destroy/1
        popz.v
; show [ds_exists(cyc, 2), ds_exists(ma, 1), ds_exists(mb, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v mb
        call.i ds_exists/2
        push.d 1.0
        conv.d.v
        pushloc.v ma
        call.i ds_exists/2
        push.d 2.0
        conv.d.v
        pushloc.v cyc
        call.i ds_exists/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a malformed text leaves a list or stack as it was; a map is emptied first
; let bad = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.bad
; do ds_list_add(bad, "keep")
        push.s "keep"
        conv.s.v
        pushloc.v bad
        call.i ds_list_add/2
        popz.v
; do ds_list_read(bad, "zz")
        push.s "zz"
        conv.s.v
        pushloc.v bad
        call.i ds_list_read/2
        popz.v
; do ds_list_read(bad, 5)
        push.d 5.0
        conv.d.v
        pushloc.v bad
        call.i ds_list_read/2
        popz.v
; let bs = ds_stack_create()
        call.i ds_stack_create/0
        pop.v.v local.bs
; do ds_stack_push(bs, 1)
        push.d 1.0
        conv.d.v
        pushloc.v bs
        call.i ds_stack_push/2
        popz.v
; do ds_stack_read(bs, "3501000000000000")
        push.s "3501000000000000"
        conv.s.v
        pushloc.v bs
        call.i ds_stack_read/2
        popz.v
; let bm = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.bm
; do ds_map_set(bm, "a", 1)
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v bm
        call.i ds_map_set/3
        popz.v
; do ds_map_read(bm, "garbage")
        push.s "garbage"
        conv.s.v
        pushloc.v bm
        call.i ds_map_read/2
        popz.v
; show [ds_list_size(bad), ds_list_find_value(bad, 0), ds_stack_size(bs), ds_map_size(bm)]
        pushloc.v bm
        call.i ds_map_size/1
        pushloc.v bs
        call.i ds_stack_size/1
        push.d 0.0
        conv.d.v
        pushloc.v bad
        call.i ds_list_find_value/2
        pushloc.v bad
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; sorting items that cannot all be ordered (undefined among reals and strings) keeps every item
; let mix = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.mix
; do ds_list_add(mix, 3, undefined, 1, "a", undefined)
        call.i scr_undef/0
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i scr_undef/0
        push.d 3.0
        conv.d.v
        pushloc.v mix
        call.i ds_list_add/6
        popz.v
; do ds_list_sort(mix, True)
        push.b true
        conv.b.v
        pushloc.v mix
        call.i ds_list_sort/2
        popz.v
; show [ds_list_size(mix), ds_list_find_index(mix, "a") >= 0, ds_list_find_index(mix, 3) >= 0]
        push.d 3.0
        conv.d.v
        pushloc.v mix
        call.i ds_list_find_index/2
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        push.s "a"
        conv.s.v
        pushloc.v mix
        call.i ds_list_find_index/2
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        pushloc.v mix
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; sizes below one bucket still make a working map
; let tiny = ds_map_create(0)
        push.d 0.0
        conv.d.v
        call.i ds_map_create/1
        pop.v.v local.tiny
; do ds_map_set(tiny, "x", 1)
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        pushloc.v tiny
        call.i ds_map_set/3
        popz.v
; do ds_map_set(tiny, 2, "y")
        push.s "y"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v tiny
        call.i ds_map_set/3
        popz.v
; show [ds_map_size(tiny), ds_map_find_value(tiny, "x"), ds_map_find_value(tiny, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v tiny
        call.i ds_map_find_value/2
        push.s "x"
        conv.s.v
        pushloc.v tiny
        call.i ds_map_find_value/2
        pushloc.v tiny
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a queue that has compacted its storage copies and round-trips with its head and tail
; let cq = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.cq
; for i 40
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_17:
        pushloc.v i
        push.d 40.0
        conv.d.v
        set.v.v lt
        bf for_end_17
; do ds_queue_enqueue(cq, i)
        pushloc.v i
        pushloc.v cq
        call.i ds_queue_enqueue/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_17
for_end_17:
; for i 21
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_18:
        pushloc.v i
        push.d 21.0
        conv.d.v
        set.v.v lt
        bf for_end_18
; do ds_queue_dequeue(cq)
        pushloc.v cq
        call.i ds_queue_dequeue/1
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_18
for_end_18:
; let cqc = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.cqc
; do ds_queue_copy(cqc, cq)
        pushloc.v cq
        pushloc.v cqc
        call.i ds_queue_copy/2
        popz.v
; let cqr = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.cqr
; do ds_queue_read(cqr, ds_queue_write(cq))
        pushloc.v cq
        call.i ds_queue_write/1
        pushloc.v cqr
        call.i ds_queue_read/2
        popz.v
; show [ds_queue_size(cqc), ds_queue_head(cqc), ds_queue_tail(cqc), ds_queue_size(cqr), ds_queue_head(cqr), ds_queue_tail(cqr)]
        pushloc.v cqr
        call.i ds_queue_tail/1
        pushloc.v cqr
        call.i ds_queue_head/1
        pushloc.v cqr
        call.i ds_queue_size/1
        pushloc.v cqc
        call.i ds_queue_tail/1
        pushloc.v cqc
        call.i ds_queue_head/1
        pushloc.v cqc
        call.i ds_queue_size/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; deleting the key just visited leaves the walk on the next key
; let wm = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.wm
; do ds_map_set(wm, 1, "a")
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v wm
        call.i ds_map_set/3
        popz.v
; do ds_map_set(wm, 2, "b")
        push.s "b"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v wm
        call.i ds_map_set/3
        popz.v
; do ds_map_set(wm, 3, "c")
        push.s "c"
        conv.s.v
        push.d 3.0
        conv.d.v
        pushloc.v wm
        call.i ds_map_set/3
        popz.v
; let wk = ds_map_find_first(wm)
        pushloc.v wm
        call.i ds_map_find_first/1
        pop.v.v local.wk
; let wn = ds_map_find_next(wm, wk)
        pushloc.v wk
        pushloc.v wm
        call.i ds_map_find_next/2
        pop.v.v local.wn
; do ds_map_delete(wm, wk)
        pushloc.v wk
        pushloc.v wm
        call.i ds_map_delete/2
        popz.v
; show [wk, wn, ds_map_find_next(wm, wn), ds_map_find_previous(wm, wn), ds_map_size(wm)]
        pushloc.v wm
        call.i ds_map_size/1
        pushloc.v wn
        pushloc.v wm
        call.i ds_map_find_previous/2
        pushloc.v wn
        pushloc.v wm
        call.i ds_map_find_next/2
        pushloc.v wn
        pushloc.v wk
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; an undefined priority orders below everything; a struct item is written without payload and
; reads back undefined
; let up = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v local.up
; do ds_priority_add(up, "n", 5)
        push.d 5.0
        conv.d.v
        push.s "n"
        conv.s.v
        pushloc.v up
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(up, "u", undefined)
        call.i scr_undef/0
        push.s "u"
        conv.s.v
        pushloc.v up
        call.i ds_priority_add/3
        popz.v
; show [ds_priority_find_max(up), ds_priority_find_min(up)]
        pushloc.v up
        call.i ds_priority_find_min/1
        pushloc.v up
        call.i ds_priority_find_max/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let sl = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.sl
; do ds_list_add(sl, struct(a=1), 7)
        push.d 7.0
        conv.d.v
        call.i @@NewObject@@/0
        pushloc.v sl
        call.i ds_list_add/3
        popz.v
; let slr = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.slr
; do ds_list_read(slr, ds_list_write(sl))
        pushloc.v sl
        call.i ds_list_write/1
        pushloc.v slr
        call.i ds_list_read/2
        popz.v
; show [ds_list_size(slr), ds_list_find_value(slr, 0), ds_list_find_value(slr, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v slr
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v slr
        call.i ds_list_find_value/2
        pushloc.v slr
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
