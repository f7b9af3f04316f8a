; Global left-pressed mouse event of obj_square: a dot where the pointer is. Each statement is the
; comment above its code.
; do instance_create_depth(mouse_x, mouse_y, 0, obj_dot)
        pushi.e @obj_dot
        conv.i.v
        pushi.e 0
        conv.i.v
        pushbltn.v mouse_y
        pushbltn.v mouse_x
        call.i instance_create_depth/4
        popz.v
