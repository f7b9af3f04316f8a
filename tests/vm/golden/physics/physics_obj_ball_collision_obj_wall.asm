; Generated from physics.gold: each statement is the comment above its code.
; if glob_f < 40
        push.v global.f
        push.d 40.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; show ["ball meets wall", self.phy_collision_points > 0, other.id == glob_wall]
        push.v other.id
        push.v global.wall
        set.v.v eq
        conv.b.v
        push.v self.phy_collision_points
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.s "ball meets wall"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let glob_f = 39
        push.d 39.0
        conv.d.v
        pop.v.v global.f
if_end_0:
