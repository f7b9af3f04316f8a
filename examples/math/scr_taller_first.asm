; scr_taller_first(a, b): the comparison of the bars, tallest first (b - a).
; return b - a
        push.v arguments.argument1
        push.v arguments.argument0
        sub.v.v
        ret.v
