; Generated from files.gold: each statement is the comment above its code.
; let b = buffer_load(name)
        push.v arguments.argument0
        call.i buffer_load/1
        pop.v.v local.b
; let text = buffer_read(b, 13)
        push.d 13.0
        conv.d.v
        pushloc.v b
        call.i buffer_read/2
        pop.v.v local.text
; do buffer_delete(b)
        pushloc.v b
        call.i buffer_delete/1
        popz.v
; return text
        pushloc.v text
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
