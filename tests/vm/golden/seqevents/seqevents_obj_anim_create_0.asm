; Generated from seqevents.gold: each statement is the comment above its code.
; let self.image_speed = 1
        push.d 1.0
        conv.d.v
        pop.v.v self.image_speed
