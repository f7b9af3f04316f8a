; Generated from arrays.gold: each statement is the comment above its code.
; return array_reduce(scr_sorted(a), scr_sum, 0) - array_reduce(scr_sorted(b), scr_sum, 0)
        push.d 0.0
        conv.d.v
        push.i @scr_sum
        conv.i.v
        push.v arguments.argument0
        call.i scr_sorted/1
        call.i array_reduce/3
        push.d 0.0
        conv.d.v
        push.i @scr_sum
        conv.i.v
        push.v arguments.argument1
        call.i scr_sorted/1
        call.i array_reduce/3
        sub.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
