; Generated from scripts.gold: each statement is the comment above its code.
; return bltn_argument0 - bltn_argument1
        pushbltn.v argument0
        pushbltn.v argument1
        sub.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
