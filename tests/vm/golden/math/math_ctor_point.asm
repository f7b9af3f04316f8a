; Generated from math.gold: each statement is the comment above its code.
; let self.x = x
        push.v arguments.argument0
        pop.v.v self.x
        push.s "no result"
        conv.s.v
        ret.v
