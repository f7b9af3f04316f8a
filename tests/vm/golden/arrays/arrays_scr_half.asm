; Generated from arrays.gold: each statement is the comment above its code.
; return 0.5
        push.d 0.5
        conv.d.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
