; Generated from arrays.gold: each statement is the comment above its code.
; do show_debug_message(["reduce at", i])
        push.v arguments.argument2
        push.s "reduce at"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; return acc + v
        push.v arguments.argument0
        push.v arguments.argument1
        add.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
