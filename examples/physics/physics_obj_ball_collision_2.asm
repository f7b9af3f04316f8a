; Generated from physics.gold: each statement is the comment above its code.
; let self.bounced = True
        push.b true
        conv.b.v
        pop.v.v self.bounced
