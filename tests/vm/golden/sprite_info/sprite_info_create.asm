; Generated from sprite_info.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"textures": [{"name": "tex_walker", "file": "skel/walker.png", "kind": "png"}], "page_entries": [{"name": "pe_walker", "texture": "tex_walker"}], "sprites": [{"name": "spr_box", "png": "box16.png", "origin": [3, 5], "speed": 12, "speed_type": 1, "collision_kind": 1}, {"name": "spr_strip", "png": "strip3.png", "strip": 3, "smooth": true, "nineslice": {"left": 2, "top": 1, "right": 3, "bottom": 1}}, {"name": "spr_walker", "frames": ["pe_walker"], "bbox": [0, 0, 63, 31], "skeleton": {"json": "skel/walker.json", "atlas": "skel/walker.atlas", "format": 3}}]}}
; sprites: spr_box (0, 16x16, precise, origin 3,5, speed 12 per game frame), spr_strip (1, 3 frames 16x8 on one page, nine-slice 2,1,3,1), spr_walker (2, skeleton)
; the common members of a one-frame bitmap sprite; without a sequence messages and frame_info are undefined, not empty
; let a = sprite_get_info(0)
        push.d 0.0
        conv.d.v
        call.i sprite_get_info/1
        pop.v.v local.a
; show [a.width, a.height, a.xoffset, a.yoffset, a.transparent, a.smooth, a.preload, a.type, a.name]
        pushloc.v a
        pushi.e -9
        push.v stack.name
        pushloc.v a
        pushi.e -9
        push.v stack.type
        pushloc.v a
        pushi.e -9
        push.v stack.preload
        pushloc.v a
        pushi.e -9
        push.v stack.smooth
        pushloc.v a
        pushi.e -9
        push.v stack.transparent
        pushloc.v a
        pushi.e -9
        push.v stack.yoffset
        pushloc.v a
        pushi.e -9
        push.v stack.xoffset
        pushloc.v a
        pushi.e -9
        push.v stack.height
        pushloc.v a
        pushi.e -9
        push.v stack.width
        call.i @@NewVXLArray@@/9
        call.i show_debug_message/1
        popz.v
; show [a.bbox_left, a.bbox_top, a.bbox_right, a.bbox_bottom, a.num_subimages, a.frame_speed, a.frame_type, a.use_mask, a.rotated_bounds, a.num_masks]
        pushloc.v a
        pushi.e -9
        push.v stack.num_masks
        pushloc.v a
        pushi.e -9
        push.v stack.rotated_bounds
        pushloc.v a
        pushi.e -9
        push.v stack.use_mask
        pushloc.v a
        pushi.e -9
        push.v stack.frame_type
        pushloc.v a
        pushi.e -9
        push.v stack.frame_speed
        pushloc.v a
        pushi.e -9
        push.v stack.num_subimages
        pushloc.v a
        pushi.e -9
        push.v stack.bbox_bottom
        pushloc.v a
        pushi.e -9
        push.v stack.bbox_right
        pushloc.v a
        pushi.e -9
        push.v stack.bbox_top
        pushloc.v a
        pushi.e -9
        push.v stack.bbox_left
        call.i @@NewVXLArray@@/10
        call.i show_debug_message/1
        popz.v
; show [a.nineslice, a.messages, a.frame_info, array_length(a.frames)]
        pushloc.v a
        pushi.e -9
        push.v stack.frames
        call.i array_length/1
        pushloc.v a
        pushi.e -9
        push.v stack.frame_info
        pushloc.v a
        pushi.e -9
        push.v stack.messages
        pushloc.v a
        pushi.e -9
        push.v stack.nineslice
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; three frames: one struct each, cut side by side from the same page
; let b = sprite_get_info(1)
        push.d 1.0
        conv.d.v
        call.i sprite_get_info/1
        pop.v.v local.b
; show [b.num_subimages, b.smooth, b.use_mask, array_length(b.frames)]
        pushloc.v b
        pushi.e -9
        push.v stack.frames
        call.i array_length/1
        pushloc.v b
        pushi.e -9
        push.v stack.use_mask
        pushloc.v b
        pushi.e -9
        push.v stack.smooth
        pushloc.v b
        pushi.e -9
        push.v stack.num_subimages
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show array_get(b.frames, 0)
        push.d 0.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        push.v stack.frames
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(b.frames, 2)
        push.d 2.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        push.v stack.frames
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(b.frames, 1).texture == array_get(b.frames, 2).texture
        push.d 1.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        push.v stack.frames
        call.i array_get/2
        pushi.e -9
        push.v stack.texture
        push.d 2.0
        conv.d.v
        pushloc.v b
        pushi.e -9
        push.v stack.frames
        call.i array_get/2
        pushi.e -9
        push.v stack.texture
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; the nine-slice member is the sprite's own struct: a change through it reaches the sprite
; do variable_struct_set(b.nineslice, "left", 6)
        push.d 6.0
        conv.d.v
        push.s "left"
        conv.s.v
        pushloc.v b
        pushi.e -9
        push.v stack.nineslice
        call.i variable_struct_set/3
        popz.v
; show [b.nineslice == sprite_get_nineslice(1), sprite_get_nineslice(1).left, sprite_get_nineslice(1).right]
        push.d 1.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pushi.e -9
        push.v stack.right
        push.d 1.0
        conv.d.v
        call.i sprite_get_nineslice/1
        pushi.e -9
        push.v stack.left
        pushloc.v b
        pushi.e -9
        push.v stack.nineslice
        push.d 1.0
        conv.d.v
        call.i sprite_get_nineslice/1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a skeleton sprite: atlas, animation and skin names, bones (the root without parent) and slots, no frames
; let k = sprite_get_info(2)
        push.d 2.0
        conv.d.v
        call.i sprite_get_info/1
        pop.v.v local.k
; show [k.type, k.num_atlas, array_length(k.atlas_textures), k.premultiplied, k.animation_names, k.skin_names, variable_struct_exists(k, "frames")]
        push.s "frames"
        conv.s.v
        pushloc.v k
        call.i variable_struct_exists/2
        pushloc.v k
        pushi.e -9
        push.v stack.skin_names
        pushloc.v k
        pushi.e -9
        push.v stack.animation_names
        pushloc.v k
        pushi.e -9
        push.v stack.premultiplied
        pushloc.v k
        pushi.e -9
        push.v stack.atlas_textures
        call.i array_length/1
        pushloc.v k
        pushi.e -9
        push.v stack.num_atlas
        pushloc.v k
        pushi.e -9
        push.v stack.type
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [array_length(k.bones), array_length(k.slots)]
        pushloc.v k
        pushi.e -9
        push.v stack.slots
        call.i array_length/1
        pushloc.v k
        pushi.e -9
        push.v stack.bones
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show array_get(k.bones, 0)
        push.d 0.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        push.v stack.bones
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(k.bones, 2)
        push.d 2.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        push.v stack.bones
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(k.slots, 3)
        push.d 3.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        push.v stack.slots
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; a copy is a new struct each time; a deleted sprite gives undefined
; show sprite_get_info(0) == a
        push.d 0.0
        conv.d.v
        call.i sprite_get_info/1
        pushloc.v a
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; let d = sprite_duplicate(0)
        push.d 0.0
        conv.d.v
        call.i sprite_duplicate/1
        pop.v.v local.d
; do sprite_delete(d)
        pushloc.v d
        call.i sprite_delete/1
        popz.v
; show sprite_get_info(d)
        pushloc.v d
        call.i sprite_get_info/1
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
