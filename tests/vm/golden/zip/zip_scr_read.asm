; Generated from zip.gold: each statement is the comment above its code.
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
; return string_replace_all(text, chr(13), "|")
        push.s "|"
        conv.s.v
        push.d 13.0
        conv.d.v
        call.i chr/1
        pushloc.v text
        call.i string_replace_all/3
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
