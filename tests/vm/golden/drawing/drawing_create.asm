; Generated from drawing.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; Colours: building, taking apart, hue/saturation/value and blending (both spellings)
; show [make_colour_rgb(255, 128, 0), make_color_rgb(300, 0, 0), colour_get_red(-1), color_get_blue(33488896)]
        push.d 33488896.0
        conv.d.v
        call.i color_get_blue/1
        push.d -1.0
        conv.d.v
        call.i colour_get_red/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 300.0
        conv.d.v
        call.i make_color_rgb/3
        push.d 0.0
        conv.d.v
        push.d 128.0
        conv.d.v
        push.d 255.0
        conv.d.v
        call.i make_colour_rgb/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [make_colour_hsv(0, 255, 255), make_colour_hsv(85, 255, 255), make_color_hsv(255, 255, 255), make_colour_hsv(40, 0, 128)]
        push.d 128.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i make_colour_hsv/3
        push.d 255.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 255.0
        conv.d.v
        call.i make_color_hsv/3
        push.d 255.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 85.0
        conv.d.v
        call.i make_colour_hsv/3
        push.d 255.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i make_colour_hsv/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [colour_get_hue(65280), color_get_hue(16711680), colour_get_saturation(8421504), colour_get_value(16777215)]
        push.d 16777215.0
        conv.d.v
        call.i colour_get_value/1
        push.d 8421504.0
        conv.d.v
        call.i colour_get_saturation/1
        push.d 16711680.0
        conv.d.v
        call.i color_get_hue/1
        push.d 65280.0
        conv.d.v
        call.i colour_get_hue/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [merge_colour(0, 16777215, 0.5), merge_color(1193046, 16777215, 0), merge_colour(1193046, 11259375, 1)]
        push.d 1.0
        conv.d.v
        push.d 11259375.0
        conv.d.v
        push.d 1193046.0
        conv.d.v
        call.i merge_colour/3
        push.d 0.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 1193046.0
        conv.d.v
        call.i merge_color/3
        push.d 0.5
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i merge_colour/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; Draw state: precision table, alpha bytes, colour bits, alignment
; do draw_set_circle_precision(5)
        push.d 5.0
        conv.d.v
        call.i draw_set_circle_precision/1
        popz.v
; show draw_get_circle_precision()
        call.i draw_get_circle_precision/0
        call.i show_debug_message/1
        popz.v
; do draw_set_circle_precision(63)
        push.d 63.0
        conv.d.v
        call.i draw_set_circle_precision/1
        popz.v
; show draw_get_circle_precision()
        call.i draw_get_circle_precision/0
        call.i show_debug_message/1
        popz.v
; do draw_set_circle_precision(1000)
        push.d 1000.0
        conv.d.v
        call.i draw_set_circle_precision/1
        popz.v
; show draw_get_circle_precision()
        call.i draw_get_circle_precision/0
        call.i show_debug_message/1
        popz.v
; do draw_set_alpha(0.999)
        push.d 0.999
        conv.d.v
        call.i draw_set_alpha/1
        popz.v
; show draw_get_alpha() * 255
        call.i draw_get_alpha/0
        push.d 255.0
        conv.d.v
        mul.v.v
        call.i show_debug_message/1
        popz.v
; do draw_set_alpha(2)
        push.d 2.0
        conv.d.v
        call.i draw_set_alpha/1
        popz.v
; show draw_get_alpha()
        call.i draw_get_alpha/0
        call.i show_debug_message/1
        popz.v
; do draw_set_colour(2131899478)
        push.d 2131899478.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; show draw_get_colour()
        call.i draw_get_colour/0
        call.i show_debug_message/1
        popz.v
; do draw_set_halign(5)
        push.d 5.0
        conv.d.v
        call.i draw_set_halign/1
        popz.v
; show draw_get_halign()
        call.i draw_get_halign/0
        call.i show_debug_message/1
        popz.v
; try draw_clear_ext(255)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 255.0
        conv.d.v
        call.i draw_clear_ext/1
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
; try draw_clear_ext(undefined, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i scr_undef/0
        call.i draw_clear_ext/2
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
; try draw_clear_depth(1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i draw_clear_depth/2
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
; Surfaces: sizes, formats, targets and their errors
; let s = surface_create(32, 16)
        push.d 16.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i surface_create/2
        pop.v.v local.s
; show [surface_exists(s), surface_get_width(s), surface_get_height(s), surface_get_format(s)]
        pushloc.v s
        call.i surface_get_format/1
        pushloc.v s
        call.i surface_get_height/1
        pushloc.v s
        call.i surface_get_width/1
        pushloc.v s
        call.i surface_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [surface_get_target(), surface_get_target_ext(4)]
        push.d 4.0
        conv.d.v
        call.i surface_get_target_ext/1
        call.i surface_get_target/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do surface_set_target(s)
        pushloc.v s
        call.i surface_set_target/1
        popz.v
; try surface_free(s)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        call.i surface_free/1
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
; show surface_exists(s)
        pushloc.v s
        call.i surface_exists/1
        call.i show_debug_message/1
        popz.v
; do surface_reset_target()
        call.i surface_reset_target/0
        popz.v
; show surface_resize(s, 8192, 8)
        push.d 8.0
        conv.d.v
        push.d 8192.0
        conv.d.v
        pushloc.v s
        call.i surface_resize/3
        call.i show_debug_message/1
        popz.v
; try surface_resize(s, 8193, 8)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 8.0
        conv.d.v
        push.d 8193.0
        conv.d.v
        pushloc.v s
        call.i surface_resize/3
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
; do surface_free(s)
        pushloc.v s
        call.i surface_free/1
        popz.v
; show [surface_exists(s), surface_get_width(s)]
        pushloc.v s
        call.i surface_get_width/1
        pushloc.v s
        call.i surface_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try surface_create(0, 4)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i surface_create/2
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
; try surface_create(4, 4, 8)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 8.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i surface_create/3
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
; try draw_surface(s, 0, 0)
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
        pushloc.v s
        call.i draw_surface/3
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
; Texture information and their errors
; try texture_global_scale(3)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        call.i texture_global_scale/1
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
; try sprite_get_convex_hull(0, 1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i sprite_get_convex_hull/3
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
; show sprite_get_convex_hull(99)
        push.d 99.0
        conv.d.v
        call.i sprite_get_convex_hull/1
        call.i show_debug_message/1
        popz.v
; show texture_get_uvs(0)
        push.d 0.0
        conv.d.v
        call.i texture_get_uvs/1
        call.i show_debug_message/1
        popz.v
; try draw_path(42, 0, 0, False)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 42.0
        conv.d.v
        call.i draw_path/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
