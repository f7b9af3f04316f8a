; Generated from fonts.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_digits", "png": "strip10.png", "strip": 10}]}}
; spr_digits (sprite 0) has 10 frames of 4 x 4; the game has no fonts of its own
; show [font_add_get_enable_aa(), font_exists(0), font_get_name(0)]
        push.d 0.0
        conv.d.v
        call.i font_get_name/1
        push.d 0.0
        conv.d.v
        call.i font_exists/1
        call.i font_add_get_enable_aa/0
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try font_get_first(3)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        call.i font_get_first/1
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
; a font file that cannot be loaded gives index -1 and adds nothing
; let bad = font_add("no_such_font_file.ttf", 12, False, False, 32, 127)
        push.d 127.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 12.0
        conv.d.v
        push.s "no_such_font_file.ttf"
        conv.s.v
        call.i font_add/6
        pop.v.v local.bad
; show [bad, font_exists(0)]
        push.d 0.0
        conv.d.v
        call.i font_exists/1
        pushloc.v bad
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a sprite font of 10 frames from 48 holds "0" to "9" and an added space: first is the space, last first + 11 glyphs
; let f = font_add_sprite(0, 48, True, 1)
        push.d 1.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 48.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i font_add_sprite/4
        pop.v.v local.f
; show [f, font_get_name(f), font_get_first(f), font_get_last(f), font_get_bold(f), font_get_italic(f)]
        pushloc.v f
        call.i font_get_italic/1
        pushloc.v f
        call.i font_get_bold/1
        pushloc.v f
        call.i font_get_last/1
        pushloc.v f
        call.i font_get_first/1
        pushloc.v f
        call.i font_get_name/1
        pushloc.v f
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let g = font_add_sprite_ext(0, "abcdefghij", False, 0)
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        push.s "abcdefghij"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i font_add_sprite_ext/4
        pop.v.v local.g
; show [font_get_name(g), font_get_first(g), font_get_last(g)]
        pushloc.v g
        call.i font_get_last/1
        pushloc.v g
        call.i font_get_first/1
        pushloc.v g
        call.i font_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try font_add_sprite(99, 48, True, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 48.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i font_add_sprite/4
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
; replacing keeps the index and the name
; show font_replace_sprite(f, 0, 65, True, 1)
        push.d 1.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 65.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i font_replace_sprite/5
        call.i show_debug_message/1
        popz.v
; show [font_get_name(f), font_get_first(f), font_get_last(f)]
        pushloc.v f
        call.i font_get_last/1
        pushloc.v f
        call.i font_get_first/1
        pushloc.v f
        call.i font_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [font_set_cache_size(f, 3), font_set_cache_size(0, 0)]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i font_set_cache_size/2
        push.d 3.0
        conv.d.v
        pushloc.v f
        call.i font_set_cache_size/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; delete twice: 1, then the report
; show font_delete(f)
        pushloc.v f
        call.i font_delete/1
        call.i show_debug_message/1
        popz.v
; try font_delete(f)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v f
        call.i font_delete/1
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
; show [font_exists(f), font_get_name(f), font_get_fontname(f)]
        pushloc.v f
        call.i font_get_fontname/1
        pushloc.v f
        call.i font_get_name/1
        pushloc.v f
        call.i font_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
