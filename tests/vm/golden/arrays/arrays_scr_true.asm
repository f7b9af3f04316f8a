; Generated from arrays.gold: each statement is the comment above its code.
; return True
        push.b true
        conv.b.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
