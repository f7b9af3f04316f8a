; Generated from containers.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; stacks: push with only the handle does nothing; pop and top of an empty stack are undefined
; let s = ds_stack_create()
        call.i ds_stack_create/0
        pop.v.v local.s
; do ds_stack_push(s)
        pushloc.v s
        call.i ds_stack_push/1
        popz.v
; show [ds_stack_size(s), ds_stack_empty(s), ds_stack_pop(s), ds_stack_top(s)]
        pushloc.v s
        call.i ds_stack_top/1
        pushloc.v s
        call.i ds_stack_pop/1
        pushloc.v s
        call.i ds_stack_empty/1
        pushloc.v s
        call.i ds_stack_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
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
; let top = ds_stack_top(s)
        pushloc.v s
        call.i ds_stack_top/1
        pop.v.v local.top
; let p1 = ds_stack_pop(s)
        pushloc.v s
        call.i ds_stack_pop/1
        pop.v.v local.p1
; let p2 = ds_stack_pop(s)
        pushloc.v s
        call.i ds_stack_pop/1
        pop.v.v local.p2
; show [top, p1, p2, ds_stack_size(s)]
        pushloc.v s
        call.i ds_stack_size/1
        pushloc.v p2
        pushloc.v p1
        pushloc.v top
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_stack_destroy(s)
        pushloc.v s
        call.i ds_stack_destroy/1
        popz.v
; destroying a stack twice is an invalid reference; a list twice is silent
; try ds_stack_destroy(s)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        call.i ds_stack_destroy/1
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
; let l0 = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.l0
; do ds_list_destroy(l0)
        pushloc.v l0
        call.i ds_list_destroy/1
        popz.v
; do ds_list_destroy(l0)
        pushloc.v l0
        call.i ds_list_destroy/1
        popz.v
; show "second list destroy: silent"
        push.s "second list destroy: silent"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; queues: first in, first out; the head and tail of an empty queue are undefined
; let q = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.q
; do ds_queue_enqueue(q, 1, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i ds_queue_enqueue/4
        popz.v
; let d1 = ds_queue_dequeue(q)
        pushloc.v q
        call.i ds_queue_dequeue/1
        pop.v.v local.d1
; let d2 = ds_queue_dequeue(q)
        pushloc.v q
        call.i ds_queue_dequeue/1
        pop.v.v local.d2
; show [d1, d2, ds_queue_size(q), ds_queue_head(q), ds_queue_tail(q)]
        pushloc.v q
        call.i ds_queue_tail/1
        pushloc.v q
        call.i ds_queue_head/1
        pushloc.v q
        call.i ds_queue_size/1
        pushloc.v d2
        pushloc.v d1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do ds_queue_dequeue(q)
        pushloc.v q
        call.i ds_queue_dequeue/1
        popz.v
; let d4 = ds_queue_dequeue(q)
        pushloc.v q
        call.i ds_queue_dequeue/1
        pop.v.v local.d4
; show [d4, ds_queue_head(q), ds_queue_tail(q), ds_queue_empty(q)]
        pushloc.v q
        call.i ds_queue_empty/1
        pushloc.v q
        call.i ds_queue_tail/1
        pushloc.v q
        call.i ds_queue_head/1
        pushloc.v d4
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let q2 = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.q2
; do ds_queue_enqueue(q, "a", "b")
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        pushloc.v q
        call.i ds_queue_enqueue/3
        popz.v
; do ds_queue_copy(q2, q)
        pushloc.v q
        pushloc.v q2
        call.i ds_queue_copy/2
        popz.v
; do ds_queue_dequeue(q)
        pushloc.v q
        call.i ds_queue_dequeue/1
        popz.v
; show [ds_queue_size(q2), ds_queue_head(q2), ds_queue_size(q)]
        pushloc.v q
        call.i ds_queue_size/1
        pushloc.v q2
        call.i ds_queue_head/1
        pushloc.v q2
        call.i ds_queue_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; lists: set past the end fills with real 0; set_post returns the old item (0 there)
; let l = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.l
; do ds_list_set(l, 5, "x")
        push.s "x"
        conv.s.v
        push.d 5.0
        conv.d.v
        pushloc.v l
        call.i ds_list_set/3
        popz.v
; show [ds_list_size(l), ds_list_find_value(l, 0), ds_list_find_value(l, 5), ds_list_find_value(l, 6)]
        push.d 6.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 5.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let post1 = ds_list_set_post(l, 2, "y")
        push.s "y"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_set_post/3
        pop.v.v local.post1
; let pre = ds_list_set_pre(l, 3, "z")
        push.s "z"
        conv.s.v
        push.d 3.0
        conv.d.v
        pushloc.v l
        call.i ds_list_set_pre/3
        pop.v.v local.pre
; let post2 = ds_list_set_post(l, 2, "w")
        push.s "w"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_set_post/3
        pop.v.v local.post2
; show [post1, pre, post2, ds_list_find_value(l, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v post2
        pushloc.v pre
        pushloc.v post1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a negative position prints a console line and changes nothing
; do ds_list_set(l, -1, 9)
        push.d 9.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_set/3
        popz.v
; show ds_list_size(l)
        pushloc.v l
        call.i ds_list_size/1
        call.i show_debug_message/1
        popz.v
; insert at the count appends, past it does nothing; delete of the last leaves count - 1
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do ds_list_add(l, "a", "b")
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        pushloc.v l
        call.i ds_list_add/3
        popz.v
; do ds_list_insert(l, 2, "c")
        push.s "c"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_insert/3
        popz.v
; do ds_list_insert(l, 4, "e")
        push.s "e"
        conv.s.v
        push.d 4.0
        conv.d.v
        pushloc.v l
        call.i ds_list_insert/3
        popz.v
; show [ds_list_size(l), ds_list_find_value(l, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do ds_list_delete(l, 2)
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_delete/2
        popz.v
; show [ds_list_size(l), ds_list_find_value(l, 2), ds_list_find_index(l, "b"), ds_list_find_index(l, "q")]
        push.s "q"
        conv.s.v
        pushloc.v l
        call.i ds_list_find_index/2
        push.s "b"
        conv.s.v
        pushloc.v l
        call.i ds_list_find_index/2
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; find_index compares reals within the precision 1e-08
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do ds_list_add(l, 0.5 + 1e-9, 3)
        push.d 3.0
        conv.d.v
        push.d 0.5
        conv.d.v
        push.d 1e-09
        conv.d.v
        add.v.v
        pushloc.v l
        call.i ds_list_add/3
        popz.v
; show [ds_list_find_index(l, 0.5), ds_list_find_index(l, 0.5001)]
        push.d 0.5001
        conv.d.v
        pushloc.v l
        call.i ds_list_find_index/2
        push.d 0.5
        conv.d.v
        pushloc.v l
        call.i ds_list_find_index/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; sorting: reals ascending and descending; strings byte-wise ("B" before "a")
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do ds_list_add(l, 3, 1, 2)
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v l
        call.i ds_list_add/4
        popz.v
; do ds_list_sort(l, True)
        push.b true
        conv.b.v
        pushloc.v l
        call.i ds_list_sort/2
        popz.v
; show [ds_list_find_value(l, 0), ds_list_find_value(l, 1), ds_list_find_value(l, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 1.0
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
; do ds_list_sort(l, False)
        push.b false
        conv.b.v
        pushloc.v l
        call.i ds_list_sort/2
        popz.v
; show [ds_list_find_value(l, 0), ds_list_find_value(l, 1), ds_list_find_value(l, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 1.0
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
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do ds_list_add(l, "a", "B", "b")
        push.s "b"
        conv.s.v
        push.s "B"
        conv.s.v
        push.s "a"
        conv.s.v
        pushloc.v l
        call.i ds_list_add/4
        popz.v
; do ds_list_sort(l, True)
        push.b true
        conv.b.v
        pushloc.v l
        call.i ds_list_sort/2
        popz.v
; show [ds_list_find_value(l, 0), ds_list_find_value(l, 1), ds_list_find_value(l, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 1.0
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
; marks: a map-marked item reads as the plain handle; is_map true; past the end undefined;
; mark_as_list past the end is -1 and marks nothing
; let inner = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.inner
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do ds_list_add(l, inner)
        pushloc.v inner
        pushloc.v l
        call.i ds_list_add/2
        popz.v
; let marked = ds_list_mark_as_map(l, 0)
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_mark_as_map/2
        pop.v.v local.marked
; show [marked == inner, ds_list_find_value(l, 0) == inner, ds_list_is_map(l, 0), ds_list_is_list(l, 0), ds_list_is_map(l, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_is_map/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_is_list/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_is_map/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v inner
        set.v.v eq
        conv.b.v
        pushloc.v marked
        pushloc.v inner
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let past = ds_list_mark_as_list(l, 3)
        push.d 3.0
        conv.d.v
        pushloc.v l
        call.i ds_list_mark_as_list/2
        pop.v.v local.past
; show [past, ds_list_size(l), ds_list_is_list(l, 0)]
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_is_list/2
        pushloc.v l
        call.i ds_list_size/1
        pushloc.v past
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; clearing the owner destroys the marked map
; show ds_exists(inner, 1)
        push.d 1.0
        conv.d.v
        pushloc.v inner
        call.i ds_exists/2
        call.i show_debug_message/1
        popz.v
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; show ds_exists(inner, 1)
        push.d 1.0
        conv.d.v
        pushloc.v inner
        call.i ds_exists/2
        call.i show_debug_message/1
        popz.v
; maps: add keeps an existing key's value; replace adds a new key (0) or replaces (1)
; let m = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m
; let add1 = ds_map_add(m, "k", 1)
        push.d 1.0
        conv.d.v
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_add/3
        pop.v.v local.add1
; let add2 = ds_map_add(m, "k", 2)
        push.d 2.0
        conv.d.v
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_add/3
        pop.v.v local.add2
; show [add1, add2, ds_map_find_value(m, "k")]
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        pushloc.v add2
        pushloc.v add1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let rep1 = ds_map_replace(m, "n", 5)
        push.d 5.0
        conv.d.v
        push.s "n"
        conv.s.v
        pushloc.v m
        call.i ds_map_replace/3
        pop.v.v local.rep1
; let rep2 = ds_map_replace(m, "n", 6)
        push.d 6.0
        conv.d.v
        push.s "n"
        conv.s.v
        pushloc.v m
        call.i ds_map_replace/3
        pop.v.v local.rep2
; show [rep1, rep2, ds_map_find_value(m, "n"), ds_map_size(m)]
        pushloc.v m
        call.i ds_map_size/1
        push.s "n"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        pushloc.v rep2
        pushloc.v rep1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let pre = ds_map_set_pre(m, "p", 7)
        push.d 7.0
        conv.d.v
        push.s "p"
        conv.s.v
        pushloc.v m
        call.i ds_map_set_pre/3
        pop.v.v local.pre
; let post = ds_map_set_post(m, "p", 8)
        push.d 8.0
        conv.d.v
        push.s "p"
        conv.s.v
        pushloc.v m
        call.i ds_map_set_post/3
        pop.v.v local.post
; show [pre, post, ds_map_find_value(m, "p")]
        push.s "p"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        pushloc.v post
        pushloc.v pre
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [ds_map_exists(m, "k"), ds_map_exists(m, "zz"), ds_map_find_value(m, "zz")]
        push.s "zz"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "zz"
        conv.s.v
        pushloc.v m
        call.i ds_map_exists/2
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_exists/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do ds_map_delete(m, "k")
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_delete/2
        popz.v
; show [ds_map_exists(m, "k"), ds_map_size(m)]
        pushloc.v m
        call.i ds_map_size/1
        push.s "k"
        conv.s.v
        pushloc.v m
        call.i ds_map_exists/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the real key 1 is found by the int32 1 and by true; the string "1" is another key
; do ds_map_clear(m)
        pushloc.v m
        call.i ds_map_clear/1
        popz.v
; do ds_map_set(m, 1, "one")
        push.s "one"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v m
        call.i ds_map_set/3
        popz.v
; show [ds_map_find_value(m, i32(1)), ds_map_find_value(m, True), ds_map_find_value(m, "1")]
        push.s "1"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.b true
        conv.b.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.i 1
        conv.i.v
        pushloc.v m
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; iteration order: 1, 2, 3 go 2, 3, 1 with the default buckets; "abc" after all three
; do ds_map_set(m, 2, "two")
        push.s "two"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v m
        call.i ds_map_set/3
        popz.v
; do ds_map_set(m, 3, "three")
        push.s "three"
        conv.s.v
        push.d 3.0
        conv.d.v
        pushloc.v m
        call.i ds_map_set/3
        popz.v
; do ds_map_set(m, "abc", "s")
        push.s "s"
        conv.s.v
        push.s "abc"
        conv.s.v
        pushloc.v m
        call.i ds_map_set/3
        popz.v
; show ds_map_keys_to_array(m)
        pushloc.v m
        call.i ds_map_keys_to_array/1
        call.i show_debug_message/1
        popz.v
; show ds_map_values_to_array(m)
        pushloc.v m
        call.i ds_map_values_to_array/1
        call.i show_debug_message/1
        popz.v
; let k = ds_map_find_first(m)
        pushloc.v m
        call.i ds_map_find_first/1
        pop.v.v local.k
; show [k, ds_map_find_next(m, k), ds_map_find_last(m), ds_map_find_next(m, ds_map_find_last(m)), ds_map_find_previous(m, k), ds_map_find_next(m, "absent")]
        push.s "absent"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_next/2
        pushloc.v k
        pushloc.v m
        call.i ds_map_find_previous/2
        pushloc.v m
        call.i ds_map_find_last/1
        pushloc.v m
        call.i ds_map_find_next/2
        pushloc.v m
        call.i ds_map_find_last/1
        pushloc.v k
        pushloc.v m
        call.i ds_map_find_next/2
        pushloc.v k
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; keys_to_array appends to a given array; an empty map gives an empty array
; let arr = ["x", "y", "z"]
        push.s "z"
        conv.s.v
        push.s "y"
        conv.s.v
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.arr
; do ds_map_clear(m)
        pushloc.v m
        call.i ds_map_clear/1
        popz.v
; do ds_map_set(m, "a", 1)
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v m
        call.i ds_map_set/3
        popz.v
; do ds_map_set(m, "b", 2)
        push.d 2.0
        conv.d.v
        push.s "b"
        conv.s.v
        pushloc.v m
        call.i ds_map_set/3
        popz.v
; let got = ds_map_keys_to_array(m, arr)
        pushloc.v arr
        pushloc.v m
        call.i ds_map_keys_to_array/2
        pop.v.v local.got
; show [array_length(got), array_get(got, 0), array_get(got, 2), array_length(arr)]
        pushloc.v arr
        call.i array_length/1
        push.d 2.0
        conv.d.v
        pushloc.v got
        call.i array_get/2
        push.d 0.0
        conv.d.v
        pushloc.v got
        call.i array_get/2
        pushloc.v got
        call.i array_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let e = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.e
; show [array_length(ds_map_keys_to_array(e)), ds_map_find_first(e)]
        pushloc.v e
        call.i ds_map_find_first/1
        pushloc.v e
        call.i ds_map_keys_to_array/1
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try ds_map_keys_to_array(m, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        pushloc.v m
        call.i ds_map_keys_to_array/2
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
; replacing with the map itself or a dead map is an error
; try ds_map_replace_map(m, "self", m)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v m
        push.s "self"
        conv.s.v
        pushloc.v m
        call.i ds_map_replace_map/3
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
; try ds_map_replace_list(m, "gone", 99)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        push.s "gone"
        conv.s.v
        pushloc.v m
        call.i ds_map_replace_list/3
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
; priority queues: find_max of (a, 5), (b, 9), (c, 9) is b; after delete_max, c
; let p = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v local.p
; do ds_priority_add(p, "a", 5)
        push.d 5.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "b", 9)
        push.d 9.0
        conv.d.v
        push.s "b"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "c", 9)
        push.d 9.0
        conv.d.v
        push.s "c"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; let max1 = ds_priority_find_max(p)
        pushloc.v p
        call.i ds_priority_find_max/1
        pop.v.v local.max1
; let removed = ds_priority_delete_max(p)
        pushloc.v p
        call.i ds_priority_delete_max/1
        pop.v.v local.removed
; show [max1, removed, ds_priority_find_max(p), ds_priority_find_min(p)]
        pushloc.v p
        call.i ds_priority_find_min/1
        pushloc.v p
        call.i ds_priority_find_max/1
        pushloc.v removed
        pushloc.v max1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_priority_change_priority(p, "absent", 1)
        push.d 1.0
        conv.d.v
        push.s "absent"
        conv.s.v
        pushloc.v p
        call.i ds_priority_change_priority/3
        popz.v
; do ds_priority_change_priority(p, "a", 20)
        push.d 20.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v p
        call.i ds_priority_change_priority/3
        popz.v
; show [ds_priority_find_priority(p, "a"), ds_priority_find_priority(p, "absent"), ds_priority_find_max(p), ds_priority_size(p)]
        pushloc.v p
        call.i ds_priority_size/1
        pushloc.v p
        call.i ds_priority_find_max/1
        push.s "absent"
        conv.s.v
        pushloc.v p
        call.i ds_priority_find_priority/2
        push.s "a"
        conv.s.v
        pushloc.v p
        call.i ds_priority_find_priority/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ds_priority_clear(p)
        pushloc.v p
        call.i ds_priority_clear/1
        popz.v
; let dmax = ds_priority_delete_max(p)
        pushloc.v p
        call.i ds_priority_delete_max/1
        pop.v.v local.dmax
; let dmin = ds_priority_delete_min(p)
        pushloc.v p
        call.i ds_priority_delete_min/1
        pop.v.v local.dmin
; show [dmax, dmin, ds_priority_find_min(p)]
        pushloc.v p
        call.i ds_priority_find_min/1
        pushloc.v dmin
        pushloc.v dmax
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; delete_min on priorities 3, 1, 2, 1 removes the first of the two 1s
; do ds_priority_add(p, "w", 3)
        push.d 3.0
        conv.d.v
        push.s "w"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "x", 1)
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "y", 2)
        push.d 2.0
        conv.d.v
        push.s "y"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; do ds_priority_add(p, "z", 1)
        push.d 1.0
        conv.d.v
        push.s "z"
        conv.s.v
        pushloc.v p
        call.i ds_priority_add/3
        popz.v
; let dmin = ds_priority_delete_min(p)
        pushloc.v p
        call.i ds_priority_delete_min/1
        pop.v.v local.dmin
; show [dmin, ds_priority_find_min(p), ds_priority_size(p)]
        pushloc.v p
        call.i ds_priority_size/1
        pushloc.v p
        call.i ds_priority_find_min/1
        pushloc.v dmin
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; grids: cell (2, 1) of a 3 x 2 grid; writing or reading outside prints a line and changes nothing
; let g = ds_grid_create(3, 2)
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.g
; do ds_grid_set(g, 2, 1, "last")
        push.s "last"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(g, 3, 0, "out")
        push.s "out"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; show [ds_grid_get(g, 2, 1), ds_grid_get(g, 0, 0), ds_grid_get(g, 3, 0), ds_grid_width(g), ds_grid_height(g)]
        pushloc.v g
        call.i ds_grid_height/1
        pushloc.v g
        call.i ds_grid_width/1
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; add: strings join, a number onto a string replaces it, a string onto a number too; multiply
; leaves a string alone
; do ds_grid_set(g, 0, 0, "a")
        push.s "a"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_add(g, 0, 0, "b")
        push.s "b"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_add/4
        popz.v
; do ds_grid_set(g, 1, 0, "a")
        push.s "a"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_add(g, 1, 0, 5)
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_add/4
        popz.v
; do ds_grid_set(g, 2, 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_add(g, 2, 0, "x")
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_add/4
        popz.v
; do ds_grid_set(g, 0, 1, "s")
        push.s "s"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_multiply(g, 0, 1, 3)
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_multiply/4
        popz.v
; show [ds_grid_get(g, 0, 0), ds_grid_get(g, 1, 0), ds_grid_get(g, 2, 0), ds_grid_get(g, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get/3
        push.d 0.0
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
; sums, max and min over regions; the first of equal maxima; value_x finds a column first
; do ds_grid_clear(g, 0)
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_clear/2
        popz.v
; do ds_grid_set(g, 0, 0, 3)
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(g, 1, 0, 7)
        push.d 7.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(g, 2, 1, 7)
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_set/4
        popz.v
; show [ds_grid_get_sum(g, 0, 0, 2, 1), ds_grid_get_max(g, 0, 0, 2, 1), ds_grid_get_min(g, 0, 0, 2, 1), ds_grid_get_mean(g, 0, 0, 2, 1)]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_mean/5
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_min/5
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_max/5
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_get_sum/5
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [ds_grid_value_exists(g, 0, 0, 2, 1, 7), ds_grid_value_x(g, 0, 0, 2, 1, 7), ds_grid_value_y(g, 0, 0, 2, 1, 7), ds_grid_value_x(g, 0, 0, 2, 1, 99)]
        push.d 99.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_value_x/6
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_value_y/6
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_value_x/6
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i ds_grid_value_exists/6
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a disk of radius 1 at (1, 1) of a 3 x 3 grid holds the centre and its four neighbours
; let d = ds_grid_create(3, 3)
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.d
; do ds_grid_set_disk(d, 1, 1, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_set_disk/5
        popz.v
; show [ds_grid_get_sum(d, 0, 0, 2, 2), ds_grid_get(d, 0, 0), ds_grid_get(d, 1, 0), ds_grid_get_disk_sum(d, 1.5, 1.5, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.5
        conv.d.v
        push.d 1.5
        conv.d.v
        pushloc.v d
        call.i ds_grid_get_disk_sum/4
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_get/3
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_get_sum/5
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; resize of 2 x 2 to 3 x 1 keeps (0, 0) and (1, 0) and clears (2, 0)
; let r = ds_grid_create(2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.r
; do ds_grid_set(r, 0, 0, "a")
        push.s "a"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(r, 1, 0, "b")
        push.s "b"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(r, 0, 1, "c")
        push.s "c"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_set/4
        popz.v
; do ds_grid_resize(r, 3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_resize/3
        popz.v
; show [ds_grid_get(r, 0, 0), ds_grid_get(r, 1, 0), ds_grid_get(r, 2, 0), ds_grid_height(r)]
        pushloc.v r
        call.i ds_grid_height/1
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v r
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a region copied onto itself shifted right by one does not repeat its first cell
; let c = ds_grid_create(4, 1)
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.c
; do ds_grid_set(c, 0, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(c, 1, 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(c, 2, 0, 3)
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set_grid_region(c, c, 0, 0, 2, 0, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c
        pushloc.v c
        call.i ds_grid_set_grid_region/8
        popz.v
; show [ds_grid_get(c, 0, 0), ds_grid_get(c, 1, 0), ds_grid_get(c, 2, 0), ds_grid_get(c, 3, 0)]
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try ds_grid_create(-1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i ds_grid_create/2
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
; the disk mean counts only real cells (2, "x", 4 give 3); the rectangle mean refuses the string
; let dm = ds_grid_create(3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.dm
; do ds_grid_set(dm, 0, 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v dm
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(dm, 1, 0, "x")
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v dm
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(dm, 2, 0, 4)
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v dm
        call.i ds_grid_set/4
        popz.v
; show ds_grid_get_disk_mean(dm, 1, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v dm
        call.i ds_grid_get_disk_mean/4
        call.i show_debug_message/1
        popz.v
; try ds_grid_get_mean(dm, 0, 0, 2, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v dm
        call.i ds_grid_get_mean/5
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
; text forms: a list of version 303 with no items empties the list; version 305 is refused
; let t = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.t
; do ds_list_add(t, 1, "a")
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v t
        call.i ds_list_add/3
        popz.v
; do ds_list_read(t, "2F01000000000000")
        push.s "2F01000000000000"
        conv.s.v
        pushloc.v t
        call.i ds_list_read/2
        popz.v
; show ds_list_size(t)
        pushloc.v t
        call.i ds_list_size/1
        call.i show_debug_message/1
        popz.v
; do ds_list_add(t, 1)
        push.d 1.0
        conv.d.v
        pushloc.v t
        call.i ds_list_add/2
        popz.v
; do ds_list_read(t, "3101000000000000")
        push.s "3101000000000000"
        conv.s.v
        pushloc.v t
        call.i ds_list_read/2
        popz.v
; show ds_list_size(t)
        pushloc.v t
        call.i ds_list_size/1
        call.i show_debug_message/1
        popz.v
; a map-marked item is written as its plain index and reads back unmarked
; let holder = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.holder
; let im = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.im
; do ds_list_add(holder, im)
        pushloc.v im
        pushloc.v holder
        call.i ds_list_add/2
        popz.v
; do ds_list_mark_as_map(holder, 0)
        push.d 0.0
        conv.d.v
        pushloc.v holder
        call.i ds_list_mark_as_map/2
        popz.v
; let text = ds_list_write(holder)
        pushloc.v holder
        call.i ds_list_write/1
        pop.v.v local.text
; let back = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.back
; do ds_list_read(back, text)
        pushloc.v text
        pushloc.v back
        call.i ds_list_read/2
        popz.v
; show [ds_list_size(back), ds_list_find_value(back, 0) == im, ds_list_is_map(back, 0), ds_list_is_map(holder, 0)]
        push.d 0.0
        conv.d.v
        pushloc.v holder
        call.i ds_list_is_map/2
        push.d 0.0
        conv.d.v
        pushloc.v back
        call.i ds_list_is_map/2
        push.d 0.0
        conv.d.v
        pushloc.v back
        call.i ds_list_find_value/2
        pushloc.v im
        set.v.v eq
        conv.b.v
        pushloc.v back
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; legacy map texts: "abc" -> 1; two entries with the same real key 1
; let lm = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.lm
; do ds_map_read(lm, "1:616263:3FF0000000000000")
        push.s "1:616263:3FF0000000000000"
        conv.s.v
        pushloc.v lm
        call.i ds_map_read/2
        popz.v
; show [ds_map_size(lm), ds_map_find_value(lm, "abc")]
        push.s "abc"
        conv.s.v
        pushloc.v lm
        call.i ds_map_find_value/2
        pushloc.v lm
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do ds_map_read(lm, "0:3FF0000000000000:3FF0000000000000,0:3FF0000000000000:4000000000000000")
        push.s "0:3FF0000000000000:3FF0000000000000,0:3FF0000000000000:4000000000000000"
        conv.s.v
        pushloc.v lm
        call.i ds_map_read/2
        popz.v
; show [ds_map_size(lm), ds_map_find_value(lm, 1), ds_map_exists(lm, "abc")]
        push.s "abc"
        conv.s.v
        pushloc.v lm
        call.i ds_map_exists/2
        push.d 1.0
        conv.d.v
        pushloc.v lm
        call.i ds_map_find_value/2
        pushloc.v lm
        call.i ds_map_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; the current forms of a list holding the real 1 and of the map "abc" -> 2
; let one = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.one
; do ds_list_add(one, 1)
        push.d 1.0
        conv.d.v
        pushloc.v one
        call.i ds_list_add/2
        popz.v
; do ds_map_clear(lm)
        pushloc.v lm
        call.i ds_map_clear/1
        popz.v
; do ds_map_set(lm, "abc", 2)
        push.d 2.0
        conv.d.v
        push.s "abc"
        conv.s.v
        pushloc.v lm
        call.i ds_map_set/3
        popz.v
; show ds_list_write(one)
        pushloc.v one
        call.i ds_list_write/1
        call.i show_debug_message/1
        popz.v
; show ds_map_write(lm)
        pushloc.v lm
        call.i ds_map_write/1
        call.i show_debug_message/1
        popz.v
; a grid and a queue written and read back keep their cells, head and tail
; let gw = ds_grid_create(2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.gw
; do ds_grid_set(gw, 1, 2, "far")
        push.s "far"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gw
        call.i ds_grid_set/4
        popz.v
; do ds_grid_set(gw, 0, 1, 5)
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gw
        call.i ds_grid_set/4
        popz.v
; let gr = ds_grid_create(1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.gr
; do ds_grid_read(gr, ds_grid_write(gw))
        pushloc.v gw
        call.i ds_grid_write/1
        pushloc.v gr
        call.i ds_grid_read/2
        popz.v
; show [ds_grid_width(gr), ds_grid_height(gr), ds_grid_get(gr, 1, 2), ds_grid_get(gr, 0, 1), ds_grid_get(gr, 1, 1)]
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gr
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v gr
        call.i ds_grid_get/3
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gr
        call.i ds_grid_get/3
        pushloc.v gr
        call.i ds_grid_height/1
        pushloc.v gr
        call.i ds_grid_width/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let qw = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.qw
; do ds_queue_enqueue(qw, "p", "q", "r")
        push.s "r"
        conv.s.v
        push.s "q"
        conv.s.v
        push.s "p"
        conv.s.v
        pushloc.v qw
        call.i ds_queue_enqueue/4
        popz.v
; do ds_queue_dequeue(qw)
        pushloc.v qw
        call.i ds_queue_dequeue/1
        popz.v
; let qr = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v local.qr
; do ds_queue_read(qr, ds_queue_write(qw))
        pushloc.v qw
        call.i ds_queue_write/1
        pushloc.v qr
        call.i ds_queue_read/2
        popz.v
; let qh = ds_queue_dequeue(qr)
        pushloc.v qr
        call.i ds_queue_dequeue/1
        pop.v.v local.qh
; show [qh, ds_queue_size(qr), ds_queue_tail(qr)]
        pushloc.v qr
        call.i ds_queue_tail/1
        pushloc.v qr
        call.i ds_queue_size/1
        pushloc.v qh
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
