; Generated from scripts.gold: each statement is the comment above its code.
; return bltn_argument_count
        pushbltn.v argument_count
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
