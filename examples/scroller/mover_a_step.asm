; Step of the red mover: five pixels right and one down each frame, leaving a trail of orange
; tiles: tilemap_set_at_pixel(layer_tilemap_get_id("tiles"), 3, x, y).
        push.v self.x
        pushi.e 5
        add.i.v
        pop.v.v self.x
        push.v self.y
        pushi.e 1
        add.i.v
        pop.v.v self.y
        push.v self.y
        push.v self.x
        pushi.e 3
        conv.i.v
        push.s "tiles"
        conv.s.v
        call.i layer_tilemap_get_id/1
        call.i tilemap_set_at_pixel/4
        popz.v
