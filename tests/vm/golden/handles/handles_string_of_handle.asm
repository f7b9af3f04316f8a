; Generated from handles.gold: each statement is the comment above its code.
; return "ref script scr_one"
        push.s "ref script scr_one"
        conv.s.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
