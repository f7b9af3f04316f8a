; Generated from arena.gold: each statement is the comment above its code.
; let self.dx = 3
        push.d 3.0
        conv.d.v
        pop.v.v self.dx
; let self.dy = 2
        push.d 2.0
        conv.d.v
        pop.v.v self.dy
