; Step event of obj_player: the first pad's left stick moves the square up to 4 pixels a frame
; each way. Each statement is the comment above its code.
; x += gamepad_axis_value(0, gp_axislh) * 4
        push.i 32785
        conv.i.v
        pushi.e 0
        conv.i.v
        call.i gamepad_axis_value/2
        pushi.e 4
        mul.i.v
        push.v self.x
        add.v.v
        pop.v.v self.x
; y += gamepad_axis_value(0, gp_axislv) * 4
        push.i 32786
        conv.i.v
        pushi.e 0
        conv.i.v
        call.i gamepad_axis_value/2
        pushi.e 4
        mul.i.v
        push.v self.y
        add.v.v
        pop.v.v self.y
