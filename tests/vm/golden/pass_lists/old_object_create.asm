; Generated from old_object.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_a"}, {"name": "obj_b"}, {"name": "obj_c"}]}
; an instance changed into obj_a stays filed under its old object until the pass ends: every walk
; over the old object meets it, as a with block does, while instance_number counts it as an obj_a
; let A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.A
; let B = asset_get_index("obj_b")
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.B
; let C = asset_get_index("obj_c")
        push.s "obj_c"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.C
; let b1 = instance_create_depth(0, 0, 0, B)
        pushloc.v B
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.b1
; let b2 = instance_create_depth(0, 0, 0, B)
        pushloc.v B
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.b2
; let c1 = instance_create_depth(0, 0, 0, C)
        pushloc.v C
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.c1
; with b1
        pushloc.v b1
        conv.v.i
        pushenv with_end_0
with_body_0:
; do instance_change(A, False)
        push.b false
        conv.b.v
        pushloc.v A
        call.i instance_change/2
        popz.v
with_end_0:
        popenv with_body_0
; with c1
        pushloc.v c1
        conv.v.i
        pushenv with_end_1
with_body_1:
; do instance_change(A, False)
        push.b false
        conv.b.v
        pushloc.v A
        call.i instance_change/2
        popz.v
with_end_1:
        popenv with_body_1
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; with B
        pushloc.v B
        conv.v.i
        pushenv with_end_2
with_body_2:
; do array_push(glob_seen, self.id)
        push.v self.id
        push.v global.seen
        call.i array_push/2
        popz.v
with_end_2:
        popenv with_body_2
; show [array_equals(glob_seen, [b1, b2]), instance_find(B, 0) == b1, instance_find(B, 1) == b2, instance_exists(instance_find(B, 2))]
        push.d 2.0
        conv.d.v
        pushloc.v B
        call.i instance_find/2
        call.i instance_exists/1
        push.d 1.0
        conv.d.v
        pushloc.v B
        call.i instance_find/2
        pushloc.v b2
        set.v.v eq
        conv.b.v
        push.d 0.0
        conv.d.v
        pushloc.v B
        call.i instance_find/2
        pushloc.v b1
        set.v.v eq
        conv.b.v
        pushloc.v b2
        pushloc.v b1
        call.i @@NewVXLArray@@/2
        push.v global.seen
        call.i array_equals/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [instance_find(A, 0) == b1, instance_find(A, 1) == c1, instance_number(A), instance_number(B), instance_number(C), instance_exists(C)]
        pushloc.v C
        call.i instance_exists/1
        pushloc.v C
        call.i instance_number/1
        pushloc.v B
        call.i instance_number/1
        pushloc.v A
        call.i instance_number/1
        push.d 1.0
        conv.d.v
        pushloc.v A
        call.i instance_find/2
        pushloc.v c1
        set.v.v eq
        conv.b.v
        push.d 0.0
        conv.d.v
        pushloc.v A
        call.i instance_find/2
        pushloc.v b1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; deactivating and destroying by the old object reach it too
; do instance_deactivate_object(C)
        pushloc.v C
        call.i instance_deactivate_object/1
        popz.v
; show [instance_exists(c1), instance_number(A)]
        pushloc.v A
        call.i instance_number/1
        pushloc.v c1
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_activate_object(c1)
        pushloc.v c1
        call.i instance_activate_object/1
        popz.v
; do instance_destroy(C)
        pushloc.v C
        call.i instance_destroy/1
        popz.v
; show [instance_exists(c1), instance_number(A)]
        pushloc.v A
        call.i instance_number/1
        pushloc.v c1
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
