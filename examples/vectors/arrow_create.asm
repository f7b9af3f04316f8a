; The arrow is a vector sprite file beside the data file, added while the game runs and drawn as
; this instance's sprite. sprite_index = sprite_add("arrow.kzs", 0, false, false, 17, 0)
        push.d 0.0
        conv.d.v
        push.d 17.0
        conv.d.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.s "arrow.kzs"
        conv.s.v
        call.i sprite_add/6
        pop.v.v self.sprite_index
