; Generated from seqparams.gold: each statement is the comment above its code.
; let c = n.colormultiply
        push.v arguments.argument0
        pushi.e -9
        push.v stack.colormultiply
        pop.v.v local.c
; return [glob_inst.headPosition, n.posx, n.posy, n.rotation, n.scalex, n.scaley, n.xorigin, n.yorigin, n.imageindex, [round(array_get(c, 0) * 1000), round(array_get(c, 1) * 1000), round(array_get(c, 2) * 1000), round(array_get(c, 3) * 1000)]]
        push.d 3.0
        conv.d.v
        pushloc.v c
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 2.0
        conv.d.v
        pushloc.v c
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 1.0
        conv.d.v
        pushloc.v c
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.0
        conv.d.v
        pushloc.v c
        call.i array_get/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i @@NewVXLArray@@/4
        push.v arguments.argument0
        pushi.e -9
        push.v stack.imageindex
        push.v arguments.argument0
        pushi.e -9
        push.v stack.yorigin
        push.v arguments.argument0
        pushi.e -9
        push.v stack.xorigin
        push.v arguments.argument0
        pushi.e -9
        push.v stack.scaley
        push.v arguments.argument0
        pushi.e -9
        push.v stack.scalex
        push.v arguments.argument0
        pushi.e -9
        push.v stack.rotation
        push.v arguments.argument0
        pushi.e -9
        push.v stack.posy
        push.v arguments.argument0
        pushi.e -9
        push.v stack.posx
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/10
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
