; Create event of obj_control: the frame count, and one more layer made at run time ("made", at
; depth 150, between "middle" and "front") with the yellow square on it.
        pushi.e 0
        pop.v.i global.frame
        pushi.e 0
        pop.v.i global.show
        push.s "made"
        conv.s.v
        pushi.e 150
        conv.i.v
        call.i layer_create/2
        pop.v.v self.made
        push.i @obj_yellow
        conv.i.v
        push.v self.made
        pushi.e 136
        conv.i.v
        pushi.e 168
        conv.i.v
        call.i instance_create_layer/4
        popz.v
