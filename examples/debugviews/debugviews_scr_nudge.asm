; Generated from debugviews.gold: each statement is the comment above its code.
; set glob_ball.y = glob_ball.y + 8
        push.v global.ball
        pushi.e -9
        push.v stack.y
        push.d 8.0
        conv.d.v
        add.v.v
        push.v global.ball
        pushi.e -9
        pop.v.v stack.y
        push.s "no result"
        conv.s.v
        ret.v
