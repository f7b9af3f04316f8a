; Generated from scripts.gold: each statement is the comment above its code.
; return a + b
        push.v arguments.argument0
        push.v arguments.argument1
        add.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
