; Generated from sprite_add.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"textures": [{"name": "tex_walker", "file": "skel/walker.png", "kind": "png"}], "page_entries": [{"name": "pe_walker", "texture": "tex_walker"}], "sprites": [{"name": "spr_box", "png": "box16.png"}, {"name": "spr_walker", "frames": ["pe_walker"], "bbox": [0, 0, 63, 31], "skeleton": {"json": "skel/walker.json", "atlas": "skel/walker.atlas", "format": 3}}]}}
; sprites: spr_box (0, 16x16 from a page), spr_walker (1, skeleton); strip3.png (48x8) lies beside the data file
; a PNG beside the data file: a new sprite after the last slot, named by its index, cut into 3 frames
; let s = sprite_add("strip3.png", 3, 0, 0, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "strip3.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v local.s
; show [s, sprite_exists(s), sprite_get_number(s), sprite_get_width(s), sprite_get_height(s), sprite_get_xoffset(s), sprite_get_yoffset(s), sprite_get_name(s)]
        pushloc.v s
        call.i sprite_get_name/1
        pushloc.v s
        call.i sprite_get_yoffset/1
        pushloc.v s
        call.i sprite_get_xoffset/1
        pushloc.v s
        call.i sprite_get_height/1
        pushloc.v s
        call.i sprite_get_width/1
        pushloc.v s
        call.i sprite_get_number/1
        pushloc.v s
        call.i sprite_exists/1
        pushloc.v s
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show asset_get_index(sprite_get_name(s)) == s
        pushloc.v s
        call.i sprite_get_name/1
        call.i asset_get_index/1
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; a data address (a 3x2 PNG in Base64)
; let u = sprite_add("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAEElEQVR42mNgaPj/H46ROQC4Cg712gSt1wAAAABJRU5ErkJggg==", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAEElEQVR42mNgaPj/H46ROQC4Cg712gSt1wAAAABJRU5ErkJggg=="
        conv.s.v
        call.i sprite_add/6
        pop.v.v local.u
; show [u, sprite_get_width(u), sprite_get_height(u)]
        pushloc.v u
        call.i sprite_get_height/1
        pushloc.v u
        call.i sprite_get_width/1
        pushloc.v u
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a missing file gives -1 and takes no slot: the next sprite gets the index after u
; show sprite_add("missing.png", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "missing.png"
        conv.s.v
        call.i sprite_add/6
        call.i show_debug_message/1
        popz.v
; three frames of 16x8 saved as one 48x8 strip, and one frame alone, read back
; do sprite_save_strip(s, "strip_out.png")
        push.s "strip_out.png"
        conv.s.v
        pushloc.v s
        call.i sprite_save_strip/2
        popz.v
; let r = sprite_add("strip_out.png", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "strip_out.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v local.r
; show [r, sprite_get_width(r), sprite_get_height(r)]
        pushloc.v r
        call.i sprite_get_height/1
        pushloc.v r
        call.i sprite_get_width/1
        pushloc.v r
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do sprite_save(s, 1, "frame1.png")
        push.s "frame1.png"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i sprite_save/3
        popz.v
; let f = sprite_add("frame1.png", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "frame1.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v local.f
; show [sprite_get_width(f), sprite_get_height(f)]
        pushloc.v f
        call.i sprite_get_height/1
        pushloc.v f
        call.i sprite_get_width/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; only a frame kept as a bitmap is saved: a frame past the last (not wrapped), a negative one and a
; frame of a data-file sprite write nothing
; do sprite_save(s, 3, "frame3.png")
        push.s "frame3.png"
        conv.s.v
        push.d 3.0
        conv.d.v
        pushloc.v s
        call.i sprite_save/3
        popz.v
; do sprite_save(s, -1, "frame_m1.png")
        push.s "frame_m1.png"
        conv.s.v
        push.d -1.0
        conv.d.v
        pushloc.v s
        call.i sprite_save/3
        popz.v
; do sprite_save(0, 0, "page0.png")
        push.s "page0.png"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_save/3
        popz.v
; show [file_exists("frame3.png"), file_exists("frame_m1.png"), file_exists("page0.png")]
        push.s "page0.png"
        conv.s.v
        call.i file_exists/1
        push.s "frame_m1.png"
        conv.s.v
        call.i file_exists/1
        push.s "frame3.png"
        conv.s.v
        call.i file_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a sprite of the data file keeps no frame bitmaps: its strip is not written
; do sprite_save_strip(0, "none.png")
        push.s "none.png"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i sprite_save_strip/2
        popz.v
; show file_exists("none.png")
        push.s "none.png"
        conv.s.v
        call.i file_exists/1
        call.i show_debug_message/1
        popz.v
; from a surface: a size of 0 makes nothing; a rectangle past the surface keeps its size (transparent
; outside it); one larger than a sprite frame may be leaves the sprite empty
; show sprite_create_from_surface(0, 0, 0, 0, 4, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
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
        call.i sprite_create_from_surface/9
        call.i show_debug_message/1
        popz.v
; let sf = surface_create(32, 16)
        push.d 16.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i surface_create/2
        pop.v.v local.sf
; let c = sprite_create_from_surface(sf, 8, 0, 16, 16, 0, 0, 4, 5)
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v sf
        call.i sprite_create_from_surface/9
        pop.v.v local.c
; show [sprite_get_number(c), sprite_get_width(c), sprite_get_height(c), sprite_get_xoffset(c), sprite_get_yoffset(c)]
        pushloc.v c
        call.i sprite_get_yoffset/1
        pushloc.v c
        call.i sprite_get_xoffset/1
        pushloc.v c
        call.i sprite_get_height/1
        pushloc.v c
        call.i sprite_get_width/1
        pushloc.v c
        call.i sprite_get_number/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let part = sprite_create_from_surface(sf, 24, 8, 16, 16, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 24.0
        conv.d.v
        pushloc.v sf
        call.i sprite_create_from_surface/9
        pop.v.v local.part
; show [sprite_get_number(part), sprite_get_width(part), sprite_get_height(part)]
        pushloc.v part
        call.i sprite_get_height/1
        pushloc.v part
        call.i sprite_get_width/1
        pushloc.v part
        call.i sprite_get_number/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let big = sprite_create_from_surface(sf, 24, 8, 2000000000, 2000000000, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2000000000.0
        conv.d.v
        push.d 2000000000.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 24.0
        conv.d.v
        pushloc.v sf
        call.i sprite_create_from_surface/9
        pop.v.v local.big
; show [sprite_exists(big), sprite_get_number(big)]
        pushloc.v big
        call.i sprite_get_number/1
        pushloc.v big
        call.i sprite_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a data-file sprite takes no surface frame until it is duplicated
; try sprite_add_from_surface(0, sf, 0, 0, 16, 16, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v sf
        push.d 0.0
        conv.d.v
        call.i sprite_add_from_surface/8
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
; let d = sprite_duplicate(0)
        push.d 0.0
        conv.d.v
        call.i sprite_duplicate/1
        pop.v.v local.d
; do sprite_add_from_surface(d, sf, 0, 0, 16, 16, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v sf
        pushloc.v d
        call.i sprite_add_from_surface/8
        popz.v
; show [sprite_get_number(d), sprite_get_width(d)]
        pushloc.v d
        call.i sprite_get_width/1
        pushloc.v d
        call.i sprite_get_number/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; merge appends the frames of the second; assign copies it into the first, which keeps its name
; do sprite_merge(d, s)
        pushloc.v s
        pushloc.v d
        call.i sprite_merge/2
        popz.v
; show sprite_get_number(d)
        pushloc.v d
        call.i sprite_get_number/1
        call.i show_debug_message/1
        popz.v
; do sprite_assign(d, s)
        pushloc.v s
        pushloc.v d
        call.i sprite_assign/2
        popz.v
; show [sprite_get_number(d), sprite_get_width(d), sprite_get_height(d), sprite_get_name(d) == sprite_get_name(s)]
        pushloc.v d
        call.i sprite_get_name/1
        pushloc.v s
        call.i sprite_get_name/1
        set.v.v eq
        conv.b.v
        pushloc.v d
        call.i sprite_get_height/1
        pushloc.v d
        call.i sprite_get_width/1
        pushloc.v d
        call.i sprite_get_number/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; skeleton sprites are refused, the destination checked before the source
; try sprite_assign(1, s)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        push.d 1.0
        conv.d.v
        call.i sprite_assign/2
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
; try sprite_assign(s, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i sprite_assign/2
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
; try sprite_merge(s, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i sprite_merge/2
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
; try sprite_duplicate(1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i sprite_duplicate/1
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
; delete twice: 1, then -1; the slot stays empty and checks of assign and merge see it missing
; show sprite_delete(r)
        pushloc.v r
        call.i sprite_delete/1
        call.i show_debug_message/1
        popz.v
; show sprite_delete(r)
        pushloc.v r
        call.i sprite_delete/1
        call.i show_debug_message/1
        popz.v
; show sprite_exists(r)
        pushloc.v r
        call.i sprite_exists/1
        call.i show_debug_message/1
        popz.v
; try sprite_assign(r, s)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        pushloc.v r
        call.i sprite_assign/2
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
; try sprite_merge(s, r)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v r
        pushloc.v s
        call.i sprite_merge/2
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
; replace loads into the same slot, which keeps its name; the index field of the result tells what happened:
; 1 replaced, 0 not (a missing file leaves the frames), -1 a deleted sprite
; let un = sprite_get_name(u)
        pushloc.v u
        call.i sprite_get_name/1
        pop.v.v local.un
; let rep = sprite_replace(u, "strip3.png", 3, 0, 0, 1, 2)
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "strip3.png"
        conv.s.v
        pushloc.v u
        call.i sprite_replace/7
        pop.v.v local.rep
; show [asset_get_index(rep), sprite_get_number(u), sprite_get_width(u), sprite_get_xoffset(u), sprite_get_yoffset(u), sprite_get_name(u) == un, asset_get_index(un) == u]
        pushloc.v un
        call.i asset_get_index/1
        pushloc.v u
        set.v.v eq
        conv.b.v
        pushloc.v u
        call.i sprite_get_name/1
        pushloc.v un
        set.v.v eq
        conv.b.v
        pushloc.v u
        call.i sprite_get_yoffset/1
        pushloc.v u
        call.i sprite_get_xoffset/1
        pushloc.v u
        call.i sprite_get_width/1
        pushloc.v u
        call.i sprite_get_number/1
        pushloc.v rep
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; let rep = sprite_replace(u, "missing.png", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "missing.png"
        conv.s.v
        pushloc.v u
        call.i sprite_replace/7
        pop.v.v local.rep
; show [asset_get_index(rep), sprite_get_number(u), sprite_get_width(u)]
        pushloc.v u
        call.i sprite_get_width/1
        pushloc.v u
        call.i sprite_get_number/1
        pushloc.v rep
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show asset_get_index(sprite_replace(r, "strip3.png", 1, 0, 0, 0, 0))
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "strip3.png"
        conv.s.v
        pushloc.v r
        call.i sprite_replace/7
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; a background load of a missing file: -1 at once, then the image-loaded event with status -3
; let glob_ext = sprite_add_ext("nothere.png", 0, 0, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "nothere.png"
        conv.s.v
        call.i sprite_add_ext/5
        pop.v.v global.ext
; show glob_ext
        push.v global.ext
        call.i show_debug_message/1
        popz.v
; a web address: the sprite exists at once, without frames, until its event
; let glob_web = sprite_add("http://127.0.0.1:9/none.png", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "http://127.0.0.1:9/none.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v global.web
; show [sprite_exists(glob_web), sprite_get_number(glob_web)]
        push.v global.web
        call.i sprite_get_number/1
        push.v global.web
        call.i sprite_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_seen = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.seen
; let glob_events = [0, 0]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v global.events
