; Step of the yellow mover: four pixels left and two up each frame.
        push.v self.x
        pushi.e 4
        sub.i.v
        pop.v.v self.x
        push.v self.y
        pushi.e 2
        sub.i.v
        pop.v.v self.y
