; Generated from physics.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {}
; the physics built-ins as a game's scripts call them: what each says without a world or a body,
; fixtures and their ids, joints between the same and between two bodies, particles and groups,
; and the collision events of two bodies whose objects collide through a parent
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_B = asset_get_index("obj_ball")
        push.s "obj_ball"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.B
; let glob_W = asset_get_index("obj_wall")
        push.s "obj_wall"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.W
; no world yet: fixture definitions need none, shapes and the rest say so
; let glob_box = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v global.box
; try physics_fixture_set_density(glob_box, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.v global.box
        call.i physics_fixture_set_density/2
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
; try physics_fixture_set_box_shape(glob_box, 8, 8)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.v global.box
        call.i physics_fixture_set_box_shape/3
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
; try physics_fixture_bind(glob_box, -1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        push.v global.box
        call.i physics_fixture_bind/2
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
; try physics_world_gravity(0, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_world_gravity/2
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
; try physics_world_update_speed(60)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 60.0
        conv.d.v
        call.i physics_world_update_speed/1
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
; try physics_apply_force(0, 0, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_apply_force/4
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
; try physics_apply_torque(1)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i physics_apply_torque/1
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
; try physics_get_density(0)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i physics_get_density/1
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
; try physics_remove_fixture(-1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i physics_remove_fixture/2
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
; try physics_joint_delete(1)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i physics_joint_delete/1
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
; try physics_joint_distance_create(-1, -1, 0, 0, 0, 0, False)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i physics_joint_distance_create/7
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
; try physics_joint_distance_create(12345, -1, 0, 0, 0, 0, False)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 12345.0
        conv.d.v
        call.i physics_joint_distance_create/7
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
; try physics_pause_enable(True)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        call.i physics_pause_enable/1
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
; try physics_particle_count()
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i physics_particle_count/0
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
; try physics_particle_get_data(0, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_get_data/2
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
; try physics_particle_get_max_count()
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i physics_particle_get_max_count/0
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
; try physics_particle_draw(0, 0, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_draw/4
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
; try physics_raycast(0, 0, 1, 1, -1)
        push.i -1
        conv.i.v
        push.i &try_catch_17
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_raycast/5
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
; try physics_draw_debug()
        push.i -1
        conv.i.v
        push.i &try_catch_18
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i physics_draw_debug/0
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
; a world at 0.1 metres per pixel, asked for twice: one world
; do physics_world_create(0.1)
        push.d 0.1
        conv.d.v
        call.i physics_world_create/1
        popz.v
; do physics_world_create(0.1)
        push.d 0.1
        conv.d.v
        call.i physics_world_create/1
        popz.v
; try physics_world_gravity(0, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_19
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_world_gravity/2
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
; try physics_apply_force(0, 0, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_20
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_apply_force/4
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
; try physics_get_density(0)
        push.i -1
        conv.i.v
        push.i &try_catch_21
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i physics_get_density/1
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
; show physics_draw_debug()
        call.i physics_draw_debug/0
        call.i show_debug_message/1
        popz.v
; try physics_fixture_set_box_shape(glob_box, 8, 8)
        push.i -1
        conv.i.v
        push.i &try_catch_22
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.v global.box
        call.i physics_fixture_set_box_shape/3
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
; try physics_fixture_set_box_shape(99999, 8, 8)
        push.i -1
        conv.i.v
        push.i &try_catch_23
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 99999.0
        conv.d.v
        call.i physics_fixture_set_box_shape/3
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
; try physics_fixture_add_point(glob_box, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_24
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.box
        call.i physics_fixture_add_point/3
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
; fixtures of one instance number from 0 and never reuse an id
; let glob_a = instance_create_depth(100, 100, 0, glob_B)
        push.v global.B
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.a
; let b = instance_create_depth(200, 100, 0, glob_B)
        push.v global.B
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 200.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.b
; show physics_fixture_bind(glob_box, glob_a)
        push.v global.a
        push.v global.box
        call.i physics_fixture_bind/2
        call.i show_debug_message/1
        popz.v
; show physics_fixture_bind(glob_box, glob_a)
        push.v global.a
        push.v global.box
        call.i physics_fixture_bind/2
        call.i show_debug_message/1
        popz.v
; show physics_remove_fixture(glob_a, 0)
        push.d 0.0
        conv.d.v
        push.v global.a
        call.i physics_remove_fixture/2
        call.i show_debug_message/1
        popz.v
; show physics_remove_fixture(glob_a, 0)
        push.d 0.0
        conv.d.v
        push.v global.a
        call.i physics_remove_fixture/2
        call.i show_debug_message/1
        popz.v
; show physics_fixture_bind(glob_box, glob_a)
        push.v global.a
        push.v global.box
        call.i physics_fixture_bind/2
        call.i show_debug_message/1
        popz.v
; show physics_fixture_bind(glob_box, b)
        pushloc.v b
        push.v global.box
        call.i physics_fixture_bind/2
        call.i show_debug_message/1
        popz.v
; an object without instances: -1 and no error
; show physics_fixture_bind(glob_box, asset_get_index("obj_idle"))
        push.s "obj_idle"
        conv.s.v
        call.i asset_get_index/1
        push.v global.box
        call.i physics_fixture_bind/2
        call.i show_debug_message/1
        popz.v
; fixture ids the body does not have read 0 and write nothing
; with glob_a
        push.v global.a
        conv.v.i
        pushenv with_end_25
with_body_25:
; show [physics_get_density(2), physics_get_density(0), physics_get_friction(99)]
        push.d 99.0
        conv.d.v
        call.i physics_get_friction/1
        push.d 0.0
        conv.d.v
        call.i physics_get_density/1
        push.d 2.0
        conv.d.v
        call.i physics_get_density/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show physics_set_density(99, 5)
        push.d 5.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i physics_set_density/2
        call.i show_debug_message/1
        popz.v
with_end_25:
        popenv with_body_25
; the definition is deleted while bound: the bodies keep their fixtures; a second delete does nothing
; do physics_fixture_delete(glob_box)
        push.v global.box
        call.i physics_fixture_delete/1
        popz.v
; do physics_fixture_delete(glob_box)
        push.v global.box
        call.i physics_fixture_delete/1
        popz.v
; try physics_fixture_bind(glob_box, glob_a)
        push.i -1
        conv.i.v
        push.i &try_catch_26
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.a
        push.v global.box
        call.i physics_fixture_bind/2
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
; with glob_a
        push.v global.a
        conv.v.i
        pushenv with_end_27
with_body_27:
; show physics_get_density(2)
        push.d 2.0
        conv.d.v
        call.i physics_get_density/1
        call.i show_debug_message/1
        popz.v
with_end_27:
        popenv with_body_27
; polygons: too few points, no shape, and a point too many
; let p = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.p
; do physics_fixture_set_polygon_shape(p)
        pushloc.v p
        call.i physics_fixture_set_polygon_shape/1
        popz.v
; do physics_fixture_add_point(p, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(p, 10, 0)
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v p
        call.i physics_fixture_add_point/3
        popz.v
; try physics_fixture_bind(p, b)
        push.i -1
        conv.i.v
        push.i &try_catch_28
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushloc.v p
        call.i physics_fixture_bind/2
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
; try physics_fixture_add_point(p, 0, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_29
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i physics_fixture_add_point/3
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
; let bare = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.bare
; try physics_fixture_bind(bare, b)
        push.i -1
        conv.i.v
        push.i &try_catch_30
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushloc.v bare
        call.i physics_fixture_bind/2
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
; let c = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.c
; do physics_fixture_set_circle_shape(c, 4)
        push.d 4.0
        conv.d.v
        pushloc.v c
        call.i physics_fixture_set_circle_shape/2
        popz.v
; try physics_fixture_add_point(c, 0, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_31
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c
        call.i physics_fixture_add_point/3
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
; try physics_fixture_add_point(12345, 0, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_32
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 12345.0
        conv.d.v
        call.i physics_fixture_add_point/3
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
; joints: an instance with itself is no joint; between two, every kind's codes read in script units
; show physics_joint_distance_create(glob_a, glob_a, 100, 100, 100, 100, False)
        push.b false
        conv.b.v
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.v global.a
        push.v global.a
        call.i physics_joint_distance_create/7
        call.i show_debug_message/1
        popz.v
; let d = physics_joint_distance_create(glob_a, b, 100, 100, 200, 100, False)
        push.b false
        conv.b.v
        push.d 100.0
        conv.d.v
        push.d 200.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        pushloc.v b
        push.v global.a
        call.i physics_joint_distance_create/7
        pop.v.v local.d
; show [d > 0, physics_joint_get_value(d, 0), physics_joint_get_value(d, 2), physics_joint_get_value(d, 15), physics_joint_get_value(d, 7)]
        push.d 7.0
        conv.d.v
        pushloc.v d
        call.i physics_joint_get_value/2
        push.d 15.0
        conv.d.v
        pushloc.v d
        call.i physics_joint_get_value/2
        push.d 2.0
        conv.d.v
        pushloc.v d
        call.i physics_joint_get_value/2
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i physics_joint_get_value/2
        pushloc.v d
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let r = physics_joint_revolute_create(glob_a, b, 150, 100, -45, 45, True, 0, 0, False, False)
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 45.0
        conv.d.v
        push.d -45.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 150.0
        conv.d.v
        pushloc.v b
        push.v global.a
        call.i physics_joint_revolute_create/11
        pop.v.v local.r
; show [physics_joint_get_value(r, 19), physics_joint_get_value(r, 20), physics_joint_get_value(r, 21), physics_joint_get_value(r, 15)]
        push.d 15.0
        conv.d.v
        pushloc.v r
        call.i physics_joint_get_value/2
        push.d 21.0
        conv.d.v
        pushloc.v r
        call.i physics_joint_get_value/2
        push.d 20.0
        conv.d.v
        pushloc.v r
        call.i physics_joint_get_value/2
        push.d 19.0
        conv.d.v
        pushloc.v r
        call.i physics_joint_get_value/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show physics_joint_gear_create(glob_a, b, r, d, 1)
        push.d 1.0
        conv.d.v
        pushloc.v d
        pushloc.v r
        pushloc.v b
        push.v global.a
        call.i physics_joint_gear_create/5
        call.i show_debug_message/1
        popz.v
; try physics_joint_gear_create(glob_a, b, r, 99999, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_33
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 99999.0
        conv.d.v
        pushloc.v r
        pushloc.v b
        push.v global.a
        call.i physics_joint_gear_create/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_33
try_catch_33:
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
try_done_33:
; do physics_joint_delete(d)
        pushloc.v d
        call.i physics_joint_delete/1
        popz.v
; do physics_joint_delete(d)
        pushloc.v d
        call.i physics_joint_delete/1
        popz.v
; try physics_joint_get_value(d, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_34
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i physics_joint_get_value/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_34
try_catch_34:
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
try_done_34:
; try physics_joint_set_value(d, 15, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_35
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 15.0
        conv.d.v
        pushloc.v d
        call.i physics_joint_set_value/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_35
try_catch_35:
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
try_done_35:
; try physics_joint_enable_motor(d, True)
        push.i -1
        conv.i.v
        push.i &try_catch_36
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        pushloc.v d
        call.i physics_joint_enable_motor/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_36
try_catch_36:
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
try_done_36:
; let n = instance_create_depth(0, 0, 0, asset_get_index("obj_idle"))
        push.s "obj_idle"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.n
; try physics_joint_weld_create(glob_a, n, 0, 0, 0, 0, 0, False)
        push.i -1
        conv.i.v
        push.i &try_catch_37
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v n
        push.v global.a
        call.i physics_joint_weld_create/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_37
try_catch_37:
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
try_done_37:
; try physics_joint_rope_create(n, glob_a, 0, 0, 0, 0, 10, False)
        push.i -1
        conv.i.v
        push.i &try_catch_38
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.a
        pushloc.v n
        call.i physics_joint_rope_create/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_38
try_catch_38:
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
try_done_38:
; a destroyed instance keeps its body and joints until the next update retires them
; do instance_destroy(b)
        pushloc.v b
        call.i instance_destroy/1
        popz.v
; show physics_joint_get_value(r, 0)
        push.d 0.0
        conv.d.v
        pushloc.v r
        call.i physics_joint_get_value/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(glob_a)
        push.v global.a
        call.i instance_destroy/1
        popz.v
; let glob_r = r
        pushloc.v r
        pop.v.v global.r
; particles: index 0 is never deleted one by one; bad indices and handles do nothing
; let q0 = physics_particle_create(0, 10, 10, 0, 0, 255, 1, 7)
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_create/8
        pop.v.v local.q0
; let q1 = physics_particle_create(0, 20, 10, 0, 0, 255, 1, 7)
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_create/8
        pop.v.v local.q1
; let q2 = physics_particle_create(0, 30, 10, 0, 0, 255, 1, 8)
        push.d 8.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_create/8
        pop.v.v local.q2
; show [q0, q1, q2, physics_particle_count()]
        call.i physics_particle_count/0
        pushloc.v q2
        pushloc.v q1
        pushloc.v q0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do physics_particle_delete(0)
        push.d 0.0
        conv.d.v
        call.i physics_particle_delete/1
        popz.v
; do physics_particle_delete(-1)
        push.d -1.0
        conv.d.v
        call.i physics_particle_delete/1
        popz.v
; do physics_particle_delete(99)
        push.d 99.0
        conv.d.v
        call.i physics_particle_delete/1
        popz.v
; do physics_particle_set_flags(-1, 4)
        push.d 4.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i physics_particle_set_flags/2
        popz.v
; do physics_particle_set_flags(99, 4)
        push.d 4.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i physics_particle_set_flags/2
        popz.v
; do physics_particle_delete(2)
        push.d 2.0
        conv.d.v
        call.i physics_particle_delete/1
        popz.v
; do physics_particle_group_begin(0, 0, 50, 50, 0, 0, 0, 0, 255, 1, 1, 3)
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_group_begin/12
        popz.v
; do physics_particle_group_box(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_group_box/2
        popz.v
; let g0 = physics_particle_group_end()
        call.i physics_particle_group_end/0
        pop.v.v local.g0
; do physics_particle_group_begin(0, 0, 50, 150, 0, 0, 0, 0, 255, 1, 1, 4)
        push.d 4.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_group_begin/12
        popz.v
; let g1 = physics_particle_group_end()
        call.i physics_particle_group_end/0
        pop.v.v local.g1
; show [g0, g1, physics_particle_group_count(g0) > 0, physics_particle_group_count(g0) == physics_particle_group_count(g1)]
        pushloc.v g0
        call.i physics_particle_group_count/1
        pushloc.v g1
        call.i physics_particle_group_count/1
        set.v.v eq
        conv.b.v
        pushloc.v g0
        call.i physics_particle_group_count/1
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        pushloc.v g1
        pushloc.v g0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do physics_particle_group_join(g0, g0)
        pushloc.v g0
        pushloc.v g0
        call.i physics_particle_group_join/2
        popz.v
; do physics_particle_group_delete(g1)
        pushloc.v g1
        call.i physics_particle_group_delete/1
        popz.v
; do physics_particle_group_delete(g1)
        pushloc.v g1
        call.i physics_particle_group_delete/1
        popz.v
; do physics_particle_group_delete(-1)
        push.d -1.0
        conv.d.v
        call.i physics_particle_group_delete/1
        popz.v
; show [physics_particle_group_count(g1), physics_particle_group_get_x(g1), physics_particle_get_group_flags(99)]
        push.d 99.0
        conv.d.v
        call.i physics_particle_get_group_flags/1
        pushloc.v g1
        call.i physics_particle_group_get_x/1
        pushloc.v g1
        call.i physics_particle_group_count/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do physics_particle_group_begin(0, 0, 50, 250, 0, 0, 0, 0, 255, 1, 1, 5)
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 250.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_group_begin/12
        popz.v
; show physics_particle_group_end()
        call.i physics_particle_group_end/0
        call.i show_debug_message/1
        popz.v
; try physics_particle_delete_region_poly(12345)
        push.i -1
        conv.i.v
        push.i &try_catch_39
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 12345.0
        conv.d.v
        call.i physics_particle_delete_region_poly/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_39
try_catch_39:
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
try_done_39:
; two bodies that meet: the ball's event names the wall, the wall's comes from its parent
; let glob_ball = instance_create_depth(100, 80, 0, glob_B)
        push.v global.B
        push.d 0.0
        conv.d.v
        push.d 80.0
        conv.d.v
        push.d 100.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.ball
; let glob_wall = instance_create_depth(100, 100, 0, glob_W)
        push.v global.W
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.wall
; let fb = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.fb
; do physics_fixture_set_circle_shape(fb, 5)
        push.d 5.0
        conv.d.v
        pushloc.v fb
        call.i physics_fixture_set_circle_shape/2
        popz.v
; do physics_fixture_set_density(fb, 1)
        push.d 1.0
        conv.d.v
        pushloc.v fb
        call.i physics_fixture_set_density/2
        popz.v
; do physics_fixture_bind(fb, glob_ball)
        push.v global.ball
        pushloc.v fb
        call.i physics_fixture_bind/2
        popz.v
; let fw = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.fw
; do physics_fixture_set_box_shape(fw, 50, 5)
        push.d 5.0
        conv.d.v
        push.d 50.0
        conv.d.v
        pushloc.v fw
        call.i physics_fixture_set_box_shape/3
        popz.v
; do physics_fixture_bind(fw, glob_wall)
        push.v global.wall
        pushloc.v fw
        call.i physics_fixture_bind/2
        popz.v
