; The GUI pass of the HUD: a health bar across the middle of the window (its value falls by one a
; frame from 100), a stone tile beside it drawn straight from the tile set, and the HUD's own tilemap
; top right.
; draw_healthbar(240, 8, 400, 22, hp, 0x000000, 0x0000FF, 0x00FF00, 0, true, true)
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        pushi.e 0
        conv.i.v
        push.d 65280.0
        conv.d.v
        push.d 255.0
        conv.d.v
        pushi.e 0
        conv.i.v
        push.v self.hp
        pushi.e 22
        conv.i.v
        push.d 400.0
        conv.d.v
        pushi.e 8
        conv.i.v
        push.d 240.0
        conv.d.v
        call.i draw_healthbar/11
        popz.v
; draw_tile(0, 2, 0, 404, -1): the stone tile of tile set 0 at frame 0
        pushi.e -1
        conv.i.v
        push.d 404.0
        conv.d.v
        pushi.e 0
        conv.i.v
        pushi.e 2
        conv.i.v
        pushi.e 0
        conv.i.v
        call.i draw_tile/5
        popz.v
; draw_tilemap(self.mini, 536, 4): the HUD's own three tiles in the top-right corner
        push.d 4.0
        conv.d.v
        push.d 536.0
        conv.d.v
        push.v self.mini
        call.i draw_tilemap/3
        popz.v
