; Generated from sprite_queries.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_probe", "sprite": "spr_box"}], "top": {"textures": [{"name": "tex_walker", "file": "skel/walker.png", "kind": "png"}], "page_entries": [{"name": "pe_walker", "texture": "tex_walker"}], "sprites": [{"name": "spr_box", "png": "box16.png", "origin": [4, 6], "speed": 15, "speed_type": 1}, {"name": "spr_strip", "png": "strip3.png", "strip": 3, "bbox": [1, 0, 14, 7]}, {"name": "spr_mask", "png": "box16.png"}, {"name": "spr_walker", "frames": ["pe_walker"], "bbox": [0, 0, 63, 31], "skeleton": {"json": "skel/walker.json", "atlas": "skel/walker.atlas", "format": 3}}]}}
; sprites: spr_box (0, 16x16, origin 4,6, speed 15 per game frame), spr_strip (1, 3 frames 16x8, manual box 1,0,14,7), spr_mask (2), spr_walker (3, skeleton)
; lenient getters answer -1 (or "<undefined>", or 0) for an index beyond the table, without an error
; show [sprite_exists(0), sprite_exists(99), sprite_get_name(1), sprite_get_name(99), sprite_get_number(1), sprite_get_number(99), sprite_get_width(99)]
        push.d 99.0
        conv.d.v
        call.i sprite_get_width/1
        push.d 99.0
        conv.d.v
        call.i sprite_get_number/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_number/1
        push.d 99.0
        conv.d.v
        call.i sprite_get_name/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_name/1
        push.d 99.0
        conv.d.v
        call.i sprite_exists/1
        push.d 0.0
        conv.d.v
        call.i sprite_exists/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; strict getters raise the reference error for the same index
; try sprite_get_height(99)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i sprite_get_height/1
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
; try sprite_get_xoffset(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i sprite_get_xoffset/1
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
; try sprite_get_speed(99)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i sprite_get_speed/1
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
; show [sprite_get_width(0), sprite_get_height(0), sprite_get_xoffset(0), sprite_get_yoffset(0), sprite_get_speed(0), sprite_get_speed_type(0)]
        push.d 0.0
        conv.d.v
        call.i sprite_get_speed_type/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_speed/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_yoffset/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_xoffset/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_height/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_width/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [sprite_get_bbox_mode(1), sprite_get_bbox_left(1), sprite_get_bbox_top(1), sprite_get_bbox_right(1), sprite_get_bbox_bottom(1)]
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_bottom/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_right/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_top/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_left/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_mode/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a manual box takes fractional edges
; do sprite_set_bbox(1, 3.5, 1, 12, 6)
        push.d 6.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.5
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i sprite_set_bbox/5
        popz.v
; show [sprite_get_bbox_left(1), sprite_get_bbox_top(1), sprite_get_bbox_right(1), sprite_get_bbox_bottom(1)]
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_bottom/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_right/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_top/1
        push.d 1.0
        conv.d.v
        call.i sprite_get_bbox_left/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; an automatic box keeps its edges; a mode change recomputes the box (full image)
; show [sprite_get_bbox_mode(0), sprite_get_bbox_left(0), sprite_get_bbox_right(0)]
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_right/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_left/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_mode/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do sprite_set_bbox(0, 1, 1, 2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_bbox/5
        popz.v
; show [sprite_get_bbox_left(0), sprite_get_bbox_top(0), sprite_get_bbox_right(0), sprite_get_bbox_bottom(0)]
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_bottom/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_right/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_top/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_left/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do sprite_set_bbox_mode(0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_bbox_mode/2
        popz.v
; show [sprite_get_bbox_mode(0), sprite_get_bbox_left(0), sprite_get_bbox_top(0), sprite_get_bbox_right(0), sprite_get_bbox_bottom(0)]
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_bottom/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_right/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_top/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_left/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_bbox_mode/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; speed and its unit
; do sprite_set_speed(0, 7.5, 0)
        push.d 0.0
        conv.d.v
        push.d 7.5
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_speed/3
        popz.v
; show [sprite_get_speed(0), sprite_get_speed_type(0)]
        push.d 0.0
        conv.d.v
        call.i sprite_get_speed_type/1
        push.d 0.0
        conv.d.v
        call.i sprite_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the page-entry getter answers 0; its frame must be a real
; show sprite_get_tpe(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_get_tpe/2
        call.i show_debug_message/1
        popz.v
; try sprite_get_tpe(0, "a")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i sprite_get_tpe/2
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
; one nine-slice struct per sprite, made on the first request with default values
; let n = sprite_get_nineslice(0)
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pop.v.v local.n
; show [n == sprite_get_nineslice(0), n.left, n.right, n.enabled, sprite_get_nineslice(1) == n]
        push.d 1.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pushloc.v n
        set.v.v eq
        conv.b.v
        pushloc.v n
        pushi.e -9
        push.v stack.enabled
        pushloc.v n
        pushi.e -9
        push.v stack.right
        pushloc.v n
        pushi.e -9
        push.v stack.left
        pushloc.v n
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; -1 detaches it: the next request makes a fresh one
; show sprite_set_nineslice(0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_nineslice/2
        call.i show_debug_message/1
        popz.v
; let m = sprite_get_nineslice(0)
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pop.v.v local.m
; show [m == n, m.left]
        pushloc.v m
        pushi.e -9
        push.v stack.left
        pushloc.v m
        pushloc.v n
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a struct made by sprite_nineslice_create becomes the sprite's own; other values change nothing
; let c = sprite_nineslice_create()
        call.i sprite_nineslice_create/0
        pop.v.v local.c
; do variable_struct_set(c, "left", 5)
        push.d 5.0
        conv.d.v
        push.s "left"
        conv.s.v
        pushloc.v c
        call.i variable_struct_set/3
        popz.v
; do sprite_set_nineslice(0, c)
        pushloc.v c
        push.d 0.0
        conv.d.v
        call.i sprite_set_nineslice/2
        popz.v
; show [sprite_get_nineslice(0) == c, sprite_get_nineslice(0).left]
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pushi.e -9
        push.v stack.left
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pushloc.v c
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show sprite_set_nineslice(0, "x")
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_nineslice/2
        call.i show_debug_message/1
        popz.v
; show sprite_get_nineslice(0) == c
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pushloc.v c
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; try sprite_get_nineslice(0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_get_nineslice/2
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
; show [sprite_set_cache_size(0, 4), sprite_set_cache_size_ext(0, 0, 4)]
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_cache_size_ext/3
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_cache_size/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; collision masks on a copy: bottom above top and left beyond right are swapped
; let d = sprite_duplicate(2)
        push.d 2.0
        conv.d.v
        call.i sprite_duplicate/1
        pop.v.v local.d
; do sprite_collision_mask(d, 0, 2, 10, 10, 2, 2, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i sprite_collision_mask/9
        popz.v
; show [sprite_get_bbox_mode(d), sprite_get_bbox_left(d), sprite_get_bbox_top(d), sprite_get_bbox_right(d), sprite_get_bbox_bottom(d)]
        pushloc.v d
        call.i sprite_get_bbox_bottom/1
        pushloc.v d
        call.i sprite_get_bbox_right/1
        pushloc.v d
        call.i sprite_get_bbox_top/1
        pushloc.v d
        call.i sprite_get_bbox_left/1
        pushloc.v d
        call.i sprite_get_bbox_mode/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try sprite_collision_mask(d, 0, 2, 0, 0, 4, 4, 4, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i sprite_collision_mask/9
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
; skeleton sprites: a full or manual box, rectangle or skeleton kind; the automatic mode is refused
; try sprite_collision_mask(3, 0, 0, 0, 0, 4, 4, 4, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i sprite_collision_mask/9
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
; try sprite_collision_mask(3, 0, 2, 0, 0, 4, 4, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i sprite_collision_mask/9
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
; try sprite_set_bbox_mode(3, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i sprite_set_bbox_mode/2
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
; do sprite_collision_mask(3, 0, 2, 20, 10, 2, 4, 4, 0)
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i sprite_collision_mask/9
        popz.v
; show [sprite_get_bbox_mode(3), sprite_get_bbox_left(3), sprite_get_bbox_top(3), sprite_get_bbox_right(3), sprite_get_bbox_bottom(3), sprite_get_info(3).use_mask]
        push.d 3.0
        conv.d.v
        call.i sprite_get_info/1
        pushi.e -9
        push.v stack.use_mask
        push.d 3.0
        conv.d.v
        call.i sprite_get_bbox_bottom/1
        push.d 3.0
        conv.d.v
        call.i sprite_get_bbox_right/1
        push.d 3.0
        conv.d.v
        call.i sprite_get_bbox_top/1
        push.d 3.0
        conv.d.v
        call.i sprite_get_bbox_left/1
        push.d 3.0
        conv.d.v
        call.i sprite_get_bbox_mode/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; an instance masking with a sprite follows that sprite's new origin
; let i = instance_create_depth(0, 0, 0, asset_get_index("obj_probe"))
        push.s "obj_probe"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.i
; do variable_instance_set(i, "mask_index", 2)
        push.d 2.0
        conv.d.v
        push.s "mask_index"
        conv.s.v
        pushloc.v i
        call.i variable_instance_set/3
        popz.v
; show [i.bbox_left, i.bbox_top]
        pushloc.v i
        pushi.e -9
        push.v stack.bbox_top
        pushloc.v i
        pushi.e -9
        push.v stack.bbox_left
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do sprite_set_offset(2, 8, 8)
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i sprite_set_offset/3
        popz.v
; show [sprite_get_xoffset(2), i.bbox_left, i.bbox_top]
        pushloc.v i
        pushi.e -9
        push.v stack.bbox_top
        pushloc.v i
        pushi.e -9
        push.v stack.bbox_left
        push.d 2.0
        conv.d.v
        call.i sprite_get_xoffset/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; its own sprite moving its origin does not change a box that the mask decides
; do sprite_set_offset(0, 2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_set_offset/3
        popz.v
; show [i.bbox_left, i.bbox_top]
        pushloc.v i
        pushi.e -9
        push.v stack.bbox_top
        pushloc.v i
        pushi.e -9
        push.v stack.bbox_left
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
