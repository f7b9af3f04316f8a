; Generated from json.gold: each statement is the comment above its code.
; do array_push(glob_seen, key + "=" + string(value))
        push.v arguments.argument0
        push.s "="
        conv.s.v
        add.v.v
        push.v arguments.argument1
        call.i string/1
        add.v.v
        push.v global.seen
        call.i array_push/2
        popz.v
; return value
        push.v arguments.argument1
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
