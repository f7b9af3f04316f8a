; Generated from arrays.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; ---- storage and editing ----
; show [array_length([1, 2, 3]), array_length(5), array_length(undefined), array_length_1d([1])]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_length_1d/1
        call.i scr_undef/0
        call.i array_length/1
        push.d 5.0
        conv.d.v
        call.i array_length/1
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [array_create(3), array_create(3, "s"), array_create(0, 9), array_create(-2), array_create()]
        call.i array_create/0
        push.d -2.0
        conv.d.v
        call.i array_create/1
        push.d 9.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i array_create/2
        push.s "s"
        conv.s.v
        push.d 3.0
        conv.d.v
        call.i array_create/2
        push.d 3.0
        conv.d.v
        call.i array_create/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try array_create(2147483647)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2147483647.0
        conv.d.v
        call.i array_create/1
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
; try array_create(134217729, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 134217729.0
        conv.d.v
        call.i array_create/2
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
; let cr = array_create_ext(4, scr_square)
        push.i @scr_square
        conv.i.v
        push.d 4.0
        conv.d.v
        call.i array_create_ext/2
        pop.v.v local.cr
; show cr
        pushloc.v cr
        call.i show_debug_message/1
        popz.v
; show array_create_ext(0, scr_square)
        push.i @scr_square
        conv.i.v
        push.d 0.0
        conv.d.v
        call.i array_create_ext/2
        call.i show_debug_message/1
        popz.v
; try array_create_ext(3, "nope")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "nope"
        conv.s.v
        push.d 3.0
        conv.d.v
        call.i array_create_ext/2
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
; insert: a negative index counts from the end; past the end leaves real zeros
; let ins = [1, 2, 3]
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.ins
; do array_insert(ins, -1, "x")
        push.s "x"
        conv.s.v
        push.d -1.0
        conv.d.v
        pushloc.v ins
        call.i array_insert/3
        popz.v
; show ins
        pushloc.v ins
        call.i show_debug_message/1
        popz.v
; let ins2 = [1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.ins2
; do array_insert(ins2, 5, "x", "y")
        push.s "y"
        conv.s.v
        push.s "x"
        conv.s.v
        push.d 5.0
        conv.d.v
        pushloc.v ins2
        call.i array_insert/4
        popz.v
; show ins2
        pushloc.v ins2
        call.i show_debug_message/1
        popz.v
; let ins3 = [1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.ins3
; do array_insert(ins3, -9, "x")
        push.s "x"
        conv.s.v
        push.d -9.0
        conv.d.v
        pushloc.v ins3
        call.i array_insert/3
        popz.v
; show ins3
        pushloc.v ins3
        call.i show_debug_message/1
        popz.v
; try array_insert(ins3, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v ins3
        call.i array_insert/2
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
; try array_insert(ins3, 2147483647, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 2147483647.0
        conv.d.v
        pushloc.v ins3
        call.i array_insert/3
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
; delete: the range rule
; let d1 = ["a", "b", "c", "d"]
        push.s "d"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.d1
; do array_delete(d1, 1, 2)
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d1
        call.i array_delete/3
        popz.v
; let d2 = ["a", "b", "c", "d"]
        push.s "d"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.d2
; do array_delete(d2, 2, -2)
        push.d -2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v d2
        call.i array_delete/3
        popz.v
; let d3 = ["a", "b", "c", "d"]
        push.s "d"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.d3
; do array_delete(d3, -1, 1)
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v d3
        call.i array_delete/3
        popz.v
; let d4 = ["a", "b", "c", "d"]
        push.s "d"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.d4
; do array_delete(d4, 10, 1)
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v d4
        call.i array_delete/3
        popz.v
; let d5 = ["a", "b", "c", "d"]
        push.s "d"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.d5
; do array_delete(d5, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d5
        call.i array_delete/3
        popz.v
; show [d1, d2, d3, d4, d5]
        pushloc.v d5
        pushloc.v d4
        pushloc.v d3
        pushloc.v d2
        pushloc.v d1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try array_delete(d5, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v d5
        call.i array_delete/2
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
; copy: source range, negative destination index, overlapping copies within one array
; let dst = [0, 0, 0]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.dst
; do array_copy(dst, 0, [10, 11, 12], 1, -2)
        push.d -2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.d 0.0
        conv.d.v
        pushloc.v dst
        call.i array_copy/5
        popz.v
; show dst
        pushloc.v dst
        call.i show_debug_message/1
        popz.v
; let dst2 = [7, 8, 9]
        push.d 9.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.dst2
; do array_copy(dst2, -1, [1, 2, 3], 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.d -1.0
        conv.d.v
        pushloc.v dst2
        call.i array_copy/5
        popz.v
; show dst2
        pushloc.v dst2
        call.i show_debug_message/1
        popz.v
; let same = [1, 2, 3, 4, 5]
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        pop.v.v local.same
; do array_copy(same, 1, same, 0, 4)
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v same
        push.d 1.0
        conv.d.v
        pushloc.v same
        call.i array_copy/5
        popz.v
; show same
        pushloc.v same
        call.i show_debug_message/1
        popz.v
; let far = [1]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        pop.v.v local.far
; do array_copy(far, 3, [5, 6], 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 3.0
        conv.d.v
        pushloc.v far
        call.i array_copy/5
        popz.v
; show far
        pushloc.v far
        call.i show_debug_message/1
        popz.v
; try array_copy(far, 0, [1])
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 0.0
        conv.d.v
        pushloc.v far
        call.i array_copy/3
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
; equals: epsilon, nesting, lengths, arrays that hold themselves
; show [array_equals([1, [2, 3]], [1.000001, [2, 3]]), array_equals([1, 2], [1, 2, 3]), array_equals([1, "a"], [1, "b"])]
        push.s "b"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_equals/2
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_equals/2
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 1.000001
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_equals/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let loop1 = [1]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        pop.v.v local.loop1
; do array_push(loop1, loop1)
        pushloc.v loop1
        pushloc.v loop1
        call.i array_push/2
        popz.v
; let loop2 = [1]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        pop.v.v local.loop2
; do array_push(loop2, loop2)
        pushloc.v loop2
        pushloc.v loop2
        call.i array_push/2
        popz.v
; show [array_equals(loop1, loop2), array_equals(loop1, [1, [1]])]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pushloc.v loop1
        call.i array_equals/2
        pushloc.v loop2
        pushloc.v loop1
        call.i array_equals/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try array_equals([1])
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_equals/1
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
; push, pop, shift, first, last, resize
; let st = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.st
; do array_push(st)
        pushloc.v st
        call.i array_push/1
        popz.v
; do array_push(st, 1, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v st
        call.i array_push/4
        popz.v
; show st
        pushloc.v st
        call.i show_debug_message/1
        popz.v
; let popped = array_pop(st)
        pushloc.v st
        call.i array_pop/1
        pop.v.v local.popped
; let shifted = array_shift(st)
        pushloc.v st
        call.i array_shift/1
        pop.v.v local.shifted
; show [popped, shifted, st, array_pop([]), array_shift([]), array_first([]), array_last([])]
        call.i @@NewVXLArray@@/0
        call.i array_last/1
        call.i @@NewVXLArray@@/0
        call.i array_first/1
        call.i @@NewVXLArray@@/0
        call.i array_shift/1
        call.i @@NewVXLArray@@/0
        call.i array_pop/1
        pushloc.v st
        pushloc.v shifted
        pushloc.v popped
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [array_first(["f", "g"]), array_last(["f", "g"])]
        push.s "g"
        conv.s.v
        push.s "f"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i array_last/1
        push.s "g"
        conv.s.v
        push.s "f"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i array_first/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let rs = [1, 2, 3]
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.rs
; do array_resize(rs, 5)
        push.d 5.0
        conv.d.v
        pushloc.v rs
        call.i array_resize/2
        popz.v
; show rs
        pushloc.v rs
        call.i show_debug_message/1
        popz.v
; do array_resize(rs, 1)
        push.d 1.0
        conv.d.v
        pushloc.v rs
        call.i array_resize/2
        popz.v
; show rs
        pushloc.v rs
        call.i show_debug_message/1
        popz.v
; do array_resize(rs, -4)
        push.d -4.0
        conv.d.v
        pushloc.v rs
        call.i array_resize/2
        popz.v
; show rs
        pushloc.v rs
        call.i show_debug_message/1
        popz.v
; try array_resize(rs, 200000000)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 200000000.0
        conv.d.v
        pushloc.v rs
        call.i array_resize/2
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
; try array_push(5, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i array_push/2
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
; ---- iteration and search ----
; show [array_any([], scr_true), array_all([], scr_true), array_find_index([], scr_true), array_filter([], scr_true), array_map([], scr_true), array_filter_ext([], scr_true), array_map_ext([], scr_true)]
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_map_ext/2
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_filter_ext/2
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_map/2
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_filter/2
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_find_index/2
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_all/2
        push.i @scr_true
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_any/2
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; try array_reduce([], scr_sum)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_sum
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_reduce/2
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
; show array_reduce([], scr_sum, 10)
        push.d 10.0
        conv.d.v
        push.i @scr_sum
        conv.i.v
        call.i @@NewVXLArray@@/0
        call.i array_reduce/3
        call.i show_debug_message/1
        popz.v
; show [array_map([1, 2, 3], scr_add_index), array_map([1, 2, 3], scr_add_index, -1, -3)]
        push.d -3.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.i @scr_add_index
        conv.i.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_map/4
        push.i @scr_add_index
        conv.i.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_map/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [array_find_index([1, 2, 3], scr_true, 10), array_find_index([5, 6, 7], scr_is_even), array_any([1, 3], scr_is_even), array_all([2, 4], scr_is_even)]
        push.i @scr_is_even
        conv.i.v
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_all/2
        push.i @scr_is_even
        conv.i.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_any/2
        push.i @scr_is_even
        conv.i.v
        push.d 7.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_find_index/2
        push.d 10.0
        conv.d.v
        push.i @scr_true
        conv.i.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_find_index/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let fe = [1, 2, 3, 4]
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.fe
; show [array_filter_ext(fe, scr_is_even), fe, array_filter([1, 2, 3, 4], scr_is_even)]
        push.i @scr_is_even
        conv.i.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        call.i array_filter/2
        pushloc.v fe
        push.i @scr_is_even
        conv.i.v
        pushloc.v fe
        call.i array_filter_ext/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show array_copy_while([1, 2, 5, 1], scr_below_3)
        push.i @scr_below_3
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        call.i array_copy_while/2
        call.i show_debug_message/1
        popz.v
; show [array_reduce([1, 2, 3], scr_sum_logged), array_reduce([1, 2, 3], scr_sum_logged, 10)]
        push.d 10.0
        conv.d.v
        push.i @scr_sum_logged
        conv.i.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_reduce/3
        push.i @scr_sum_logged
        conv.i.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_reduce/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let me = [1, 2, 3]
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.me
; show [array_map_ext(me, scr_add_index), me]
        pushloc.v me
        push.i @scr_add_index
        conv.i.v
        pushloc.v me
        call.i array_map_ext/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do array_foreach([4, 5], scr_log)
        push.i @scr_log
        conv.i.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_foreach/2
        popz.v
; show [array_contains([1, 2, 3], 2.000001), array_contains([1, 2, 3], 2, 2), array_contains(["a"], "a"), array_get_index([5, 6, 5], 5, -1, -3)]
        push.d -3.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_get_index/4
        push.s "a"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/1
        call.i array_contains/2
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_contains/3
        push.d 2.000001
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_contains/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [array_contains_ext([1, 2], []), array_contains_ext([1, 2], [2, 5]), array_contains_ext([1, 2], [2, 5], True), array_contains_ext([1, 1], [1, 2], True), array_contains_ext([1, 2], [1, 2], True)]
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_contains_ext/3
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_contains_ext/3
        push.b true
        conv.b.v
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_contains_ext/3
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_contains_ext/2
        call.i @@NewVXLArray@@/0
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_contains_ext/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try array_foreach(5, scr_log)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_log
        conv.i.v
        push.d 5.0
        conv.d.v
        call.i array_foreach/2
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
; try array_foreach([1], "nope")
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "nope"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_foreach/2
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
; try array_map([1])
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_map/1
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
; a callback that shortens the array ends the walk at the array's new end
; let shrink = [1, 2, 3, 4, 5]
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        pop.v.v local.shrink
; let glob_shrink_me = shrink
        pushloc.v shrink
        pop.v.v global.shrink_me
; show array_map(shrink, scr_pop_global)
        push.i @scr_pop_global
        conv.i.v
        pushloc.v shrink
        call.i array_map/2
        call.i show_debug_message/1
        popz.v
; show shrink
        pushloc.v shrink
        call.i show_debug_message/1
        popz.v
; ---- sets, order and shuffle ----
; show [array_concat([1, 2], [], [3]), array_union([1, 2, 2], [2, 3, 1]), array_union(["s", 1], ["s"]), array_intersection([1, 2, 2, 3], [2, 3, 4], [3, 2]), array_intersection([1], [])]
        call.i @@NewVXLArray@@/0
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_intersection/2
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        call.i array_intersection/3
        push.s "s"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.d 1.0
        conv.d.v
        push.s "s"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i array_union/2
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_union/2
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i @@NewVXLArray@@/0
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_concat/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try array_concat([1])
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_concat/1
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
; try array_union([1])
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_union/1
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
; try array_intersection([1])
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_intersection/1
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
; try array_concat([1], 2)
        push.i -1
        conv.i.v
        push.i &try_catch_17
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i array_concat/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_17
try_catch_17:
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
try_done_17:
; show [array_unique([3, 1, 3, 2, 1]), array_unique([3, 1, 3, 2, 1], -1, -5)]
        push.d -5.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        call.i array_unique/3
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        call.i array_unique/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let ue = [3, 1, 3, 2, 1]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        pop.v.v local.ue
; show [array_unique_ext(ue), ue]
        pushloc.v ue
        pushloc.v ue
        call.i array_unique_ext/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let rv = [1, 2, 3, 4]
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.rv
; let rv1 = array_reverse(rv, 1)
        push.d 1.0
        conv.d.v
        pushloc.v rv
        call.i array_reverse/2
        pop.v.v local.rv1
; let rv2 = array_reverse_ext(rv, 1)
        push.d 1.0
        conv.d.v
        pushloc.v rv
        call.i array_reverse_ext/2
        pop.v.v local.rv2
; show [rv1, rv2, rv, array_reverse([1, 2, 3], -1, -2)]
        push.d -2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        call.i array_reverse/3
        pushloc.v rv
        pushloc.v rv2
        pushloc.v rv1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let s1 = [3, 1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.s1
; do array_sort(s1, True)
        push.b true
        conv.b.v
        pushloc.v s1
        call.i array_sort/2
        popz.v
; let s2 = [1, 3]
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.s2
; do array_sort(s2, False)
        push.b false
        conv.b.v
        pushloc.v s2
        call.i array_sort/2
        popz.v
; let s3 = [5, 1, 4, 2]
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pop.v.v local.s3
; do array_sort(s3, scr_cmp)
        push.i @scr_cmp
        conv.i.v
        pushloc.v s3
        call.i array_sort/2
        popz.v
; let s4 = ["b", "a", "c"]
        push.s "c"
        conv.s.v
        push.s "a"
        conv.s.v
        push.s "b"
        conv.s.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.s4
; do array_sort(s4, scr_half)
        push.i @scr_half
        conv.i.v
        pushloc.v s4
        call.i array_sort/2
        popz.v
; let s6 = [3, 1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.s6
; do array_sort(s6, scr_neg_half)
        push.i @scr_neg_half
        conv.i.v
        pushloc.v s6
        call.i array_sort/2
        popz.v
; show [s1, s2, s3, s4, s6]
        pushloc.v s6
        pushloc.v s4
        pushloc.v s3
        pushloc.v s2
        pushloc.v s1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a number names a function (here built-in 1, which makes an array): it is called, not taken as "ascending"
; try array_sort([2, 1], 1)
        push.i -1
        conv.i.v
        push.i &try_catch_18
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_sort/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_18
try_catch_18:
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
try_done_18:
; a comparison function that itself sorts (nested sorts), and one that resizes the array it sorts
; let nested = [[3, 1], [2], [9, 0, 5]]
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 9.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i @@NewVXLArray@@/3
        pop.v.v local.nested
; do array_sort(nested, scr_cmp_sorted_sum)
        push.i @scr_cmp_sorted_sum
        conv.i.v
        pushloc.v nested
        call.i array_sort/2
        popz.v
; show nested
        pushloc.v nested
        call.i show_debug_message/1
        popz.v
; let glob_resized = [4, 3, 2, 1]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pop.v.v global.resized
; do array_sort(glob_resized, scr_cmp_push)
        push.i @scr_cmp_push
        conv.i.v
        push.v global.resized
        call.i array_sort/2
        popz.v
; show glob_resized
        push.v global.resized
        call.i show_debug_message/1
        popz.v
; try array_sort(5, True)
        push.i -1
        conv.i.v
        push.i &try_catch_19
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 5.0
        conv.d.v
        call.i array_sort/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_19
try_catch_19:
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
try_done_19:
; try array_sort([1, 2], "x")
        push.i -1
        conv.i.v
        push.i &try_catch_20
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_sort/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_20
try_catch_20:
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
try_done_20:
; ---- element access ----
; let e = [1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.e
; do array_set(e, 5, "x")
        push.s "x"
        conv.s.v
        push.d 5.0
        conv.d.v
        pushloc.v e
        call.i array_set/3
        popz.v
; show e
        pushloc.v e
        call.i show_debug_message/1
        popz.v
; let e2 = [1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.e2
; try array_set_post(e2, 5, "x")
        push.i -1
        conv.i.v
        push.i &try_catch_21
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.d 5.0
        conv.d.v
        pushloc.v e2
        call.i array_set_post/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_21
try_catch_21:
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
try_done_21:
; show e2
        pushloc.v e2
        call.i show_debug_message/1
        popz.v
; show [array_set_post(e2, 0, "first"), e2, array_set_pre(e2, 1, "second"), e2]
        pushloc.v e2
        push.s "second"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v e2
        call.i array_set_pre/3
        pushloc.v e2
        push.s "first"
        conv.s.v
        push.d 0.0
        conv.d.v
        pushloc.v e2
        call.i array_set_post/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try array_set(e2, -1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_22
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v e2
        call.i array_set/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_22
try_catch_22:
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
try_done_22:
; try array_set(e2, 2147483647, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_23
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 2147483647.0
        conv.d.v
        pushloc.v e2
        call.i array_set/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_23
try_catch_23:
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
try_done_23:
; try array_set(e2, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_24
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v e2
        call.i array_set/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_24
try_catch_24:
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
try_done_24:
; try array_set(5, 1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_25
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i array_set/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_25
try_catch_25:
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
try_done_25:
; try array_get(5, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_26
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_26
try_catch_26:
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
try_done_26:
; try array_get(e2, 7)
        push.i -1
        conv.i.v
        push.i &try_catch_27
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        pushloc.v e2
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_27
try_catch_27:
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
try_done_27:
; show array_get(e2, 1)
        push.d 1.0
        conv.d.v
        pushloc.v e2
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; let g = [[1, 2]]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i @@NewVXLArray@@/1
        pop.v.v local.g
; try array_get_2D(g, 0, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_28
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i array_get_2D/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_28
try_catch_28:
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
try_done_28:
; try array_get_2D(g, 3, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_29
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v g
        call.i array_get_2D/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_29
try_catch_29:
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
try_done_29:
; show array_get_2D(g, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i array_get_2D/3
        call.i show_debug_message/1
        popz.v
; let t = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.t
; do array_set_2D(t, 3, 0, "x")
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v t
        call.i array_set_2D/4
        popz.v
; show t
        pushloc.v t
        call.i show_debug_message/1
        popz.v
; show [array_set_2D_pre(t, 3, 1, "y"), array_set_2D_post(t, 3, 0, "z"), t]
        pushloc.v t
        push.s "z"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v t
        call.i array_set_2D_post/4
        push.s "y"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v t
        call.i array_set_2D_pre/4
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try array_set_2D(t, 0, -1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_30
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i array_set_2D/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_30
try_catch_30:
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
try_done_30:
; try array_set_2D(t, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_31
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v t
        call.i array_set_2D/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_31
try_catch_31:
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
try_done_31:
; let h = [0, ["a", "b", "c"]]
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.h
; show [array_length_2d(h, 1), array_length_2d(h, 0), array_length_2d(h, 9), array_height_2d(h), array_height_2d(5)]
        push.d 5.0
        conv.d.v
        call.i array_height_2d/1
        pushloc.v h
        call.i array_height_2d/1
        push.d 9.0
        conv.d.v
        pushloc.v h
        call.i array_length_2d/2
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i array_length_2d/2
        push.d 1.0
        conv.d.v
        pushloc.v h
        call.i array_length_2d/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let byref = [7, [1]]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 7.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.byref
; show is_ptr(array_get(byref, 0, True))
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        pushloc.v byref
        call.i array_get/3
        call.i is_ptr/1
        call.i show_debug_message/1
        popz.v
; show byref
        pushloc.v byref
        call.i show_debug_message/1
        popz.v
; try array_get(ptr(255), 0)
        push.i -1
        conv.i.v
        push.i &try_catch_32
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 255.0
        conv.d.v
        call.i ptr/1
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_32
try_catch_32:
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
try_done_32:
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
