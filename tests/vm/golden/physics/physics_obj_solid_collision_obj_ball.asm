; Generated from physics.gold: each statement is the comment above its code.
; if glob_f < 40
        push.v global.f
        push.d 40.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; show ["solid meets ball", other.id == glob_ball, self.id == glob_wall]
        push.v self.id
        push.v global.wall
        set.v.v eq
        conv.b.v
        push.v other.id
        push.v global.ball
        set.v.v eq
        conv.b.v
        push.s "solid meets ball"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show ["wall normal", glob_wall.phy_col_normal_x[0], glob_wall.phy_col_normal_y[0], glob_wall.phy_collision_y[0] > 85, glob_wall.phy_collision_y[0] < 100]
        push.v global.wall
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.phy_collision_y[]
        push.d 100.0
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v global.wall
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.phy_collision_y[]
        push.d 85.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v global.wall
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.phy_col_normal_y[]
        push.v global.wall
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.phy_col_normal_x[]
        push.s "wall normal"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
if_end_0:
