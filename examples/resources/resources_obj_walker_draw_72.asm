; Generated from resources.gold: each statement is the comment above its code.
; do draw_clear(0)
        push.d 0.0
        conv.d.v
        call.i draw_clear/1
        popz.v
