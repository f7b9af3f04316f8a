; Generated from arena.gold: each statement is the comment above its code.
; do path_start(0, 2, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i path_start/4
        popz.v
