; Generated from window.gold: each statement is the comment above its code.
; do draw_set_colour(16777215)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; do draw_text(8, 8, window_get_caption())
        call.i window_get_caption/0
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
; do draw_sprite(glob_emblem, 0, 48, 80)
        push.d 80.0
        conv.d.v
        push.d 48.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.emblem
        call.i draw_sprite/4
        popz.v
; do draw_sprite_ext(glob_emblem, 0, 48, 150, 2, 2, 30, 16777215, 1)
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 48.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.emblem
        call.i draw_sprite_ext/9
        popz.v
; do draw_sprite_ext(glob_made, 0, 160, 80, 1.5, 1.5, 0, 16777215, 1)
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.5
        conv.d.v
        push.d 1.5
        conv.d.v
        push.d 80.0
        conv.d.v
        push.d 160.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.made
        call.i draw_sprite_ext/9
        popz.v
; do draw_sprite_ext(glob_made, 0, 160, 150, 1, 1, 0, 16777215, 0.5)
        push.d 0.5
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 160.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.made
        call.i draw_sprite_ext/9
        popz.v
; do draw_text(8, 220, "added | from a surface")
        push.s "added | from a surface"
        conv.s.v
        push.d 220.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
