; Generated from statics.gold: each statement is the comment above its code.
; return [s.count, s.label]
        push.v arguments.argument0
        pushi.e -9
        push.v stack.label
        push.v arguments.argument0
        pushi.e -9
        push.v stack.count
        call.i @@NewVXLArray@@/2
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
