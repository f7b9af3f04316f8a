; Keyboard event of obj_square for the down arrow: 4 pixels down each frame it is held.
        push.v self.y
        pushi.e 4
        add.i.v
        pop.v.v self.y
