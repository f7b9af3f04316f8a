; Generated from string_args.gold: each statement is the comment above its code.
; do array_push(glob_seen, ch + string(pos))
        push.v arguments.argument0
        push.v arguments.argument1
        call.i string/1
        add.v.v
        push.v global.seen
        call.i array_push/2
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
