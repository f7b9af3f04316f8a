; Generated from json.gold: each statement is the comment above its code.
; return v * 2
        push.v arguments.argument0
        push.d 2.0
        conv.d.v
        mul.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
