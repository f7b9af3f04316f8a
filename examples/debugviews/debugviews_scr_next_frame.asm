; Generated from debugviews.gold: each statement is the comment above its code.
; set glob_ball.image_index = glob_ball.image_index + 1
        push.v global.ball
        pushi.e -9
        push.v stack.image_index
        push.d 1.0
        conv.d.v
        add.v.v
        push.v global.ball
        pushi.e -9
        pop.v.v stack.image_index
        push.s "no result"
        conv.s.v
        ret.v
