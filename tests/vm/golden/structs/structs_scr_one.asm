; Generated from structs.gold: each statement is the comment above its code.
; return 1
        push.d 1.0
        conv.d.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
