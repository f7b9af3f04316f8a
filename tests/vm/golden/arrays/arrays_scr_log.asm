; Generated from arrays.gold: each statement is the comment above its code.
; do show_debug_message(["foreach", v, i])
        push.v arguments.argument1
        push.v arguments.argument0
        push.s "foreach"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; return 0
        push.d 0.0
        conv.d.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
