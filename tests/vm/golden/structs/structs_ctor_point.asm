; Generated from structs.gold: each statement is the comment above its code.
; let self.v = v
        push.v arguments.argument0
        pop.v.v self.v
        push.s "no result"
        conv.s.v
        ret.v
