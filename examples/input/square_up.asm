; Keyboard event of obj_square for the up arrow: 4 pixels up each frame it is held.
        push.v self.y
        pushi.e 4
        sub.i.v
        pop.v.v self.y
