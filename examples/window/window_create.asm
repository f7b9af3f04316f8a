; Generated from window.gold: each statement is the comment above its code.
; The window demo: a sprite added from the PNG beside the data file, a sprite made from a surface the
; game drew into, the skeleton rig switched to its second animation, and a caption. What the sprites
; report is printed; on the ninth frame the screen is saved into the save area and read back.
; do window_set_caption("Window demo")
        push.s "Window demo"
        conv.s.v
        call.i window_set_caption/1
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; let glob_emblem = sprite_add("emblem.png", 1, 0, 0, 16, 16)
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "emblem.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v global.emblem
; let sf = surface_create(64, 32)
        push.d 32.0
        conv.d.v
        push.d 64.0
        conv.d.v
        call.i surface_create/2
        pop.v.v local.sf
; do surface_set_target(sf)
        pushloc.v sf
        call.i surface_set_target/1
        popz.v
; do draw_clear_alpha(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i draw_clear_alpha/2
        popz.v
; do draw_rectangle_colour(0, 0, 63, 31, 255, 65280, 16711680, 16777215, False)
        push.b false
        conv.b.v
        push.d 16777215.0
        conv.d.v
        push.d 16711680.0
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 63.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i draw_rectangle_colour/9
        popz.v
; do draw_set_colour(0)
        push.d 0.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; do draw_circle(32, 16, 10, False)
        push.b false
        conv.b.v
        push.d 10.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i draw_circle/4
        popz.v
; do surface_reset_target()
        call.i surface_reset_target/0
        popz.v
; let glob_made = sprite_create_from_surface(sf, 0, 0, 64, 32, 0, 0, 32, 16)
        push.d 16.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v sf
        call.i sprite_create_from_surface/9
        pop.v.v global.made
; do surface_free(sf)
        pushloc.v sf
        call.i surface_free/1
        popz.v
; let info = sprite_get_info(glob_emblem)
        push.v global.emblem
        call.i sprite_get_info/1
        pop.v.v local.info
; show "emblem " + string(info.width) + "x" + string(info.height) + ", frames " + string(info.num_subimages) + ", origin " + string(info.xoffset) + "," + string(info.yoffset)
        push.s "emblem "
        conv.s.v
        pushloc.v info
        pushi.e -9
        push.v stack.width
        call.i string/1
        add.v.v
        push.s "x"
        conv.s.v
        add.v.v
        pushloc.v info
        pushi.e -9
        push.v stack.height
        call.i string/1
        add.v.v
        push.s ", frames "
        conv.s.v
        add.v.v
        pushloc.v info
        pushi.e -9
        push.v stack.num_subimages
        call.i string/1
        add.v.v
        push.s ", origin "
        conv.s.v
        add.v.v
        pushloc.v info
        pushi.e -9
        push.v stack.xoffset
        call.i string/1
        add.v.v
        push.s ","
        conv.s.v
        add.v.v
        pushloc.v info
        pushi.e -9
        push.v stack.yoffset
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
; let info = sprite_get_info(glob_made)
        push.v global.made
        call.i sprite_get_info/1
        pop.v.v local.info
; show "from surface " + string(info.width) + "x" + string(info.height) + ", frames " + string(info.num_subimages)
        push.s "from surface "
        conv.s.v
        pushloc.v info
        pushi.e -9
        push.v stack.width
        call.i string/1
        add.v.v
        push.s "x"
        conv.s.v
        add.v.v
        pushloc.v info
        pushi.e -9
        push.v stack.height
        call.i string/1
        add.v.v
        push.s ", frames "
        conv.s.v
        add.v.v
        pushloc.v info
        pushi.e -9
        push.v stack.num_subimages
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
