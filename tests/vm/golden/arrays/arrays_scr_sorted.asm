; Generated from arrays.gold: each statement is the comment above its code.
; let c = array_concat(a, [])
        call.i @@NewVXLArray@@/0
        push.v arguments.argument0
        call.i array_concat/2
        pop.v.v local.c
; do array_sort(c, True)
        push.b true
        conv.b.v
        pushloc.v c
        call.i array_sort/2
        popz.v
; return c
        pushloc.v c
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
