; Generated from methods.gold: each statement is the comment above its code.
; return [a, b, c]
        push.v arguments.argument2
        push.v arguments.argument1
        push.v arguments.argument0
        call.i @@NewVXLArray@@/3
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
