; Generated from move_edges.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}], "paths": [{"name": "pth_line", "closed": false, "points": [[0, 0], [10, 0]]}]}, "objects": [{"name": "obj_wall", "sprite": "spr_box", "solid": true}, {"name": "obj_crate", "sprite": "spr_box"}], "golden": {"sprite": "spr_box"}}
; obj_golden, obj_wall (solid) and obj_crate draw spr_box (16x16, origin 0,0); pth_line runs (0,0) to (10,0)
; components set speed and direction; speed and direction set the components
; let self.hspeed = 3
        push.d 3.0
        conv.d.v
        pop.v.v self.hspeed
; let self.vspeed = -4
        push.d -4.0
        conv.d.v
        pop.v.v self.vspeed
; show [self.speed, self.direction > 53.13, self.direction < 53.131]
        push.v self.direction
        push.d 53.131
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.direction
        push.d 53.13
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.speed
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let self.speed = 10
        push.d 10.0
        conv.d.v
        pop.v.v self.speed
; show [self.hspeed > 5.999, self.hspeed < 6.001, self.vspeed > -8.001, self.vspeed < -7.999]
        push.v self.vspeed
        push.d -7.999
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.vspeed
        push.d -8.001
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.hspeed
        push.d 6.001
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.hspeed
        push.d 5.999
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let self.direction = 180
        push.d 180.0
        conv.d.v
        pop.v.v self.direction
; show [self.hspeed, self.vspeed > -0.0001, self.vspeed < 0.0001, self.speed]
        push.v self.speed
        push.v self.vspeed
        push.d 0.0001
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.vspeed
        push.d -0.0001
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.hspeed
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a negative speed runs backwards along the direction; writing a component with its own value changes
; nothing, so speed and direction stay
; let self.speed = -2
        push.d -2.0
        conv.d.v
        pop.v.v self.speed
; show [self.speed, self.direction, self.hspeed, self.vspeed]
        push.v self.vspeed
        push.v self.hspeed
        push.v self.direction
        push.v self.speed
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let self.hspeed = self.hspeed
        push.v self.hspeed
        pop.v.v self.hspeed
; show [self.speed, self.direction]
        push.v self.direction
        push.v self.speed
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; towards the instance's own position: no offset, so the direction stays and the speed runs along it
; do motion_set(90, 0)
        push.d 0.0
        conv.d.v
        push.d 90.0
        conv.d.v
        call.i motion_set/2
        popz.v
; do move_towards_point(self.x, self.y, 5)
        push.d 5.0
        conv.d.v
        push.v self.y
        push.v self.x
        call.i move_towards_point/3
        popz.v
; show [self.speed, self.direction, self.hspeed, self.vspeed < -4.999]
        push.v self.vspeed
        push.d -4.999
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.hspeed
        push.v self.direction
        push.v self.speed
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do motion_set(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i motion_set/2
        popz.v
; move_towards_point: the offset to the point, then the speed along it
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.y
; do move_towards_point(30, 40, 5)
        push.d 5.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i move_towards_point/3
        popz.v
; show [self.hspeed > 2.999, self.hspeed < 3.001, self.vspeed > 3.999, self.vspeed < 4.001, self.speed]
        push.v self.speed
        push.v self.vspeed
        push.d 4.001
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.vspeed
        push.d 3.999
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.hspeed
        push.d 3.001
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.hspeed
        push.d 2.999
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do motion_set(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i motion_set/2
        popz.v
; move_contact: a wall at x 40; the box (16 wide) stops touching it at x 24; a limit of 5 moves 5
; let wall = instance_create_depth(40, 0, 0, asset_get_index("obj_wall"))
        push.s "obj_wall"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.wall
; do move_contact_solid(0, 5)
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_contact_solid/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; do move_contact_solid(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_contact_solid/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; a non-solid crate at x 0 row 32 stops contact_all only
; let crate = instance_create_depth(0, 32, 0, asset_get_index("obj_crate"))
        push.s "obj_crate"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.crate
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.y
; do move_contact_solid(270, 100)
        push.d 100.0
        conv.d.v
        push.d 270.0
        conv.d.v
        call.i move_contact_solid/2
        popz.v
; show self.y
        push.v self.y
        call.i show_debug_message/1
        popz.v
; let self.y = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.y
; do move_contact_all(270, 100)
        push.d 100.0
        conv.d.v
        push.d 270.0
        conv.d.v
        call.i move_contact_all/2
        popz.v
; show self.y
        push.v self.y
        call.i show_debug_message/1
        popz.v
; already in contact: nothing
; let self.y = 20
        push.d 20.0
        conv.d.v
        pop.v.v self.y
; do move_contact_all(270, 100)
        push.d 100.0
        conv.d.v
        push.d 270.0
        conv.d.v
        call.i move_contact_all/2
        popz.v
; show self.y
        push.v self.y
        call.i show_debug_message/1
        popz.v
; move_outside: from x 30 inside the wall, left until free (x 24); a limit of 3 leaves it at 27
; let self.y = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.y
; let self.x = 30
        push.d 30.0
        conv.d.v
        pop.v.v self.x
; do move_outside_solid(180, 3)
        push.d 3.0
        conv.d.v
        push.d 180.0
        conv.d.v
        call.i move_outside_solid/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; do move_outside_solid(180, 100)
        push.d 100.0
        conv.d.v
        push.d 180.0
        conv.d.v
        call.i move_outside_solid/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; already outside: nothing
; do move_outside_all(0, 100)
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_outside_all/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; plain bounce: blocked ahead on x reverses hspeed only; crates do not count for the solid form
; let self.hspeed = 4
        push.d 4.0
        conv.d.v
        pop.v.v self.hspeed
; let self.vspeed = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.vspeed
; do move_bounce_solid(False)
        push.b false
        conv.b.v
        call.i move_bounce_solid/1
        popz.v
; show [self.hspeed, self.vspeed]
        push.v self.vspeed
        push.v self.hspeed
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.y
; let self.hspeed = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.hspeed
; let self.vspeed = 12
        push.d 12.0
        conv.d.v
        pop.v.v self.vspeed
; do move_bounce_solid(False)
        push.b false
        conv.b.v
        call.i move_bounce_solid/1
        popz.v
; show [self.hspeed, self.vspeed]
        push.v self.vspeed
        push.v self.hspeed
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do move_bounce_all(False)
        push.b false
        conv.b.v
        call.i move_bounce_all/1
        popz.v
; show [self.hspeed, self.vspeed]
        push.v self.vspeed
        push.v self.hspeed
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; advanced bounce with every probe blocked (a wall over the instance): the direction turns round
; base 20 by 180
; let self.y = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.y
; let self.x = 40
        push.d 40.0
        conv.d.v
        pop.v.v self.x
; do motion_set(24, 2)
        push.d 2.0
        conv.d.v
        push.d 24.0
        conv.d.v
        call.i motion_set/2
        popz.v
; do move_bounce_solid(True)
        push.b true
        conv.b.v
        call.i move_bounce_solid/1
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
; do instance_destroy(crate)
        pushloc.v crate
        call.i instance_destroy/1
        popz.v
; do instance_destroy(wall)
        pushloc.v wall
        call.i instance_destroy/1
        popz.v
; paths made by path_add are closed until told otherwise
; let q = path_add()
        call.i path_add/0
        pop.v.v local.q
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
; do path_add_point(q, 10, 0, 50)
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; show [path_get_closed(q), path_get_length(q), path_get_x(q, 0.5)]
        push.d 0.5
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        pushloc.v q
        call.i path_get_length/1
        pushloc.v q
        call.i path_get_closed/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do path_set_closed(q, False)
        push.b false
        conv.b.v
        pushloc.v q
        call.i path_set_closed/2
        popz.v
; positions are clamped to the ends; the speed runs between the point speeds
; show [path_get_x(q, 0), path_get_x(q, 1), path_get_x(q, -0.5), path_get_x(q, 1.5), path_get_y(q, 2), path_get_speed(q, 0.5), path_get_speed(q, 7)]
        push.d 7.0
        conv.d.v
        pushloc.v q
        call.i path_get_speed/2
        push.d 0.5
        conv.d.v
        pushloc.v q
        call.i path_get_speed/2
        push.d 2.0
        conv.d.v
        pushloc.v q
        call.i path_get_y/2
        push.d 1.5
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        push.d -0.5
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; a closed straight square: the perimeter
; do path_clear_points(q)
        pushloc.v q
        call.i path_clear_points/1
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
; do path_add_point(q, 0, 10, 100)
        push.d 100.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; do path_set_closed(q, True)
        push.b true
        conv.b.v
        pushloc.v q
        call.i path_set_closed/2
        popz.v
; show [path_get_length(q), path_get_x(q, 0.25), path_get_y(q, 0.5), path_get_x(q, 0.75), path_get_x(q, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        push.d 0.75
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        push.d 0.5
        conv.d.v
        pushloc.v q
        call.i path_get_y/2
        push.d 0.25
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        pushloc.v q
        call.i path_get_length/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; smooth: open with two points is the straight line; with three it cuts the corner (shorter than 20)
; let s = path_add()
        call.i path_add/0
        pop.v.v local.s
; do path_set_closed(s, False)
        push.b false
        conv.b.v
        pushloc.v s
        call.i path_set_closed/2
        popz.v
; do path_set_kind(s, 1)
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i path_set_kind/2
        popz.v
; do path_add_point(s, 0, 0, 100)
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i path_add_point/4
        popz.v
; do path_add_point(s, 10, 0, 100)
        push.d 100.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v s
        call.i path_add_point/4
        popz.v
; show [path_get_kind(s), path_get_length(s), path_get_x(s, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i path_get_x/2
        pushloc.v s
        call.i path_get_length/1
        pushloc.v s
        call.i path_get_kind/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do path_add_point(s, 10, 10, 100)
        push.d 100.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v s
        call.i path_add_point/4
        popz.v
; show [path_get_length(s) > 14, path_get_length(s) < 20, path_get_x(s, 0), path_get_x(s, 1), path_get_y(s, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i path_get_y/2
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i path_get_x/2
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i path_get_x/2
        pushloc.v s
        call.i path_get_length/1
        push.d 20.0
        conv.d.v
        set.v.v lt
        conv.b.v
        pushloc.v s
        call.i path_get_length/1
        push.d 14.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; precision 0: an open smooth path keeps its end points only; a closed one has nothing
; do path_set_precision(s, 0)
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i path_set_precision/2
        popz.v
; show [path_get_length(s) > 14.142, path_get_length(s) < 14.143]
        pushloc.v s
        call.i path_get_length/1
        push.d 14.143
        conv.d.v
        set.v.v lt
        conv.b.v
        pushloc.v s
        call.i path_get_length/1
        push.d 14.142
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_set_closed(s, True)
        push.b true
        conv.b.v
        pushloc.v s
        call.i path_set_closed/2
        popz.v
; show [path_get_length(s), path_get_x(s, 0.5)]
        push.d 0.5
        conv.d.v
        pushloc.v s
        call.i path_get_x/2
        pushloc.v s
        call.i path_get_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_set_kind(s, 7)
        push.d 7.0
        conv.d.v
        pushloc.v s
        call.i path_set_kind/2
        popz.v
; show path_get_kind(s)
        pushloc.v s
        call.i path_get_kind/1
        call.i show_debug_message/1
        popz.v
; all points equal: length 0, every position the first point
; do path_clear_points(q)
        pushloc.v q
        call.i path_clear_points/1
        popz.v
; do path_add_point(q, 3, 4, 100)
        push.d 100.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; do path_add_point(q, 3, 4, 100)
        push.d 100.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v q
        call.i path_add_point/4
        popz.v
; show [path_get_length(q), path_get_x(q, 0.7), path_get_y(q, 0.7)]
        push.d 0.7
        conv.d.v
        pushloc.v q
        call.i path_get_y/2
        push.d 0.7
        conv.d.v
        pushloc.v q
        call.i path_get_x/2
        pushloc.v q
        call.i path_get_length/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; path_start on a path of length 0 does not start it; a negative speed starts at the end
; let self.x = 50
        push.d 50.0
        conv.d.v
        pop.v.v self.x
; do path_start(q, 4, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v q
        call.i path_start/4
        popz.v
; show [self.path_index, self.x]
        push.v self.x
        push.v self.path_index
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_start(asset_get_index("pth_line"), -4, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d -4.0
        conv.d.v
        push.s "pth_line"
        conv.s.v
        call.i asset_get_index/1
        call.i path_start/4
        popz.v
; show [self.path_index == asset_get_index("pth_line"), self.path_position, self.x]
        push.v self.x
        push.v self.path_position
        push.v self.path_index
        push.s "pth_line"
        conv.s.v
        call.i asset_get_index/1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do path_end()
        call.i path_end/0
        popz.v
; show self.path_index
        push.v self.path_index
        call.i show_debug_message/1
        popz.v
; one walker for each end action on pth_line at speed 4: 0.4 of the path a frame
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 48
        push.d 48.0
        conv.d.v
        pop.v.v self.y
; for k 4
        push.d 0.0
        conv.d.v
        pop.v.v local.k
for_top_0:
        pushloc.v k
        push.d 4.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; let glob_act = k
        pushloc.v k
        pop.v.v global.act
; do instance_create_depth(0, 16 + k * 8, 0, asset_get_index("obj_walker"))
        push.s "obj_walker"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        pushloc.v k
        push.d 8.0
        conv.d.v
        mul.v.v
        add.v.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
        pushloc.v k
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.k
        b for_top_0
for_end_0:
; friction comes before gravity in the frame: the speed of 1 is stopped by friction 2, then gravity
; 0.5 pulls down, so the instance falls 0.5 a frame; the other order would leave it in place
; let f = instance_create_depth(40, 0, 0, asset_get_index("obj_faller"))
        push.s "obj_faller"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.f
; set f.friction = 2
        push.d 2.0
        conv.d.v
        pushloc.v f
        pushi.e -9
        pop.v.v stack.friction
; set f.gravity_direction = 270
        push.d 270.0
        conv.d.v
        pushloc.v f
        pushi.e -9
        pop.v.v stack.gravity_direction
; set f.gravity = 0.5
        push.d 0.5
        conv.d.v
        pushloc.v f
        pushi.e -9
        pop.v.v stack.gravity
; set f.speed = 1
        push.d 1.0
        conv.d.v
        pushloc.v f
        pushi.e -9
        pop.v.v stack.speed
; friction brings a negative speed up towards 0 and stops there: -3, -2, -1, 0
; let sl = instance_create_depth(40, 56, 0, asset_get_index("obj_slider"))
        push.s "obj_slider"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.sl
; set sl.friction = 1
        push.d 1.0
        conv.d.v
        pushloc.v sl
        pushi.e -9
        pop.v.v stack.friction
; set sl.speed = -3
        push.d -3.0
        conv.d.v
        pushloc.v sl
        pushi.e -9
        pop.v.v stack.speed
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
