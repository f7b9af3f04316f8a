; Generated from collisions.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "objects": [{"name": "obj_b", "sprite": "spr_box"}, {"name": "obj_wall", "sprite": "spr_box", "solid": true}], "object_fields": {"obj_a": {"sprite": "spr_box"}, "obj_mover": {"sprite": "spr_box"}, "obj_twin": {"sprite": "spr_box"}, "obj_killer": {"sprite": "spr_box"}, "obj_victim": {"sprite": "spr_box"}}}
; every object but obj_golden draws spr_box (16x16, origin 0,0); obj_wall is solid. One scene per
; frame or two; the step event sets it up, the collision pass runs after motion and before end step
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
; only obj_a has an event with obj_b: the pair is found once and only a's event runs, other = b
; let glob_a1 = instance_create_depth(0, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.a1
; set glob_a1.tag = "a1"
        push.s "a1"
        conv.s.v
        push.v global.a1
        pushi.e -9
        pop.v.v stack.tag
; let glob_b1 = instance_create_depth(8, 0, 0, glob_B)
        push.v global.B
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.b1
; set glob_b1.tag = "b1"
        push.s "b1"
        conv.s.v
        push.v global.b1
        pushi.e -9
        pop.v.v stack.tag
