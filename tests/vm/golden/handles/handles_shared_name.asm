; Generated from handles.gold: each statement is the comment above its code.
; return 2
        push.d 2.0
        conv.d.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
