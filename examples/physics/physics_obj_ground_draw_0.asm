; Generated from physics.gold: each statement is the comment above its code.
; do draw_set_colour(6333568)
        push.d 6333568.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; do physics_draw_debug()
        call.i physics_draw_debug/0
        popz.v
; do draw_line(0, 282, 60, 300)
        push.d 300.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 282.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i draw_line/4
        popz.v
; do draw_line(60, 300, 130, 292)
        push.d 292.0
        conv.d.v
        push.d 130.0
        conv.d.v
        push.d 300.0
        conv.d.v
        push.d 60.0
        conv.d.v
        call.i draw_line/4
        popz.v
; do draw_line(130, 292, 200, 300)
        push.d 300.0
        conv.d.v
        push.d 200.0
        conv.d.v
        push.d 292.0
        conv.d.v
        push.d 130.0
        conv.d.v
        call.i draw_line/4
        popz.v
; do draw_line(200, 300, 320, 300)
        push.d 300.0
        conv.d.v
        push.d 320.0
        conv.d.v
        push.d 300.0
        conv.d.v
        push.d 200.0
        conv.d.v
        call.i draw_line/4
        popz.v
; do draw_set_colour(16777215)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
