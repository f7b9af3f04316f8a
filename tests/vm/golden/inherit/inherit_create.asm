; Generated from inherit.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "objects": [{"name": "obj_x", "sprite": "spr_box"}, {"name": "obj_xd", "sprite": "spr_box", "parent": "obj_x"}, {"name": "obj_xd2", "sprite": "spr_box", "parent": "obj_x"}, {"name": "obj_c", "sprite": "spr_box", "parent": "obj_p"}], "object_fields": {"obj_p": {"sprite": "spr_box"}}}
; obj_c is a child of obj_p and has no events of its own; obj_xd and obj_xd2 are children of obj_x.
; obj_p has a collision event with obj_x and one of its own with obj_xd2, and a step event
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_P = asset_get_index("obj_p")
        push.s "obj_p"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.P
; let glob_X = asset_get_index("obj_x")
        push.s "obj_x"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.X
; let p1 = instance_create_depth(40, 40, 0, glob_P)
        push.v global.P
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.p1
; let c1 = instance_create_depth(0, 0, 0, asset_get_index("obj_c"))
        push.s "obj_c"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.c1
; let xd = instance_create_depth(4, 0, 0, asset_get_index("obj_xd"))
        push.s "obj_xd"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.xd
; let xd2 = instance_create_depth(44, 40, 0, asset_get_index("obj_xd2"))
        push.s "obj_xd2"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 44.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.xd2
; a parent target visits its own instances and its children's, in the order they were filed
; with glob_P
        push.v global.P
        conv.v.i
        pushenv with_end_0
with_body_0:
; show ["with p", object_get_name(self.object_index)]
        push.v self.object_index
        call.i object_get_name/1
        push.s "with p"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_0:
        popenv with_body_0
; with glob_X
        push.v global.X
        conv.v.i
        pushenv with_end_1
with_body_1:
; show ["with x", object_get_name(self.object_index)]
        push.v self.object_index
        call.i object_get_name/1
        push.s "with x"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_1:
        popenv with_body_1
; show [instance_number(glob_P), instance_number(glob_X), instance_number(asset_get_index("obj_c"))]
        push.s "obj_c"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        push.v global.X
        call.i instance_number/1
        push.v global.P
        call.i instance_number/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
