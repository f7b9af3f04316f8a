; Generated from copy_changed.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_a"}]}
; instance_copy of an instance changed into obj_b in the same pass: the copy is an obj_b from the
; start, on no pending list, and is counted with it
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
