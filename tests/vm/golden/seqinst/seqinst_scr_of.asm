; Generated from seqinst.gold: each statement is the comment above its code.
; let i = instance_find(obj, 0)
        push.d 0.0
        conv.d.v
        push.v arguments.argument0
        call.i instance_find/2
        pop.v.v local.i
; if i == -4
        pushloc.v i
        push.d -4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; return "none"
        push.s "none"
        conv.s.v
        ret.v
if_end_0:
; return [instance_exists(i), i.visible, i.x, i.y, i.image_angle, i.image_xscale, i.image_yscale, i.image_blend, round(i.image_alpha * 1000)]
        pushloc.v i
        pushi.e -9
        push.v stack.image_alpha
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v i
        pushi.e -9
        push.v stack.image_blend
        pushloc.v i
        pushi.e -9
        push.v stack.image_yscale
        pushloc.v i
        pushi.e -9
        push.v stack.image_xscale
        pushloc.v i
        pushi.e -9
        push.v stack.image_angle
        pushloc.v i
        pushi.e -9
        push.v stack.y
        pushloc.v i
        pushi.e -9
        push.v stack.x
        pushloc.v i
        pushi.e -9
        push.v stack.visible
        pushloc.v i
        call.i instance_exists/1
        call.i @@NewVXLArray@@/9
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
