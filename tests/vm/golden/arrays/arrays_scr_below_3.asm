; Generated from arrays.gold: each statement is the comment above its code.
; return v < 3
        push.v arguments.argument0
        push.d 3.0
        conv.d.v
        set.v.v lt
        conv.b.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
