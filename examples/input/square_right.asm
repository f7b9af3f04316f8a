; Keyboard event of obj_square for the right arrow: 4 pixels right each frame it is held.
        push.v self.x
        pushi.e 4
        add.i.v
        pop.v.v self.x
