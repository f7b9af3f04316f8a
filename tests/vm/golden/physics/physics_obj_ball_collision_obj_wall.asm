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
; the normal points away from the instance that asks; a negative point index is an error
; show ["ball normal", glob_ball.phy_col_normal_x[0], glob_ball.phy_col_normal_y[0]]
        push.v global.ball
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.phy_col_normal_y[]
        push.v global.ball
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.phy_col_normal_x[]
        push.s "ball normal"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try glob_ball.phy_collision_y[-1]
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.ball
        pushi.e -9
        push.d -1.0
        conv.d.v
        conv.v.i
        push.v stack.phy_collision_y[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; let glob_f = 39
        push.d 39.0
        conv.d.v
        pop.v.v global.f
if_end_0:
