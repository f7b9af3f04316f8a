; Generated from planning_routes.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "objects": [{"name": "obj_crate", "sprite": "spr_box"}], "golden": {"sprite": "spr_box"}}
; obj_golden and obj_crate (not solid) draw spr_box (16x16, origin 0,0); the room is 64 by 64
; let p = path_add()
        call.i path_add/0
        pop.v.v local.p
; let g = mp_grid_create(0, 0, 4, 4, 16, 16)
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_grid_create/6
        pop.v.v local.g
; diagonals across an empty grid: start point, two cell centres on the diagonal, goal point
; show mp_grid_path(g, p, 8, 8, 56, 56, True)
        push.b true
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        call.i show_debug_message/1
        popz.v
; show [path_get_number(p), path_get_closed(p), path_get_kind(p), path_get_point_x(p, 1), path_get_point_y(p, 1), path_get_point_x(p, 2), path_get_point_y(p, 2), path_get_point_x(p, 3)]
        push.d 3.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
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
        call.i path_get_point_y/2
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_kind/1
        pushloc.v p
        call.i path_get_closed/1
        pushloc.v p
        call.i path_get_number/1
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; without diagonals: the route has 7 points, and the tie at each cell goes left first on the way back
; let r0 = mp_grid_path(g, p, 8, 8, 56, 56, False)
        push.b false
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v local.r0
; show [r0, path_get_number(p)]
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [path_get_point_x(p, 1), path_get_point_y(p, 1), path_get_point_x(p, 5), path_get_point_y(p, 5)]
        push.d 5.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 5.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; no corner cutting: with cell (1, 0) blocked the diagonal step from (0, 0) to (1, 1) goes down first
; do mp_grid_add_cell(g, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_cell/3
        popz.v
; let r0 = mp_grid_path(g, p, 8, 8, 24, 24, True)
        push.b true
        conv.b.v
        push.d 24.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v local.r0
; show [r0, path_get_number(p), path_get_point_x(p, 1), path_get_point_y(p, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; start and goal in one cell: the start point, then the goal point
; let r0 = mp_grid_path(g, p, 2, 3, 10, 12, True)
        push.b true
        conv.b.v
        push.d 12.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v local.r0
; show [r0, path_get_number(p), path_get_point_x(p, 0), path_get_point_y(p, 0), path_get_point_x(p, 1), path_get_point_y(p, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a blocked goal, a goal outside the grid and a walled-off goal fail and leave the path as it was
; let r0 = mp_grid_path(g, p, 8, 8, 24, 8, True)
        push.b true
        conv.b.v
        push.d 8.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v local.r0
; let r1 = mp_grid_path(g, p, 8, 8, 70, 8, True)
        push.b true
        conv.b.v
        push.d 8.0
        conv.d.v
        push.d 70.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v local.r1
; show [r0, r1, path_get_number(p)]
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r1
        pushloc.v r0
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do mp_grid_add_cell(g, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_cell/3
        popz.v
; let r0 = mp_grid_path(g, p, 8, 8, 56, 56, True)
        push.b true
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v p
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v local.r0
; show [r0, path_get_number(p)]
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the search leaves only free and blocked marks behind
; show [mp_grid_get_cell(g, 0, 0), mp_grid_get_cell(g, 2, 2), mp_grid_get_cell(g, 1, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a rectangle reaching 5 pixels left of the grid still blocks column 0; clear_all frees every cell
; do mp_grid_clear_all(g)
        pushloc.v g
        call.i mp_grid_clear_all/1
        popz.v
; do mp_grid_add_rectangle(g, -5, 40, 3, 44)
        push.d 44.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d -5.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_rectangle/5
        popz.v
; show [mp_grid_get_cell(g, 0, 2), mp_grid_get_cell(g, 1, 2), mp_grid_get_cell(g, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try mp_grid_path(g, 99, 8, 8, 56, 56, True)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 99.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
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
; linear path into a crate at x 40: the points up to the crate (8 .. 24 in steps of 4), and the instance put back
; let crate = instance_create_depth(40, 0, 0, asset_get_index("obj_crate"))
        push.s "obj_crate"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.crate
; let self.x = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.x
; let self.y = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.y
; let self.direction = 45
        push.d 45.0
        conv.d.v
        pop.v.v self.direction
; let r0 = mp_linear_path(p, 60, 0, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        pushloc.v p
        call.i mp_linear_path/5
        pop.v.v local.r0
; show [r0, path_get_number(p), path_get_point_x(p, 4), self.x, self.direction]
        push.v self.direction
        push.v self.x
        push.d 4.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; the solid-only form passes the crate and reaches the goal
; let r0 = mp_linear_path(p, 60, 0, 4, False)
        push.b false
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        pushloc.v p
        call.i mp_linear_path/5
        pop.v.v local.r0
; show [r0, path_get_number(p), path_get_point_x(p, 13), self.x]
        push.v self.x
        push.d 13.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let r0 = mp_linear_path_object(p, 60, 0, 4, crate)
        pushloc.v crate
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        pushloc.v p
        call.i mp_linear_path_object/5
        pop.v.v local.r0
; show [r0, path_get_number(p)]
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let r0 = mp_linear_path(p, 60, 0, 0, False)
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        pushloc.v p
        call.i mp_linear_path/5
        pop.v.v local.r0
; let r1 = mp_linear_path(p, 60, 0, -1, False)
        push.b false
        conv.b.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        pushloc.v p
        call.i mp_linear_path/5
        pop.v.v local.r1
; show [r0, r1]
        pushloc.v r1
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a goal 3 away and blocked is still reached in one step: 1, without moving
; let self.x = 24
        push.d 24.0
        conv.d.v
        pop.v.v self.x
; let r0 = mp_linear_step_object(27, 0, 4, asset_get_index("obj_crate"))
        push.s "obj_crate"
        conv.s.v
        call.i asset_get_index/1
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 27.0
        conv.d.v
        call.i mp_linear_step_object/4
        pop.v.v local.r0
; show [r0, self.x]
        push.v self.x
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(crate)
        pushloc.v crate
        call.i instance_destroy/1
        popz.v
; potential path across open ground: the start, 7 steps of 4 and the goal; the instance put back
; let self.x = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.x
; let self.y = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.y
; let self.direction = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.direction
; let r0 = mp_potential_path(p, 40, 8, 4, 2, True)
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v p
        call.i mp_potential_path/6
        pop.v.v local.r0
; show [r0, path_get_number(p), path_get_point_x(p, 0), path_get_point_x(p, 7), path_get_point_x(p, 8), self.x, self.y]
        push.v self.y
        push.v self.x
        push.d 8.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        push.d 7.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; let r0 = mp_potential_path(p, 40, 8, 4, 0.5, True)
        push.b true
        conv.b.v
        push.d 0.5
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v p
        call.i mp_potential_path/6
        pop.v.v local.r0
; let r1 = mp_potential_path(p, 40, 8, 0, 2, True)
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v p
        call.i mp_potential_path/6
        pop.v.v local.r1
; show [r0, r1]
        pushloc.v r1
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try mp_potential_path(99, 40, 8, 4, 2, True)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i mp_potential_path/6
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
; settings of 0 are raised to 1: a goal straight up from an instance heading 0 is turned towards by
; one degree (rotation step 1, at most 1 from the heading) and stepped along
; do mp_potential_settings(0, 0, 0, False)
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_potential_settings/4
        popz.v
; let self.x = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.x
; let self.y = 40
        push.d 40.0
        conv.d.v
        pop.v.v self.y
; let r0 = mp_potential_step(8, 0, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i mp_potential_step/4
        pop.v.v local.r0
; show [r0, self.direction, self.x > 11.99, self.x < 12, self.y < 40, self.y > 39.9]
        push.v self.y
        push.d 39.9
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.y
        push.d 40.0
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.x
        push.d 12.0
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.x
        push.d 11.99
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.direction
        pushloc.v r0
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; with the defaults again a step from heading 0 towards the goal turns 30 degrees
; do mp_potential_settings(30, 10, 3, True)
        push.b true
        conv.b.v
        push.d 3.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i mp_potential_settings/4
        popz.v
; let self.direction = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.direction
; let self.x = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.x
; let self.y = 40
        push.d 40.0
        conv.d.v
        pop.v.v self.y
; let r0 = mp_potential_step(8, 0, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i mp_potential_step/4
        pop.v.v local.r0
; show [r0, self.direction]
        push.v self.direction
        pushloc.v r0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a column of crates at x 24 across the room: heading 0, every direction within 30 degrees is blocked
; ahead, so the step turns on the spot by 30; with turning on the spot off it stays as it is
; for k 4
        push.d 0.0
        conv.d.v
        pop.v.v local.k
for_top_2:
        pushloc.v k
        push.d 4.0
        conv.d.v
        set.v.v lt
        bf for_end_2
; do instance_create_depth(24, k * 16, 0, asset_get_index("obj_crate"))
        push.s "obj_crate"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        pushloc.v k
        push.d 16.0
        conv.d.v
        mul.v.v
        push.d 24.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
        pushloc.v k
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.k
        b for_top_2
for_end_2:
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 24
        push.d 24.0
        conv.d.v
        pop.v.v self.y
; let self.direction = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.direction
; let r0 = mp_potential_step_object(56, 24, 4, asset_get_index("obj_crate"))
        push.s "obj_crate"
        conv.s.v
        call.i asset_get_index/1
        push.d 4.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 56.0
        conv.d.v
        call.i mp_potential_step_object/4
        pop.v.v local.r0
; show [r0, self.x, self.y, self.direction]
        push.v self.direction
        push.v self.y
        push.v self.x
        pushloc.v r0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do mp_potential_settings(30, 10, 3, False)
        push.b false
        conv.b.v
        push.d 3.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i mp_potential_settings/4
        popz.v
; let self.direction = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.direction
; let r0 = mp_potential_step_object(56, 24, 4, asset_get_index("obj_crate"))
        push.s "obj_crate"
        conv.s.v
        call.i asset_get_index/1
        push.d 4.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 56.0
        conv.d.v
        call.i mp_potential_step_object/4
        pop.v.v local.r0
; show [r0, self.x, self.y, self.direction]
        push.v self.direction
        push.v self.y
        push.v self.x
        pushloc.v r0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a goal within one step is moved to at once, facing it; a path to it is the start and the goal
; let r0 = mp_potential_step(0, 26, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 26.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_potential_step/4
        pop.v.v local.r0
; show [r0, self.x, self.y, self.direction]
        push.v self.direction
        push.v self.y
        push.v self.x
        pushloc.v r0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let r0 = mp_potential_path(p, 0, 24, 4, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i mp_potential_path/6
        pop.v.v local.r0
; show [r0, path_get_number(p), path_get_point_y(p, 0), path_get_point_y(p, 1), self.y]
        push.v self.y
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        pushloc.v p
        call.i path_get_number/1
        pushloc.v r0
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
