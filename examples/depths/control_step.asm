; Step event of obj_control: count frames; on frame 20 "back" and "front" swap depths (their squares
; take the new depths); the stacking is printed on frames 1, 21 and 31.
        push.v global.frame
        pushi.e 1
        add.i.v
        pop.v.v global.frame
        pushi.e 0
        pop.v.i global.show
        push.v global.frame
        pushi.e 20
        set.i.v eq
        bf not_swap
        pushi.e 100
        conv.i.v
        push.s "back"
        conv.s.v
        call.i layer_depth/2
        popz.v
        pushi.e 300
        conv.i.v
        push.s "front"
        conv.s.v
        call.i layer_depth/2
        popz.v
not_swap:
        push.v global.frame
        pushi.e 1
        set.i.v eq
        bt show
        push.v global.frame
        pushi.e 21
        set.i.v eq
        bt show
        push.v global.frame
        pushi.e 31
        set.i.v eq
        bf done
show:
        pushi.e 1
        pop.v.i global.show
        push.v global.frame
        push.s "frame {0}"
        conv.s.v
        call.i show_debug_message/2
        popz.v
done:
