; Generated from arrays.gold: each statement is the comment above its code.
; return v % 2 == 0
        push.v arguments.argument0
        push.d 2.0
        conv.d.v
        mod.v.v
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
