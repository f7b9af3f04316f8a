; Generated from pass_lists.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {}
; an instance changed into obj_b and deactivated in the same pass, and one re-activated and changed
; in the same pass: each ends up filed once, under obj_b, by the end of the pass
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.A
; let glob_B = asset_get_index("obj_b")
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.B
; let glob_x = instance_create_depth(5, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.x
; let glob_y = instance_create_depth(6, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 6.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.y
; do instance_deactivate_object(glob_y)
        push.v global.y
        call.i instance_deactivate_object/1
        popz.v
