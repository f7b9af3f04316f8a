; Generated from statics.gold: each statement is the comment above its code.
; return new(ctor_a, v)
        push.v arguments.argument0
        push.i @ctor_a
        conv.i.v
        call.i @@NewVXLObject@@/2
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
