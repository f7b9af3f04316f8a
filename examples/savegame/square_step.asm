; Step event of the squares (64 x 64 in a 320 x 240 room): bounce off the edges, and on frame 45
; jump to the mirrored place, so the picture before the load differs from the saved one.
        push.v self.x
        push.d 0.0
        conv.d.v
        set.v.v lt
        bt flip_h
        push.v self.x
        push.d 256.0
        conv.d.v
        set.v.v gt
        bf keep_h
flip_h:
        push.v self.hspeed
        neg.v
        pop.v.v self.hspeed
keep_h:
        push.v self.y
        push.d 0.0
        conv.d.v
        set.v.v lt
        bt flip_v
        push.v self.y
        push.d 176.0
        conv.d.v
        set.v.v gt
        bf keep_v
flip_v:
        push.v self.vspeed
        neg.v
        pop.v.v self.vspeed
keep_v:
        push.v global.frame
        pushi.e 45
        set.i.v eq
        bf done
        push.d 256.0
        conv.d.v
        push.v self.x
        sub.v.v
        pop.v.v self.x
        push.d 176.0
        conv.d.v
        push.v self.y
        sub.v.v
        pop.v.v self.y
done:
