; Generated from gif.gold: each statement is the comment above its code.
; let out = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.out
; for i count
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.v arguments.argument2
        set.v.v lt
        bf for_end_0
; do array_push(out, buffer_peek(buf, start + i, 1))
        push.d 1.0
        conv.d.v
        push.v arguments.argument1
        pushloc.v i
        add.v.v
        push.v arguments.argument0
        call.i buffer_peek/3
        pushloc.v out
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; return out
        pushloc.v out
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
