; Step event of obj_player: the player's input of this frame moves it 4 pixels a frame each way.
; Each statement is the comment above its code.
; var inp = rollback_get_input()
        call.i rollback_get_input/0
        pop.v.v local.inp
; x += (inp.right - inp.left) * 4
        push.v local.inp
        pushi.e -9
        push.v stack.right
        push.v local.inp
        pushi.e -9
        push.v stack.left
        sub.v.v
        pushi.e 4
        mul.i.v
        push.v self.x
        add.v.v
        pop.v.v self.x
; y += (inp.down - inp.up) * 4
        push.v local.inp
        pushi.e -9
        push.v stack.down
        push.v local.inp
        pushi.e -9
        push.v stack.up
        sub.v.v
        pushi.e 4
        mul.i.v
        push.v self.y
        add.v.v
        pop.v.v self.y
