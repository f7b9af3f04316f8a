; Generated from callstack.gold: each statement is the comment above its code.
; return "text" - 1
        push.s "text"
        conv.s.v
        push.d 1.0
        conv.d.v
        sub.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
