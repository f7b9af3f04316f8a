; Generated from structs.gold: each statement is the comment above its code.
; do array_push(glob_walk, name + "=" + string(value))
        push.v arguments.argument0
        push.s "="
        conv.s.v
        add.v.v
        push.v arguments.argument1
        call.i string/1
        add.v.v
        push.v global.walk
        call.i array_push/2
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
