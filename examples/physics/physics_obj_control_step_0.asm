; Generated from physics.gold: each statement is the comment above its code.
; if self.t < 60
        push.v self.t
        push.d 60.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; do physics_particle_create(0, 253 + (self.t % 2) * 4, 150, 0, 150, 16752704, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 16752704.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 253.0
        conv.d.v
        push.v self.t
        push.d 2.0
        conv.d.v
        mod.v.v
        push.d 4.0
        conv.d.v
        mul.v.v
        add.v.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_create/8
        popz.v
; do physics_particle_create(0, 267 - (self.t % 2) * 4, 150, 0, 150, 16752704, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 16752704.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 267.0
        conv.d.v
        push.v self.t
        push.d 2.0
        conv.d.v
        mod.v.v
        push.d 4.0
        conv.d.v
        mul.v.v
        sub.v.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_create/8
        popz.v
if_end_0:
; let self.t = self.t + 1
        push.v self.t
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v self.t
