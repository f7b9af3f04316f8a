; Generated from scripts.gold: each statement is the comment above its code.
; return [bltn_argument_count, a, b, c]
        push.v arguments.argument2
        push.v arguments.argument1
        push.v arguments.argument0
        pushbltn.v argument_count
        call.i @@NewVXLArray@@/4
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
