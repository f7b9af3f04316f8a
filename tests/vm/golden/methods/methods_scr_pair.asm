; Generated from methods.gold: each statement is the comment above its code.
; return a * 10 + b
        push.v arguments.argument0
        push.d 10.0
        conv.d.v
        mul.v.v
        push.v arguments.argument1
        add.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
