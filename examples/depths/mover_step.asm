; Step event of obj_mover (the white square, placed by its depth on a layer the runner makes for
; it): a small step on frame 10 takes its layer along; on frame 30 it jumps to depth 50, onto a new
; layer in front of every other, and the layer it leaves is destroyed.
        push.v global.frame
        pushi.e 10
        set.i.v eq
        bf not_ten
        pushi.e 240
        conv.i.v
        pop.v.v self.depth
not_ten:
        push.v global.frame
        pushi.e 30
        set.i.v eq
        bf done
        pushi.e 50
        conv.i.v
        pop.v.v self.depth
done:
