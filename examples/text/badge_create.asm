; The badge is a PNG beside the data file, added while the game runs and drawn as this instance's
; sprite. sprite_index = sprite_add("badge.png", 1, false, false, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.s "badge.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v self.sprite_index
