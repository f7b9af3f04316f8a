; Keyboard event of obj_square for the left arrow: 4 pixels left each frame it is held.
        push.v self.x
        pushi.e 4
        sub.i.v
        pop.v.v self.x
