; Step event: ps_sparkle bursts every 30 frames (in frames 15 and 45) and a medium firework goes off
; at depth -100 in frame 45. Each statement is the comment above its code.
; let self.frames = self.frames + 1
        push.v self.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v self.frames
; if self.frames % 30 == 15
        push.v self.frames
        push.d 30.0
        conv.d.v
        mod.v.v
        push.d 15.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do part_particles_burst(self.burst, 240, 70, ps_sparkle)
        push.i @ps_sparkle
        conv.i.v
        push.d 70.0
        conv.d.v
        push.d 240.0
        conv.d.v
        push.v self.burst
        call.i part_particles_burst/4
        popz.v
if_end_0:
; if self.frames == 45
        push.v self.frames
        push.d 45.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do effect_create_depth(-100, 3, 160, 100, 1, 0x40C0FF)
        push.d 4243711.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 160.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d -100.0
        conv.d.v
        call.i effect_create_depth/6
        popz.v
if_end_1:
