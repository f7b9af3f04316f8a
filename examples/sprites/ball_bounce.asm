; Collision event of obj_ball with obj_ball: turn round. The event runs only once the balls'
; precise masks meet, not when their boxes first overlap.
        push.v self.hspeed
        neg.v
        pop.v.v self.hspeed
