; Generated from methods.gold: each statement is the comment above its code.
; do array_resize(glob_victim, 0)
        push.d 0.0
        conv.d.v
        push.v global.victim
        call.i array_resize/2
        popz.v
; return [a, b, c]
        push.v arguments.argument2
        push.v arguments.argument1
        push.v arguments.argument0
        call.i @@NewVXLArray@@/3
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
