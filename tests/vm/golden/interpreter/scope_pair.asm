; scr_pair(a, b): a * 10 + b, so the result shows which argument is which.
        push.v arguments.argument0
        pushi.e 10
        mul.i.v
        push.v arguments.argument1
        add.v.v
        ret.v
