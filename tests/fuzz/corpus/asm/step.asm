 ; Step event of obj_hello: count down and end the game when the count reaches 0.
        push.v self.steps_left
        pushi.e 1
        sub.i.v
        pop.v.v self.steps_left
        push.v self.steps_left
        pushi.e 0
        set.i.v le
        bf keep_going
        call.i game_end/0
        popz.v
keep_going:
