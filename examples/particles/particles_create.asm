; The particles demo's controller, create event: a fire stream and a smoke stream from emitters the
; script makes, and an empty system the designed system ps_sparkle bursts into. Each statement is the
; comment above its code.
; let self.sys = part_system_create()
        call.i part_system_create/0
        pop.v.v self.sys
; let self.fire = part_type_create()
        call.i part_type_create/0
        pop.v.v self.fire
; do part_type_shape(self.fire, 12)
        push.d 12.0
        conv.d.v
        push.v self.fire
        call.i part_type_shape/2
        popz.v
; do part_type_size(self.fire, 0.35, 0.55, -0.012, 0.05)
        push.d 0.05
        conv.d.v
        push.d -0.012
        conv.d.v
        push.d 0.55
        conv.d.v
        push.d 0.35
        conv.d.v
        push.v self.fire
        call.i part_type_size/5
        popz.v
; do part_type_colour3(self.fire, 0x40FFFF, 0x0080FF, 0x0000A0)
        push.d 160.0
        conv.d.v
        push.d 33023.0
        conv.d.v
        push.d 4259839.0
        conv.d.v
        push.v self.fire
        call.i part_type_colour3/4
        popz.v
; do part_type_alpha3(self.fire, 0.9, 0.7, 0)
        push.d 0.0
        conv.d.v
        push.d 0.7
        conv.d.v
        push.d 0.9
        conv.d.v
        push.v self.fire
        call.i part_type_alpha3/4
        popz.v
; do part_type_speed(self.fire, 1.2, 2.2, 0, 0.3)
        push.d 0.3
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.2
        conv.d.v
        push.d 1.2
        conv.d.v
        push.v self.fire
        call.i part_type_speed/5
        popz.v
; do part_type_direction(self.fire, 80, 100, 0, 8)
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 80.0
        conv.d.v
        push.v self.fire
        call.i part_type_direction/5
        popz.v
; do part_type_life(self.fire, 22, 34)
        push.d 34.0
        conv.d.v
        push.d 22.0
        conv.d.v
        push.v self.fire
        call.i part_type_life/3
        popz.v
; do part_type_blend(self.fire, True)
        push.b true
        conv.b.v
        push.v self.fire
        call.i part_type_blend/2
        popz.v
; let self.smoke = part_type_create()
        call.i part_type_create/0
        pop.v.v self.smoke
; do part_type_shape(self.smoke, 11)
        push.d 11.0
        conv.d.v
        push.v self.smoke
        call.i part_type_shape/2
        popz.v
; do part_type_size(self.smoke, 0.35, 0.5, 0.008, 0)
        push.d 0.0
        conv.d.v
        push.d 0.008
        conv.d.v
        push.d 0.5
        conv.d.v
        push.d 0.35
        conv.d.v
        push.v self.smoke
        call.i part_type_size/5
        popz.v
; do part_type_colour2(self.smoke, 0x585858, 0x282828)
        push.d 2631720.0
        conv.d.v
        push.d 5789784.0
        conv.d.v
        push.v self.smoke
        call.i part_type_colour2/3
        popz.v
; do part_type_alpha3(self.smoke, 0, 0.4, 0)
        push.d 0.0
        conv.d.v
        push.d 0.4
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.smoke
        call.i part_type_alpha3/4
        popz.v
; do part_type_speed(self.smoke, 0.7, 1.1, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.1
        conv.d.v
        push.d 0.7
        conv.d.v
        push.v self.smoke
        call.i part_type_speed/5
        popz.v
; do part_type_direction(self.smoke, 85, 100, 0, 4)
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 85.0
        conv.d.v
        push.v self.smoke
        call.i part_type_direction/5
        popz.v
; do part_type_orientation(self.smoke, 0, 360, 1, 0, False)
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 360.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.smoke
        call.i part_type_orientation/6
        popz.v
; do part_type_life(self.smoke, 45, 60)
        push.d 60.0
        conv.d.v
        push.d 45.0
        conv.d.v
        push.v self.smoke
        call.i part_type_life/3
        popz.v
; let self.smoke_em = part_emitter_create(self.sys)
        push.v self.sys
        call.i part_emitter_create/1
        pop.v.v self.smoke_em
; do part_emitter_region(self.sys, self.smoke_em, 66, 94, 150, 162, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 162.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 94.0
        conv.d.v
        push.d 66.0
        conv.d.v
        push.v self.smoke_em
        push.v self.sys
        call.i part_emitter_region/8
        popz.v
; do part_emitter_stream(self.sys, self.smoke_em, self.smoke, -2)
        push.d -2.0
        conv.d.v
        push.v self.smoke
        push.v self.smoke_em
        push.v self.sys
        call.i part_emitter_stream/4
        popz.v
; let self.fire_em = part_emitter_create(self.sys)
        push.v self.sys
        call.i part_emitter_create/1
        pop.v.v self.fire_em
; do part_emitter_region(self.sys, self.fire_em, 64, 96, 196, 206, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 206.0
        conv.d.v
        push.d 196.0
        conv.d.v
        push.d 96.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.v self.fire_em
        push.v self.sys
        call.i part_emitter_region/8
        popz.v
; do part_emitter_stream(self.sys, self.fire_em, self.fire, 4)
        push.d 4.0
        conv.d.v
        push.v self.fire
        push.v self.fire_em
        push.v self.sys
        call.i part_emitter_stream/4
        popz.v
; let self.burst = part_system_create()
        call.i part_system_create/0
        pop.v.v self.burst
; let self.frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.frames
