; Generated from planning.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}], "paths": [{"name": "pth_route", "closed": false, "points": [[0, 0], [32, 0]]}]}, "objects": [{"name": "obj_block", "sprite": "spr_box"}], "golden": {"sprite": "spr_box"}}
; obj_golden draws spr_box (16x16, origin 0,0); obj_block too; path 0 runs (0,0) to (32,0)
; let self.x = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.x
; let self.y = 8
        push.d 8.0
        conv.d.v
        pop.v.v self.y
; grid indices: a destroyed grid's index is given to the next grid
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
; let spare = mp_grid_create(0, 0, 2, 2, 16, 16)
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_grid_create/6
        pop.v.v local.spare
; do mp_grid_destroy(g)
        pushloc.v g
        call.i mp_grid_destroy/1
        popz.v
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
; show [g, spare]
        pushloc.v spare
        pushloc.v g
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; cells: one added, a rectangle over row 2 columns 0-2, an instance's box at (48, 0); outside and bad ids answer -1
; do mp_grid_add_cell(g, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_cell/3
        popz.v
; do mp_grid_add_rectangle(g, 0, 32, 47, 47)
        push.d 47.0
        conv.d.v
        push.d 47.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_rectangle/5
        popz.v
; do instance_create_depth(48, 0, 0, asset_get_index("obj_block"))
        push.s "obj_block"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 48.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do mp_grid_add_instances(g, asset_get_index("obj_block"), False)
        push.b false
        conv.b.v
        push.s "obj_block"
        conv.s.v
        call.i asset_get_index/1
        pushloc.v g
        call.i mp_grid_add_instances/3
        popz.v
; show [mp_grid_get_cell(g, 1, 0), mp_grid_get_cell(g, 0, 0), mp_grid_get_cell(g, 0, 2), mp_grid_get_cell(g, 2, 2), mp_grid_get_cell(g, 3, 2), mp_grid_get_cell(g, 3, 0)]
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [mp_grid_get_cell(g, 4, 0), mp_grid_get_cell(g, -1, 0), mp_grid_get_cell(7, 0, 0)]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i mp_grid_get_cell/3
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do mp_grid_clear_cell(g, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_clear_cell/3
        popz.v
; do mp_grid_clear_rectangle(g, 32, 32, 47, 47)
        push.d 47.0
        conv.d.v
        push.d 47.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 32.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_clear_rectangle/5
        popz.v
; show [mp_grid_get_cell(g, 1, 0), mp_grid_get_cell(g, 2, 2), mp_grid_get_cell(g, 1, 2)]
        push.d 2.0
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
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_get_cell/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do mp_grid_add_cell(g, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_cell/3
        popz.v
; do mp_grid_add_cell(g, 2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_cell/3
        popz.v
; the grid as a ds grid of the same size
; let d = ds_grid_create(4, 4)
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.d
; do mp_grid_to_ds_grid(g, d)
        pushloc.v d
        pushloc.v g
        call.i mp_grid_to_ds_grid/2
        popz.v
; show [ds_grid_get(d, 1, 0), ds_grid_get(d, 0, 0), ds_grid_get(d, 2, 2)]
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_get/3
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d
        call.i ds_grid_get/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try mp_grid_to_ds_grid(g, ds_grid_create(2, 2))
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        pushloc.v g
        call.i mp_grid_to_ds_grid/2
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
; routes: from (8, 8) round row 2 through column 3 to (8, 56); a forbidden start, a start outside and a missing path
; show [mp_grid_path(g, 0, 8, 8, 8, 56, False), mp_grid_path(g, 0, 24, 8, 8, 56, False), mp_grid_path(g, 0, -8, 8, 8, 56, True)]
        push.b true
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d -8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
        push.b false
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
        push.b false
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try mp_grid_path(g, 9, 8, 8, 8, 56, False)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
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
; the route from (8, 8) walked 16 pixels a step: after 4 steps at (56, 24); path_start absolute jumps to its start
; do mp_grid_path(g, 0, 8, 8, 8, 56, False)
        push.b false
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
        popz.v
; let self.x = 20
        push.d 20.0
        conv.d.v
        pop.v.v self.x
; let self.y = 20
        push.d 20.0
        conv.d.v
        pop.v.v self.y
; do path_start(0, 16, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i path_start/4
        popz.v
; show [self.x, self.y, self.path_index]
        push.v self.path_index
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; linear steps: at the goal already 1 without moving; else one step towards it
; let r = mp_linear_step(8, 8, 4, False)
        push.b false
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i mp_linear_step/4
        pop.v.v local.r
; show [r, self.x, self.y]
        push.v self.y
        push.v self.x
        pushloc.v r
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
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.y
; let r = mp_linear_step(10, 0, 4, False)
        push.b false
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i mp_linear_step/4
        pop.v.v local.r
; show [r, self.x, self.y]
        push.v self.y
        push.v self.x
        pushloc.v r
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let r = mp_linear_step(10, 0, 8, False)
        push.b false
        conv.b.v
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i mp_linear_step/4
        pop.v.v local.r
; show [r, self.x]
        push.v self.x
        pushloc.v r
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; linear path: blocked at once by obj_block answers 0 and leaves the instance; an open goal answers 1 and puts it back
; let self.x = 30
        push.d 30.0
        conv.d.v
        pop.v.v self.x
; let r = mp_linear_path(0, 60, 0, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_linear_path/5
        pop.v.v local.r
; show [r, self.x]
        push.v self.x
        pushloc.v r
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let r = mp_linear_path(0, 30, 40, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_linear_path/5
        pop.v.v local.r
; show [r, self.x, self.y]
        push.v self.y
        push.v self.x
        pushloc.v r
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; one step towards obj_block is blocked; a potential step towards a goal 90 degrees off the heading
; turns on the spot by the maximum rotation (30 degrees) without moving
; let r = mp_linear_step_object(60, 0, 4, asset_get_index("obj_block"))
        push.s "obj_block"
        conv.s.v
        call.i asset_get_index/1
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        call.i mp_linear_step_object/4
        pop.v.v local.r
; show [r, self.x, self.direction]
        push.v self.direction
        push.v self.x
        pushloc.v r
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let r = mp_potential_step(30, 40, 4, True)
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i mp_potential_step/4
        pop.v.v local.r
; show [r, self.x, self.y, self.direction]
        push.v self.direction
        push.v self.y
        push.v self.x
        pushloc.v r
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try mp_linear_path(9, 60, 0, 4, True)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 9.0
        conv.d.v
        call.i mp_linear_path/5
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
; path_start relative keeps the instance where it is
; let self.x = 5
        push.d 5.0
        conv.d.v
        pop.v.v self.x
; let self.y = 40
        push.d 40.0
        conv.d.v
        pop.v.v self.y
; do path_start(0, 0, 0, False)
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i path_start/4
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do path_end()
        call.i path_end/0
        popz.v
; path_start along the grid route, watched from the step event
; do mp_grid_path(g, 0, 8, 8, 8, 56, False)
        push.b false
        conv.b.v
        push.d 56.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
        popz.v
; do path_start(0, 16, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i path_start/4
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
