; Generated from arrays.gold: each statement is the comment above its code.
; return i * i
        push.v arguments.argument0
        push.v arguments.argument0
        mul.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
