; Generated from activation.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "golden": {"sprite": "spr_box"}, "object_fields": {"obj_a": {"sprite": "spr_box"}}}
; obj_golden and obj_a draw spr_box (16x16, origin 0,0): a at (32, 0) has the box 32-48 x 0-16
; let a = instance_create_depth(32, 0, 0, asset_get_index("obj_a"))
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.a
; a region that only touches the box's right edge: inside true deactivates, inside false does not
; do instance_deactivate_region(48, 0, 10, 10, False, True)
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 48.0
        conv.d.v
        call.i instance_deactivate_region/6
        popz.v
; show [instance_exists(a), instance_number(asset_get_index("obj_a"))]
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushloc.v a
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_deactivate_region(48, 0, 10, 10, True, True)
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 48.0
        conv.d.v
        call.i instance_deactivate_region/6
        popz.v
; show [instance_exists(a), instance_number(asset_get_index("obj_a"))]
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushloc.v a
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; brought back in the same pass by the region that touches it
; do instance_activate_region(48, 0, 10, 10, True)
        push.b true
        conv.b.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 48.0
        conv.d.v
        call.i instance_activate_region/5
        popz.v
; show instance_exists(a)
        pushloc.v a
        call.i instance_exists/1
        call.i show_debug_message/1
        popz.v
; notme keeps self; everything else goes until activate_all
; do instance_deactivate_all(True)
        push.b true
        conv.b.v
        call.i instance_deactivate_all/1
        popz.v
; show [instance_exists(self.id), instance_exists(a)]
        pushloc.v a
        call.i instance_exists/1
        push.v self.id
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_activate_all()
        call.i instance_activate_all/0
        popz.v
; show instance_exists(a)
        pushloc.v a
        call.i instance_exists/1
        call.i show_debug_message/1
        popz.v
; an object index reaches its children, both ways
; let c = instance_create_depth(0, 40, 0, asset_get_index("obj_child"))
        push.s "obj_child"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.c
; do instance_deactivate_object(asset_get_index("obj_a"))
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_deactivate_object/1
        popz.v
; show [instance_exists(a), instance_exists(c), instance_number(asset_get_index("obj_a"))]
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushloc.v c
        call.i instance_exists/1
        pushloc.v a
        call.i instance_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do instance_activate_object(asset_get_index("obj_a"))
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_activate_object/1
        popz.v
; show [instance_exists(a), instance_exists(c), instance_number(asset_get_index("obj_a"))]
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushloc.v c
        call.i instance_exists/1
        pushloc.v a
        call.i instance_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; destroying a deactivated instance does nothing: it comes back; a destroyed one does not
; do instance_deactivate_object(c)
        pushloc.v c
        call.i instance_deactivate_object/1
        popz.v
; do instance_destroy(c)
        pushloc.v c
        call.i instance_destroy/1
        popz.v
; do instance_activate_object(asset_get_index("obj_child"))
        push.s "obj_child"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_activate_object/1
        popz.v
; show [instance_exists(c), instance_number(asset_get_index("obj_child"))]
        push.s "obj_child"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushloc.v c
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(c)
        pushloc.v c
        call.i instance_destroy/1
        popz.v
; do instance_activate_object(c)
        pushloc.v c
        call.i instance_activate_object/1
        popz.v
; show [instance_exists(c), instance_number(asset_get_index("obj_child"))]
        push.s "obj_child"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushloc.v c
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the instance queries: find, nearest and furthest by origin, number of all live instances
; let b = instance_create_depth(10, 50, 0, asset_get_index("obj_a"))
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.b
; show [instance_find(asset_get_index("obj_a"), 0) == a, instance_find(asset_get_index("obj_a"), 1) == b, instance_exists(instance_find(asset_get_index("obj_a"), 2))]
        push.d 2.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        call.i instance_exists/1
        push.d 1.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pushloc.v b
        set.v.v eq
        conv.b.v
        push.d 0.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pushloc.v a
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [instance_nearest(12, 40, asset_get_index("obj_a")) == b, instance_furthest(12, 40, asset_get_index("obj_a")) == a, instance_exists(instance_nearest(0, 0, a))]
        pushloc.v a
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_nearest/3
        call.i instance_exists/1
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 40.0
        conv.d.v
        push.d 12.0
        conv.d.v
        call.i instance_furthest/3
        pushloc.v a
        set.v.v eq
        conv.b.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 40.0
        conv.d.v
        push.d 12.0
        conv.d.v
        call.i instance_nearest/3
        pushloc.v b
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show instance_number(-3)
        push.d -3.0
        conv.d.v
        call.i instance_number/1
        call.i show_debug_message/1
        popz.v
; destroying twice runs the destroy event once; perform false runs only clean-up
; do instance_destroy(b)
        pushloc.v b
        call.i instance_destroy/1
        popz.v
; do instance_destroy(b)
        pushloc.v b
        call.i instance_destroy/1
        popz.v
; let d = instance_create_depth(0, 0, 0, asset_get_index("obj_a"))
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.d
; do instance_destroy(d, False)
        push.b false
        conv.b.v
        pushloc.v d
        call.i instance_destroy/2
        popz.v
; show "end"
        push.s "end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
