; Create of the HUD: the health starts at 100, and a 3 x 1 tilemap of its own (grass, stone and a
; flipped trail tile) on a hidden layer, which the GUI pass draws with draw_tilemap.
        pushi.e 100
        conv.i.v
        pop.v.v self.hp
; self.mini_layer = layer_create(-100, "mini"); layer_set_visible(self.mini_layer, false)
        push.s "mini"
        conv.s.v
        pushi.e -100
        conv.i.v
        call.i layer_create/2
        pop.v.v self.mini_layer
        push.b false
        conv.b.v
        push.v self.mini_layer
        call.i layer_set_visible/2
        popz.v
; self.mini = layer_tilemap_create(self.mini_layer, 0, 0, 0, 3, 1)
        pushi.e 1
        conv.i.v
        pushi.e 3
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        push.v self.mini_layer
        call.i layer_tilemap_create/6
        pop.v.v self.mini
; tilemap_set(self.mini, 1, 0, 0); tilemap_set(self.mini, 2, 1, 0)
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e 1
        conv.i.v
        push.v self.mini
        call.i tilemap_set/4
        popz.v
        pushi.e 0
        conv.i.v
        pushi.e 1
        conv.i.v
        pushi.e 2
        conv.i.v
        push.v self.mini
        call.i tilemap_set/4
        popz.v
; tilemap_set(self.mini, tile_set_flip(3, true), 2, 0)
        pushi.e 0
        conv.i.v
        pushi.e 2
        conv.i.v
        push.b true
        conv.b.v
        pushi.e 3
        conv.i.v
        call.i tile_set_flip/2
        push.v self.mini
        call.i tilemap_set/4
        popz.v
