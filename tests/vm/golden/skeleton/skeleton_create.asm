; Generated from skeleton.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"textures": [{"name": "tex_gskel", "file": "box16.png", "kind": "png"}], "page_entries": [{"name": "pe_gskel", "texture": "tex_gskel"}], "sprites": [{"name": "spr_gskel", "frames": ["pe_gskel"], "speed": 60, "skeleton": {"json": "gskel.skeleton", "atlas": "gskel.atlas", "format": 3}}, {"name": "spr_box", "png": "box16.png"}]}, "golden": {"sprite": "spr_gskel"}}
; obj_golden wears spr_gskel,
; a three-bone skeleton (gskel.skeleton, gskel.atlas) at game speed 60 and sprite speed 60: "walk" lasts 1 s = 60 frames with
; "step" events at 0.25 s and 0.75 s, "idle" lasts 0 s; spr_box is a 16x16 bitmap
; The instance-context built-ins refuse a struct caller, naming themselves
; try new(ctor_anim)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @ctor_anim
        conv.i.v
        call.i @@NewVXLObject@@/1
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
; try new(ctor_attach)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @ctor_attach
        conv.i.v
        call.i @@NewVXLObject@@/1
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
; Tracks: the first animation plays on track 0; missing tracks answer empty and false
; show [skeleton_animation_get(), skeleton_animation_get_ext(0), skeleton_animation_get_ext(3)]
        push.d 3.0
        conv.d.v
        call.i skeleton_animation_get_ext/1
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_get_ext/1
        call.i skeleton_animation_get/0
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [skeleton_animation_is_looping(0), skeleton_animation_is_looping(5), skeleton_animation_is_finished(0)]
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_is_finished/1
        push.d 5.0
        conv.d.v
        call.i skeleton_animation_is_looping/1
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_is_looping/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [skeleton_animation_get_duration("walk"), skeleton_animation_get_frames("walk"), skeleton_animation_get_frames("idle")]
        push.s "idle"
        conv.s.v
        call.i skeleton_animation_get_frames/1
        push.s "walk"
        conv.s.v
        call.i skeleton_animation_get_frames/1
        push.s "walk"
        conv.s.v
        call.i skeleton_animation_get_duration/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [skeleton_animation_get_duration("nope"), skeleton_animation_get_frames("nope")]
        push.s "nope"
        conv.s.v
        call.i skeleton_animation_get_frames/1
        push.s "nope"
        conv.s.v
        call.i skeleton_animation_get_duration/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show skeleton_animation_get_event_frames("walk", "step")
        push.s "step"
        conv.s.v
        push.s "walk"
        conv.s.v
        call.i skeleton_animation_get_event_frames/2
        call.i show_debug_message/1
        popz.v
; show skeleton_animation_get_event_frames("walk", "blink")
        push.s "blink"
        conv.s.v
        push.s "walk"
        conv.s.v
        call.i skeleton_animation_get_event_frames/2
        call.i show_debug_message/1
        popz.v
; show skeleton_animation_get_event_frames("idle", "step")
        push.s "step"
        conv.s.v
        push.s "idle"
        conv.s.v
        call.i skeleton_animation_get_event_frames/2
        call.i show_debug_message/1
        popz.v
; Frames and positions: 30 of 60 is 0.5; set positions wrap into 0 <= p < 1
; do skeleton_animation_set_frame(0, 30)
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_set_frame/2
        popz.v
; show [skeleton_animation_get_frame(0), skeleton_animation_get_position(0), skeleton_animation_get_frame(7)]
        push.d 7.0
        conv.d.v
        call.i skeleton_animation_get_frame/1
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_get_position/1
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_get_frame/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do skeleton_animation_set_position(0, 1.25)
        push.d 1.25
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_set_position/2
        popz.v
; show skeleton_animation_get_frame(0)
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_get_frame/1
        call.i show_debug_message/1
        popz.v
; do skeleton_animation_set_position(0, -0.25)
        push.d -0.25
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_set_position/2
        popz.v
; show skeleton_animation_get_frame(0)
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_get_frame/1
        call.i show_debug_message/1
        popz.v
; do skeleton_animation_set_position(0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_set_position/2
        popz.v
; show skeleton_animation_get_frame(0)
        push.d 0.0
        conv.d.v
        call.i skeleton_animation_get_frame/1
        call.i show_debug_message/1
        popz.v
; show [skeleton_animation_clear(99), skeleton_animation_get()]
        call.i skeleton_animation_get/0
        push.d 99.0
        conv.d.v
        call.i skeleton_animation_clear/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; A second track with an animation of no frames: position -1, finished at once when not looping
; show skeleton_animation_set_ext("idle", 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.s "idle"
        conv.s.v
        call.i skeleton_animation_set_ext/3
        call.i show_debug_message/1
        popz.v
; show [skeleton_animation_get_ext(1), skeleton_animation_get_position(1), skeleton_animation_is_finished(1), skeleton_animation_is_looping(1)]
        push.d 1.0
        conv.d.v
        call.i skeleton_animation_is_looping/1
        push.d 1.0
        conv.d.v
        call.i skeleton_animation_is_finished/1
        push.d 1.0
        conv.d.v
        call.i skeleton_animation_get_position/1
        push.d 1.0
        conv.d.v
        call.i skeleton_animation_get_ext/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let t1 = skeleton_animation_clear(1)
        push.d 1.0
        conv.d.v
        call.i skeleton_animation_clear/1
        pop.v.v local.t1
; show [t1, skeleton_animation_get_ext(1)]
        push.d 1.0
        conv.d.v
        call.i skeleton_animation_get_ext/1
        pushloc.v t1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let t2 = skeleton_animation_mix("walk", "idle", 0.5)
        push.d 0.5
        conv.d.v
        push.s "idle"
        conv.s.v
        push.s "walk"
        conv.s.v
        call.i skeleton_animation_mix/3
        pop.v.v local.t2
; let t3 = skeleton_animation_set("idle")
        push.s "idle"
        conv.s.v
        call.i skeleton_animation_set/1
        pop.v.v local.t3
; show [t2, t3, skeleton_animation_get()]
        call.i skeleton_animation_get/0
        pushloc.v t3
        pushloc.v t2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; An unknown animation leaves track 0 as it was
; let t4 = skeleton_animation_set("nope")
        push.s "nope"
        conv.s.v
        call.i skeleton_animation_set/1
        pop.v.v local.t4
; show [t4, skeleton_animation_get()]
        call.i skeleton_animation_get/0
        pushloc.v t4
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do skeleton_animation_set("walk")
        push.s "walk"
        conv.s.v
        call.i skeleton_animation_set/1
        popz.v
; Skins: a name answers 1, a skin object -1; the object combines the skins it names
; let before = skeleton_skin_get()
        call.i skeleton_skin_get/0
        pop.v.v local.before
; let byname = skeleton_skin_set("alt")
        push.s "alt"
        conv.s.v
        call.i skeleton_skin_set/1
        pop.v.v local.byname
; show [before, byname, skeleton_skin_get()]
        call.i skeleton_skin_get/0
        pushloc.v byname
        pushloc.v before
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let mix = skeleton_skin_create("mix", ["default", "alt", "ghost"])
        push.s "ghost"
        conv.s.v
        push.s "alt"
        conv.s.v
        push.s "default"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.s "mix"
        conv.s.v
        call.i skeleton_skin_create/2
        pop.v.v local.mix
; let byobject = skeleton_skin_set(mix)
        pushloc.v mix
        call.i skeleton_skin_set/1
        pop.v.v local.byobject
; show [byobject, skeleton_skin_get(), skeleton_attachment_get("hand")]
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        call.i skeleton_skin_get/0
        pushloc.v byobject
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try skeleton_skin_create("bad", 3)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.s "bad"
        conv.s.v
        call.i skeleton_skin_create/2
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
; try skeleton_skin_create("bad", ["default", 4])
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 4.0
        conv.d.v
        push.s "default"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "bad"
        conv.s.v
        call.i skeleton_skin_create/2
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
; do skeleton_skin_set("default")
        push.s "default"
        conv.s.v
        call.i skeleton_skin_set/1
        popz.v
; Attachments: by name, cleared with -1, and made once from a sprite's frame 0
; let a0 = skeleton_attachment_get("hand")
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        pop.v.v local.a0
; let a1 = skeleton_attachment_set("hand", "hand2")
        push.s "hand2"
        conv.s.v
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_set/2
        pop.v.v local.a1
; let a2 = skeleton_attachment_get("hand")
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        pop.v.v local.a2
; let a3 = skeleton_attachment_set("hand", -1)
        push.d -1.0
        conv.d.v
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_set/2
        pop.v.v local.a3
; let a4 = skeleton_attachment_get("hand")
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        pop.v.v local.a4
; show [a0, a1, a2, a3, a4]
        pushloc.v a4
        pushloc.v a3
        pushloc.v a2
        pushloc.v a1
        pushloc.v a0
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let s1 = skeleton_attachment_set("hand", asset_get_index("spr_box"))
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_set/2
        pop.v.v local.s1
; let s2 = skeleton_attachment_set("hand", asset_get_index("spr_box"))
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_set/2
        pop.v.v local.s2
; show [s1, s2, skeleton_attachment_get("hand"), skeleton_attachment_exists("spr_box"), skeleton_attachment_exists("hand")]
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_exists/1
        push.s "spr_box"
        conv.s.v
        call.i skeleton_attachment_exists/1
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        pushloc.v s2
        pushloc.v s1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; Attachments from sprite frames: frames wrap, bad sprites and frames give -1, names are unique
; show skeleton_attachment_create("patch", asset_get_index("spr_box"), 3, 8, 8, 1, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        push.s "patch"
        conv.s.v
        call.i skeleton_attachment_create/8
        call.i show_debug_message/1
        popz.v
; try skeleton_attachment_create("patch", asset_get_index("spr_box"), 0, 8, 8, 1, 1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        push.s "patch"
        conv.s.v
        call.i skeleton_attachment_create/8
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
; show [skeleton_attachment_create("p2", asset_get_index("spr_box"), -1, 0, 0, 1, 1, 0), skeleton_attachment_create("p3", -7, 0, 0, 0, 1, 1, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -7.0
        conv.d.v
        push.s "p3"
        conv.s.v
        call.i skeleton_attachment_create/8
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        push.s "p2"
        conv.s.v
        call.i skeleton_attachment_create/8
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show skeleton_attachment_create("p4", asset_get_index("spr_gskel"), 0, 0, 0, 1, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        push.s "p4"
        conv.s.v
        call.i skeleton_attachment_create/8
        call.i show_debug_message/1
        popz.v
; let p1 = skeleton_attachment_set("hand", "patch")
        push.s "patch"
        conv.s.v
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_set/2
        pop.v.v local.p1
; let p2 = skeleton_attachment_replace_colour("patch", asset_get_index("spr_box"), 0, 0, 0, 2, 2, 45, 255, 0.5)
        push.d 0.5
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 45.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        push.s "patch"
        conv.s.v
        call.i skeleton_attachment_replace_colour/10
        pop.v.v local.p2
; show [p1, p2, skeleton_attachment_get("hand")]
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        pushloc.v p2
        pushloc.v p1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do skeleton_attachment_destroy("patch")
        push.s "patch"
        conv.s.v
        call.i skeleton_attachment_destroy/1
        popz.v
; show [skeleton_attachment_exists("patch"), skeleton_attachment_get("hand")]
        push.s "hand"
        conv.s.v
        call.i skeleton_attachment_get/1
        push.s "patch"
        conv.s.v
        call.i skeleton_attachment_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do skeleton_attachment_destroy("patch")
        push.s "patch"
        conv.s.v
        call.i skeleton_attachment_destroy/1
        popz.v
; Slot colours: white opaque reads 4294967295, as an unknown slot does
; show [skeleton_slot_colour_get("body"), skeleton_slot_colour_get("nope"), skeleton_slot_alpha_get("nope")]
        push.s "nope"
        conv.s.v
        call.i skeleton_slot_alpha_get/1
        push.s "nope"
        conv.s.v
        call.i skeleton_slot_colour_get/1
        push.s "body"
        conv.s.v
        call.i skeleton_slot_colour_get/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let c1 = skeleton_slot_colour_set("body", 255, 0.5)
        push.d 0.5
        conv.d.v
        push.d 255.0
        conv.d.v
        push.s "body"
        conv.s.v
        call.i skeleton_slot_colour_set/3
        pop.v.v local.c1
; show [c1, skeleton_slot_color_get("body"), skeleton_slot_alpha_get("body")]
        push.s "body"
        conv.s.v
        call.i skeleton_slot_alpha_get/1
        push.s "body"
        conv.s.v
        call.i skeleton_slot_color_get/1
        pushloc.v c1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; Slot data, bone data and bone state through ds_maps
; let l = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.l
; show skeleton_slot_data_instance(l)
        pushloc.v l
        call.i skeleton_slot_data_instance/1
        call.i show_debug_message/1
        popz.v
; let m0 = ds_list_find_value(l, 1)
        push.d 1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pop.v.v local.m0
; show [ds_list_size(l), ds_map_find_value(m0, "name"), ds_map_find_value(m0, "bone"), ds_map_find_value(m0, "attachment")]
        push.s "attachment"
        conv.s.v
        pushloc.v m0
        call.i ds_map_find_value/2
        push.s "bone"
        conv.s.v
        pushloc.v m0
        call.i ds_map_find_value/2
        push.s "name"
        conv.s.v
        pushloc.v m0
        call.i ds_map_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let m = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m
; let b1 = skeleton_bone_data_get("arm", m)
        pushloc.v m
        push.s "arm"
        conv.s.v
        call.i skeleton_bone_data_get/2
        pop.v.v local.b1
; show [b1, ds_map_find_value(m, "x"), ds_map_find_value(m, "angle"), ds_map_find_value(m, "xscale"), ds_map_find_value(m, "parent")]
        push.s "parent"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "xscale"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "angle"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "x"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        pushloc.v b1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let b2 = skeleton_bone_data_get("root", m)
        pushloc.v m
        push.s "root"
        conv.s.v
        call.i skeleton_bone_data_get/2
        pop.v.v local.b2
; show [b2, ds_map_find_value(m, "parent"), skeleton_bone_data_get("nobone", m), skeleton_bone_data_get("arm", 999)]
        push.d 999.0
        conv.d.v
        push.s "arm"
        conv.s.v
        call.i skeleton_bone_data_get/2
        pushloc.v m
        push.s "nobone"
        conv.s.v
        call.i skeleton_bone_data_get/2
        push.s "parent"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        pushloc.v b2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let st = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.st
; do ds_map_add(st, "x", 5)
        push.d 5.0
        conv.d.v
        push.s "x"
        conv.s.v
        pushloc.v st
        call.i ds_map_add/3
        popz.v
; do ds_map_add(st, "y", 7)
        push.d 7.0
        conv.d.v
        push.s "y"
        conv.s.v
        pushloc.v st
        call.i ds_map_add/3
        popz.v
; let b3 = skeleton_bone_state_set("hip", st)
        pushloc.v st
        push.s "hip"
        conv.s.v
        call.i skeleton_bone_state_set/2
        pop.v.v local.b3
; let b4 = skeleton_bone_state_get("hip", m)
        pushloc.v m
        push.s "hip"
        conv.s.v
        call.i skeleton_bone_state_get/2
        pop.v.v local.b4
; show [b3, b4, ds_map_find_value(m, "x"), ds_map_find_value(m, "y"), ds_map_find_value(m, "parent")]
        push.s "parent"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "y"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "x"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        pushloc.v b4
        pushloc.v b3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; Bounds: one box; an index equal to the count gives [0, ""]
; show [skeleton_get_num_bounds(), skeleton_get_bounds(1), skeleton_get_bounds(-1)]
        push.d -1.0
        conv.d.v
        call.i skeleton_get_bounds/1
        push.d 1.0
        conv.d.v
        call.i skeleton_get_bounds/1
        call.i skeleton_get_num_bounds/0
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show skeleton_get_bounds(0)
        push.d 0.0
        conv.d.v
        call.i skeleton_get_bounds/1
        call.i show_debug_message/1
        popz.v
; show skeleton_get_minmax()
        call.i skeleton_get_minmax/0
        call.i show_debug_message/1
        popz.v
; show [skeleton_collision_draw_set(True), skeleton_collision_draw_set(False)]
        push.b false
        conv.b.v
        call.i skeleton_collision_draw_set/1
        push.b true
        conv.b.v
        call.i skeleton_collision_draw_set/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; Sprite forms: names into lists; a bitmap sprite is refused
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; show skeleton_animation_list(asset_get_index("spr_gskel"), l)
        pushloc.v l
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_animation_list/2
        call.i show_debug_message/1
        popz.v
; show [ds_list_size(l), ds_list_find_value(l, 0), ds_list_find_value(l, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; do skeleton_skin_list(asset_get_index("spr_gskel"), l)
        pushloc.v l
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_skin_list/2
        popz.v
; do skeleton_bone_list(asset_get_index("spr_gskel"), l)
        pushloc.v l
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_bone_list/2
        popz.v
; do skeleton_slot_list(asset_get_index("spr_gskel"), l)
        pushloc.v l
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_slot_list/2
        popz.v
; show [ds_list_size(l), ds_list_find_value(l, 0), ds_list_find_value(l, 2), ds_list_find_value(l, 7)]
        push.d 7.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try skeleton_animation_list(asset_get_index("spr_box"), l)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v l
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_animation_list/2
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
; try skeleton_skin_list(asset_get_index("spr_box"), l)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v l
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_skin_list/2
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
; try skeleton_bone_list(asset_get_index("spr_box"), l)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v l
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_bone_list/2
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
; try skeleton_slot_list(asset_get_index("spr_gskel"), 999)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 999.0
        conv.d.v
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_slot_list/2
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
; do ds_list_clear(l)
        pushloc.v l
        call.i ds_list_clear/1
        popz.v
; show skeleton_slot_data(asset_get_index("spr_gskel"), l)
        pushloc.v l
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_slot_data/2
        call.i show_debug_message/1
        popz.v
; show [ds_list_size(l), ds_map_find_value(ds_list_find_value(l, 2), "attachment")]
        push.s "attachment"
        conv.s.v
        push.d 2.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        call.i ds_map_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try skeleton_slot_data(asset_get_index("spr_box"), l)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v l
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        call.i skeleton_slot_data/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; Slots at a point: the box at the origin and the hand's region; nothing far away
; let f1 = skeleton_find_slot(0, 0, l)
        pushloc.v l
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i skeleton_find_slot/3
        pop.v.v local.f1
; show [f1, ds_list_size(l), ds_list_find_value(l, 0), ds_list_find_value(l, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v l
        call.i ds_list_find_value/2
        pushloc.v l
        call.i ds_list_size/1
        pushloc.v f1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do skeleton_find_slot(500, 500, l)
        pushloc.v l
        push.d 500.0
        conv.d.v
        push.d 500.0
        conv.d.v
        call.i skeleton_find_slot/3
        popz.v
; show ds_list_size(l)
        pushloc.v l
        call.i ds_list_size/1
        call.i show_debug_message/1
        popz.v
; Drawing forms answer -1; a bitmap sprite and unknown instances draw nothing
; show [draw_skeleton(asset_get_index("spr_box"), "walk", "default", 0, 10, 10, 1, 1, 0, 16777215, 1), draw_skeleton(asset_get_index("spr_gskel"), "walk", "alt", 3, 10, 10, 1, 1, 0, 16777215, 1)]
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "alt"
        conv.s.v
        push.s "walk"
        conv.s.v
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i draw_skeleton/11
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "default"
        conv.s.v
        push.s "walk"
        conv.s.v
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        call.i draw_skeleton/11
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [draw_skeleton_time(asset_get_index("spr_gskel"), "walk", "", 0.5, 10, 10, 1, 1, 90, 255, 1), draw_skeleton_collision(asset_get_index("spr_gskel"), "walk", 0, 10, 10, 1, 1, 0, 255)]
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "walk"
        conv.s.v
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i draw_skeleton_collision/9
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 90.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.5
        conv.d.v
        push.s ""
        conv.s.v
        push.s "walk"
        conv.s.v
        push.s "spr_gskel"
        conv.s.v
        call.i asset_get_index/1
        call.i draw_skeleton_time/11
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show draw_skeleton_instance(123456, "walk", "default", 0, 10, 10, 1, 1, 0, 16777215, 1)
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "default"
        conv.s.v
        push.s "walk"
        conv.s.v
        push.d 123456.0
        conv.d.v
        call.i draw_skeleton_instance/11
        call.i show_debug_message/1
        popz.v
; show draw_skeleton_instance(instance_find(asset_get_index("obj_golden"), 0), "walk", "default", 0, 10, 10, 1, 1, 0, 16777215, 1)
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "default"
        conv.s.v
        push.s "walk"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        call.i draw_skeleton_instance/11
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
