; Generated from paths.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"paths": [{"name": "pth_line", "closed": false, "points": [[0, 0], [10, 0]]}]}}
; path 0 is pth_line, straight and open from (0, 0) to (10, 0)
; let p = asset_get_index("pth_line")
        push.s "pth_line"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.p
; show [path_exists(p), path_get_name(p), path_get_length(p), path_get_kind(p), path_get_closed(p), path_get_precision(p), path_get_number(p)]
        pushloc.v p
        call.i path_get_number/1
        pushloc.v p
        call.i path_get_precision/1
        pushloc.v p
        call.i path_get_closed/1
        pushloc.v p
        call.i path_get_kind/1
        pushloc.v p
        call.i path_get_length/1
        pushloc.v p
        call.i path_get_name/1
        pushloc.v p
        call.i path_exists/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; a point number past the end reads the default point (0, 0) with speed 1
; show [path_get_point_x(p, 1), path_get_point_x(p, 2), path_get_point_y(p, 2), path_get_point_speed(p, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_speed/2
        push.d 2.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 2.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [path_get_x(p, 0.5), path_get_y(p, 0.5), path_get_speed(p, 0.5)]
        push.d 0.5
        conv.d.v
        pushloc.v p
        call.i path_get_speed/2
        push.d 0.5
        conv.d.v
        pushloc.v p
        call.i path_get_y/2
        push.d 0.5
        conv.d.v
        pushloc.v p
        call.i path_get_x/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; beyond the table: lenient queries answer quietly, strict ones report the reference
; show [path_exists(99), path_get_name(99), path_exists(-1)]
        push.d -1.0
        conv.d.v
        call.i path_exists/1
        push.d 99.0
        conv.d.v
        call.i path_get_name/1
        push.d 99.0
        conv.d.v
        call.i path_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try path_get_length(99)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i path_get_length/1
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
; closing a straight path of two points doubles its length
; do path_set_closed(p, True)
        push.b true
        conv.b.v
        pushloc.v p
        call.i path_set_closed/2
        popz.v
; show path_get_length(p)
        pushloc.v p
        call.i path_get_length/1
        call.i show_debug_message/1
        popz.v
; do path_set_closed(p, False)
        push.b false
        conv.b.v
        pushloc.v p
        call.i path_set_closed/2
        popz.v
; kind 2 is straight; precision is clamped to 0..8
; do path_set_kind(p, 2)
        push.d 2.0
        conv.d.v
        pushloc.v p
        call.i path_set_kind/2
        popz.v
; do path_set_precision(p, 12)
        push.d 12.0
        conv.d.v
        pushloc.v p
        call.i path_set_precision/2
        popz.v
; show [path_get_kind(p), path_get_precision(p)]
        pushloc.v p
        call.i path_get_precision/1
        pushloc.v p
        call.i path_get_kind/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_set_precision(p, -3)
        push.d -3.0
        conv.d.v
        pushloc.v p
        call.i path_set_precision/2
        popz.v
; show path_get_precision(p)
        pushloc.v p
        call.i path_get_precision/1
        call.i show_debug_message/1
        popz.v
; a new path is a reference; its duplicate answers a plain index
; let q = path_add()
        call.i path_add/0
        pop.v.v local.q
; show [q, path_get_name(q), path_get_number(q), path_get_closed(q), path_get_precision(q)]
        pushloc.v q
        call.i path_get_precision/1
        pushloc.v q
        call.i path_get_closed/1
        pushloc.v q
        call.i path_get_number/1
        pushloc.v q
        call.i path_get_name/1
        pushloc.v q
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do path_set_closed(q, False)
        push.b false
        conv.b.v
        pushloc.v q
        call.i path_set_closed/2
        popz.v
; do path_add_point(q, 0, 0, 100)
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; do path_add_point(q, 10, 0, 100)
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; rotating by 90 about the centre (5, 0)
; do path_rotate(q, 90)
        push.d 90.0
        conv.d.v
        pushloc.v q
        call.i path_rotate/2
        popz.v
; show [path_get_point_x(q, 0), path_get_point_y(q, 0), path_get_point_x(q, 1), path_get_point_y(q, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; mirror over the centre of points spanning x 0..10: x 2 becomes 8
; do path_clear_points(q)
        pushloc.v q
        call.i path_clear_points/1
        popz.v
; show [path_get_number(q), path_get_length(q)]
        pushloc.v q
        call.i path_get_length/1
        pushloc.v q
        call.i path_get_number/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_add_point(q, 0, 0, 100)
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; do path_add_point(q, 2, 5, 100)
        push.d 100.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; do path_add_point(q, 10, 10, 100)
        push.d 100.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; do path_mirror(q)
        pushloc.v q
        call.i path_mirror/1
        popz.v
; show [path_get_point_x(q, 0), path_get_point_x(q, 1), path_get_point_x(q, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do path_flip(q)
        pushloc.v q
        call.i path_flip/1
        popz.v
; show [path_get_point_y(q, 0), path_get_point_y(q, 1), path_get_point_y(q, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; insert at the count appends; one past the count does nothing
; do path_insert_point(q, 3, 20, 20, 50)
        push.d 50.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v q
        call.i path_insert_point/5
        popz.v
; do path_insert_point(q, 5, 30, 30, 50)
        push.d 50.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v q
        call.i path_insert_point/5
        popz.v
; show [path_get_number(q), path_get_point_x(q, 3), path_get_point_speed(q, 3)]
        push.d 3.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_speed/2
        push.d 3.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        pushloc.v q
        call.i path_get_number/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do path_change_point(q, 0, 1, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_change_point/5
        popz.v
; do path_change_point(q, 9, 1, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v q
        call.i path_change_point/5
        popz.v
; do path_delete_point(q, 1)
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_delete_point/2
        popz.v
; do path_delete_point(q, -1)
        push.d -1.0
        conv.d.v
        pushloc.v q
        call.i path_delete_point/2
        popz.v
; show [path_get_number(q), path_get_point_x(q, 0), path_get_point_y(q, 0), path_get_point_speed(q, 0), path_get_point_x(q, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_speed/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        pushloc.v q
        call.i path_get_number/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do path_reverse(q)
        pushloc.v q
        call.i path_reverse/1
        popz.v
; show [path_get_point_x(q, 0), path_get_point_x(q, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_shift(q, 5, -5)
        push.d -5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v q
        call.i path_shift/3
        popz.v
; do path_rescale(q, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_rescale/3
        popz.v
; show [path_get_point_x(q, 0), path_get_point_y(q, 0), path_get_point_x(q, 2), path_get_point_y(q, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_point_x/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; appending a path to itself doubles its points; to a missing path is an error
; do path_append(q, q)
        pushloc.v q
        pushloc.v q
        call.i path_append/2
        popz.v
; show path_get_number(q)
        pushloc.v q
        call.i path_get_number/1
        call.i show_debug_message/1
        popz.v
; try path_append(98, q)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v q
        push.d 98.0
        conv.d.v
        call.i path_append/2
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
; let d = path_duplicate(p)
        pushloc.v p
        call.i path_duplicate/1
        pop.v.v local.d
; show [d, path_get_number(d), path_get_length(d)]
        pushloc.v d
        call.i path_get_length/1
        pushloc.v d
        call.i path_get_number/1
        pushloc.v d
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try path_duplicate(98)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 98.0
        conv.d.v
        call.i path_duplicate/1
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
; assign copies points and settings; to itself, from a missing path and with an index beyond the
; table are errors (the assignment's own, not the reference error)
; do path_assign(d, q)
        pushloc.v q
        pushloc.v d
        call.i path_assign/2
        popz.v
; show [path_get_number(d), path_get_closed(d)]
        pushloc.v d
        call.i path_get_closed/1
        pushloc.v d
        call.i path_get_number/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try path_assign(d, d)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v d
        pushloc.v d
        call.i path_assign/2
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
; try path_assign(d, 97)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 97.0
        conv.d.v
        pushloc.v d
        call.i path_assign/2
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
; try path_assign(97, d)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v d
        push.d 97.0
        conv.d.v
        call.i path_assign/2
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
; show path_delete(d)
        pushloc.v d
        call.i path_delete/1
        call.i show_debug_message/1
        popz.v
; show path_exists(d)
        pushloc.v d
        call.i path_exists/1
        call.i show_debug_message/1
        popz.v
; try path_delete(d)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v d
        call.i path_delete/1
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
; edits of a deleted path do nothing
; do path_add_point(d, 1, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d
        call.i path_add_point/4
        popz.v
; show path_get_number(d)
        pushloc.v d
        call.i path_get_number/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
