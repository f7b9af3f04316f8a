; Draw event of obj_video: the last picture, scaled four times, 256 x 192 at (32, 24).
        push.v self.pictures
        pushi.e 0
        set.i.v gt
        bf done
        pushi.e 192
        conv.i.v
        pushi.e 256
        conv.i.v
        pushi.e 24
        conv.i.v
        pushi.e 32
        conv.i.v
        push.v self.keep
        call.i draw_surface_stretched/5
        popz.v
done:
