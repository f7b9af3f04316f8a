; Generated from physics.gold: each statement is the comment above its code.
; let self.hits = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.hits
