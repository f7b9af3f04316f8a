; Generated from collisions.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["step", glob_f]
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do instance_destroy(glob_A)
        push.v global.A
        call.i instance_destroy/1
        popz.v
; do instance_destroy(glob_B)
        push.v global.B
        call.i instance_destroy/1
        popz.v
; a mover that runs into a solid wall is put back where it was before this frame's motion,
; and its event runs there; it stays stuck while it keeps its speed
; let glob_w = instance_create_depth(32, 0, 0, asset_get_index("obj_wall"))
        push.s "obj_wall"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.w
; let glob_m = instance_create_depth(10, 0, 0, asset_get_index("obj_mover"))
        push.s "obj_mover"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.m
; set glob_m.hspeed = 8
        push.d 8.0
        conv.d.v
        push.v global.m
        pushi.e -9
        pop.v.v stack.hspeed
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show ["mover at", glob_m.x, glob_m.xprevious, glob_w.x]
        push.v global.w
        pushi.e -9
        push.v stack.x
        push.v global.m
        pushi.e -9
        push.v stack.xprevious
        push.v global.m
        pushi.e -9
        push.v stack.x
        push.s "mover at"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
if_end_1:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show ["mover at", glob_m.x, glob_w.x]
        push.v global.w
        pushi.e -9
        push.v stack.x
        push.v global.m
        pushi.e -9
        push.v stack.x
        push.s "mover at"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do instance_destroy(glob_m)
        push.v global.m
        call.i instance_destroy/1
        popz.v
; do instance_destroy(glob_w)
        push.v global.w
        call.i instance_destroy/1
        popz.v
; two still instances of an object with an event with itself: one pair a frame, both events,
; the primary alternating (the second of a pair searches next frame)
; let glob_t1 = instance_create_depth(0, 40, 0, asset_get_index("obj_twin"))
        push.s "obj_twin"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.t1
; set glob_t1.tag = "t1"
        push.s "t1"
        conv.s.v
        push.v global.t1
        pushi.e -9
        pop.v.v stack.tag
; let glob_t2 = instance_create_depth(4, 40, 0, asset_get_index("obj_twin"))
        push.s "obj_twin"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.t2
; set glob_t2.tag = "t2"
        push.s "t2"
        conv.s.v
        push.v global.t2
        pushi.e -9
        pop.v.v stack.tag
if_end_2:
; if glob_f == 7
        push.v global.f
        push.d 7.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; do instance_destroy(asset_get_index("obj_twin"))
        push.s "obj_twin"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_destroy/1
        popz.v
; the killer's event destroys its partner: the pair was tested before either event ran, so the
; victim's event for the same contact still runs (the killer is the primary: created last)
; let v = instance_create_depth(4, 0, 0, asset_get_index("obj_victim"))
        push.s "obj_victim"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.v
; let k = instance_create_depth(0, 0, 0, asset_get_index("obj_killer"))
        push.s "obj_killer"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.k
if_end_3:
; if glob_f == 8
        push.v global.f
        push.d 8.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; show ["victims left", instance_number(asset_get_index("obj_victim"))]
        push.s "obj_victim"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        push.s "victims left"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a deactivated partner is out of the collision pass
; let glob_a2 = instance_create_depth(0, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.a2
; set glob_a2.tag = "a2"
        push.s "a2"
        conv.s.v
        push.v global.a2
        pushi.e -9
        pop.v.v stack.tag
; let glob_b2 = instance_create_depth(4, 0, 0, glob_B)
        push.v global.B
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.b2
; set glob_b2.tag = "b2"
        push.s "b2"
        conv.s.v
        push.v global.b2
        pushi.e -9
        pop.v.v stack.tag
; do instance_deactivate_object(glob_b2)
        push.v global.b2
        call.i instance_deactivate_object/1
        popz.v
if_end_4:
; if glob_f == 9
        push.v global.f
        push.d 9.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; re-activated, it is queued to search again: the pair meets in this frame's pass
; do instance_activate_object(glob_b2)
        push.v global.b2
        call.i instance_activate_object/1
        popz.v
if_end_5:
; if glob_f == 10
        push.v global.f
        push.d 10.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_6
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_6:
