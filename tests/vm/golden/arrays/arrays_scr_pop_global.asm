; Generated from arrays.gold: each statement is the comment above its code.
; do array_pop(glob_shrink_me)
        push.v global.shrink_me
        call.i array_pop/1
        popz.v
; return v * 10
        push.v arguments.argument0
        push.d 10.0
        conv.d.v
        mul.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
