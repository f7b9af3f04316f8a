; Create event of obj_dot: a quarter-size square (8 x 8 pixels).
        push.d 0.25
        pop.v.d self.image_xscale
        push.d 0.25
        pop.v.d self.image_yscale
