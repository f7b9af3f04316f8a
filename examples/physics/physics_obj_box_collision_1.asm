; Generated from physics.gold: each statement is the comment above its code.
; let self.hits = self.hits + 1
        push.v self.hits
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v self.hits
