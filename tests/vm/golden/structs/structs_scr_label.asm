; Generated from structs.gold: each statement is the comment above its code.
; return self.label
        push.v self.label
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
