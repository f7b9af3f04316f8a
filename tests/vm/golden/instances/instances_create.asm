; Generated from instances.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "golden": {"sprite": "spr_box"}, "objects": [{"name": "obj_a", "sprite": "spr_box"}]}
; obj_golden and obj_a draw spr_box (16x16, origin 0,0); sprite 0 and object 0 share index 0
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
; the yes-or-no queries answer numbers
; show [typeof(instance_exists(a)), typeof(place_meeting(0, 0, -3)), typeof(place_free(0, 0)), typeof(place_empty(0, 0)), typeof(position_empty(0, 0)), typeof(position_meeting(0, 0, -3))]
        push.d -3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i position_meeting/3
        call.i typeof/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i position_empty/2
        call.i typeof/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_empty/2
        call.i typeof/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_free/2
        call.i typeof/1
        push.d -3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_meeting/3
        call.i typeof/1
        pushloc.v a
        call.i instance_exists/1
        call.i typeof/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; only numbers, instances and instance or object references name instances; the rest is no error
; show [instance_exists(a), instance_exists(0), instance_exists([a]), instance_exists(undefined), instance_exists(asset_get_index("spr_box"))]
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_exists/1
        call.i scr_undef/0
        call.i instance_exists/1
        pushloc.v a
        call.i @@NewVXLArray@@/1
        call.i instance_exists/1
        push.d 0.0
        conv.d.v
        call.i instance_exists/1
        pushloc.v a
        call.i instance_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a variable struct that is no struct is refused and nothing is made
; try instance_create_depth(0, 0, 0, asset_get_index("obj_a"), 5)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/5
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
; try instance_create_layer(0, 0, 0, asset_get_index("obj_a"), "x")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/5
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
; show instance_number(asset_get_index("obj_a"))
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        call.i show_debug_message/1
        popz.v
; a method the struct holds bound to itself is bound to the new instance, the struct's own too
; let s = struct("v", 3, "g", method(undefined, scr_m))
        push.i @scr_m
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        push.s "g"
        conv.s.v
        push.d 3.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/4
        pop.v.v local.s
; set s.f = method(s, scr_m)
        push.i @scr_m
        conv.i.v
        pushloc.v s
        call.i method/2
        pushloc.v s
        pushi.e -9
        pop.v.v stack.f
; let b = instance_create_depth(0, 40, 0, asset_get_index("obj_a"), s)
        pushloc.v s
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/5
        pop.v.v local.b
; show [b.v, method_get_self(b.f) == b, method_get_self(s.f) == b, b.f == s.f, method_get_self(b.g)]
        pushloc.v b
        pushi.e -9
        push.v stack.g
        call.i method_get_self/1
        pushloc.v b
        pushi.e -9
        push.v stack.f
        pushloc.v s
        pushi.e -9
        push.v stack.f
        set.v.v eq
        conv.b.v
        pushloc.v s
        pushi.e -9
        push.v stack.f
        call.i method_get_self/1
        pushloc.v b
        set.v.v eq
        conv.b.v
        pushloc.v b
        pushi.e -9
        push.v stack.f
        call.i method_get_self/1
        pushloc.v b
        set.v.v eq
        conv.b.v
        pushloc.v b
        pushi.e -9
        push.v stack.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; undefined optional arguments of move_and_collide count as not given
; let r1 = move_and_collide(24, 0, asset_get_index("obj_a"), 4, undefined, undefined, undefined, undefined)
        call.i scr_undef/0
        call.i scr_undef/0
        call.i scr_undef/0
        call.i scr_undef/0
        push.d 4.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 24.0
        conv.d.v
        call.i move_and_collide/8
        pop.v.v local.r1
; show [array_length(r1), array_get(r1, 0) == a, self.x, self.y]
        push.v self.y
        push.v self.x
        push.d 0.0
        conv.d.v
        pushloc.v r1
        call.i array_get/2
        pushloc.v a
        set.v.v eq
        conv.b.v
        pushloc.v r1
        call.i array_length/1
        call.i @@NewVXLArray@@/4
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
; let r2 = move_and_collide(24, 0, asset_get_index("obj_a"), 4)
        push.d 4.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 24.0
        conv.d.v
        call.i move_and_collide/4
        pop.v.v local.r2
; show [array_length(r2), array_get(r2, 0) == a, self.x, self.y]
        push.v self.y
        push.v self.x
        push.d 0.0
        conv.d.v
        pushloc.v r2
        call.i array_get/2
        pushloc.v a
        set.v.v eq
        conv.b.v
        pushloc.v r2
        call.i array_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
