; Generated from arrays.gold: each statement is the comment above its code.
; do array_push(glob_resized, 100)
        push.d 100.0
        conv.d.v
        push.v global.resized
        call.i array_push/2
        popz.v
; return a - b
        push.v arguments.argument0
        push.v arguments.argument1
        sub.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
