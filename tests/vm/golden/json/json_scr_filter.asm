; Generated from json.gold: each statement is the comment above its code.
; if is_real(value)
        push.v arguments.argument1
        call.i is_real/1
        conv.v.b
        bf if_end_0
; return value * 10
        push.v arguments.argument1
        push.d 10.0
        conv.d.v
        mul.v.v
        ret.v
if_end_0:
; return value
        push.v arguments.argument1
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
