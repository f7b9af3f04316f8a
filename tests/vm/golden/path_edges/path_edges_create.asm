; Generated from path_edges.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}], "paths": [{"name": "pth_line", "closed": false, "points": [[0, 0], [10, 0]]}]}, "objects": [{"name": "obj_wall", "sprite": "spr_box", "solid": true}], "golden": {"sprite": "spr_box"}}
; obj_golden and obj_wall (solid) draw spr_box (16x16, origin 0,0); pth_line runs (0,0) to (10,0)
; a path without points answers the point (0, 0) at speed 100 everywhere
; let q = path_add()
        call.i path_add/0
        pop.v.v local.q
; show [path_get_x(q, 0.5), path_get_y(q, 0.5), path_get_speed(q, 0.5), path_get_length(q), path_get_number(q)]
        pushloc.v q
        call.i path_get_number/1
        pushloc.v q
        call.i path_get_length/1
        push.d 0.5
        conv.d.v
        pushloc.v q
        call.i path_get_speed/2
        push.d 0.5
        conv.d.v
        pushloc.v q
        call.i path_get_y/2
        push.d 0.5
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a deleted path inside the table is no error: each query answers its missing value
; let d = path_add()
        call.i path_add/0
        pop.v.v local.d
; do path_delete(d)
        pushloc.v d
        call.i path_delete/1
        popz.v
; show [path_get_length(d), path_get_kind(d), path_get_closed(d), path_get_precision(d), path_get_number(d), path_get_point_x(d, 0), path_get_x(d, 0.5), path_get_speed(d, 0.5)]
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i path_get_speed/2
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i path_get_x/2
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i path_get_point_x/2
        pushloc.v d
        call.i path_get_number/1
        pushloc.v d
        call.i path_get_precision/1
        pushloc.v d
        call.i path_get_closed/1
        pushloc.v d
        call.i path_get_kind/1
        pushloc.v d
        call.i path_get_length/1
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; an index beyond the table and a position that is no number are errors
; try path_get_x(99, 0.5)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.5
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i path_get_x/2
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
; try path_start(99, 4, 0, True)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i path_start/4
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
; try path_get_x(q, "a")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a"
        conv.s.v
        pushloc.v q
        call.i path_get_x/2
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
; end action 7 ends the path at its end point (watched in the second step)
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.y
; do path_start(asset_get_index("pth_line"), 20, 7, True)
        push.b true
        conv.b.v
        push.d 7.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.s "pth_line"
        conv.s.v
        call.i asset_get_index/1
        call.i path_start/4
        popz.v
; a negative speed added backwards points forwards
; do motion_add(180, -3)
        push.d -3.0
        conv.d.v
        push.d 180.0
        conv.d.v
        call.i motion_add/2
        popz.v
; show [self.direction, self.speed]
        push.v self.speed
        push.v self.direction
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do motion_set(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i motion_set/2
        popz.v
; let w = instance_create_depth(40, 40, 0, asset_get_index("obj_wall"))
        push.s "obj_wall"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.w
; a negative limit means 1000 steps; a limit of 2.6 is rounded to 3
; let self.y = 40
        push.d 40.0
        conv.d.v
        pop.v.v self.y
; do move_contact_solid(0, -5)
        push.d -5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_contact_solid/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; do move_contact_solid(0, 2.6)
        push.d 2.6
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_contact_solid/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; wrapping with a margin of 5 in a room 64 square
; let self.x = -10
        push.d -10.0
        conv.d.v
        pop.v.v self.x
; let self.y = 70
        push.d 70.0
        conv.d.v
        pop.v.v self.y
; do move_wrap(True, True, 5)
        push.d 5.0
        conv.d.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        call.i move_wrap/3
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; snapping rounds to the nearest multiple; a snap of 0 or less leaves that axis
; let self.x = 13
        push.d 13.0
        conv.d.v
        pop.v.v self.x
; let self.y = 7
        push.d 7.0
        conv.d.v
        pop.v.v self.y
; do move_snap(10, 0)
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i move_snap/2
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do move_snap(-4, 4)
        push.d 4.0
        conv.d.v
        push.d -4.0
        conv.d.v
        call.i move_snap/2
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
