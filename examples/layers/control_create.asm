; Create event of obj_control: a tiled background made at run time, four gem sprite elements on
; the assets layer (still, doubled), a framed wrapped text element and one legacy tile (the purple
; half of spr_tiles, stretched).
; global.frame = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frame
; bg = layer_background_create("Background", spr_bg_blue)
        pushi.e @spr_bg_blue
        conv.i.v
        push.s "Background"
        conv.s.v
        call.i layer_background_create/2
        pop.v.v self.bg
; layer_background_htiled(bg, true)
        push.d 1.0
        conv.d.v
        push.v self.bg
        call.i layer_background_htiled/2
        popz.v
; layer_background_vtiled(bg, true)
        push.d 1.0
        conv.d.v
        push.v self.bg
        call.i layer_background_vtiled/2
        popz.v
; gem0 = layer_sprite_create("Assets", 48, 56, spr_gem)
        pushi.e @spr_gem
        conv.i.v
        push.d 56.0
        conv.d.v
        push.d 48.0
        conv.d.v
        push.s "Assets"
        conv.s.v
        call.i layer_sprite_create/4
        pop.v.v self.gem0
; layer_sprite_speed(gem0, 0)
        push.d 0.0
        conv.d.v
        push.v self.gem0
        call.i layer_sprite_speed/2
        popz.v
; layer_sprite_xscale(gem0, 2); layer_sprite_yscale(gem0, 2)
        push.d 2.0
        conv.d.v
        push.v self.gem0
        call.i layer_sprite_xscale/2
        popz.v
        push.d 2.0
        conv.d.v
        push.v self.gem0
        call.i layer_sprite_yscale/2
        popz.v
; gem1 = layer_sprite_create("Assets", 120, 56, spr_gem)
        pushi.e @spr_gem
        conv.i.v
        push.d 56.0
        conv.d.v
        push.d 120.0
        conv.d.v
        push.s "Assets"
        conv.s.v
        call.i layer_sprite_create/4
        pop.v.v self.gem1
; layer_sprite_speed(gem1, 0)
        push.d 0.0
        conv.d.v
        push.v self.gem1
        call.i layer_sprite_speed/2
        popz.v
; layer_sprite_xscale(gem1, 2); layer_sprite_yscale(gem1, 2)
        push.d 2.0
        conv.d.v
        push.v self.gem1
        call.i layer_sprite_xscale/2
        popz.v
        push.d 2.0
        conv.d.v
        push.v self.gem1
        call.i layer_sprite_yscale/2
        popz.v
; gem2 = layer_sprite_create("Assets", 192, 56, spr_gem)
        pushi.e @spr_gem
        conv.i.v
        push.d 56.0
        conv.d.v
        push.d 192.0
        conv.d.v
        push.s "Assets"
        conv.s.v
        call.i layer_sprite_create/4
        pop.v.v self.gem2
; layer_sprite_speed(gem2, 0)
        push.d 0.0
        conv.d.v
        push.v self.gem2
        call.i layer_sprite_speed/2
        popz.v
; layer_sprite_xscale(gem2, 2); layer_sprite_yscale(gem2, 2)
        push.d 2.0
        conv.d.v
        push.v self.gem2
        call.i layer_sprite_xscale/2
        popz.v
        push.d 2.0
        conv.d.v
        push.v self.gem2
        call.i layer_sprite_yscale/2
        popz.v
; gem3 = layer_sprite_create("Assets", 264, 56, spr_gem)
        pushi.e @spr_gem
        conv.i.v
        push.d 56.0
        conv.d.v
        push.d 264.0
        conv.d.v
        push.s "Assets"
        conv.s.v
        call.i layer_sprite_create/4
        pop.v.v self.gem3
; layer_sprite_speed(gem3, 0)
        push.d 0.0
        conv.d.v
        push.v self.gem3
        call.i layer_sprite_speed/2
        popz.v
; layer_sprite_xscale(gem3, 2); layer_sprite_yscale(gem3, 2)
        push.d 2.0
        conv.d.v
        push.v self.gem3
        call.i layer_sprite_xscale/2
        popz.v
        push.d 2.0
        conv.d.v
        push.v self.gem3
        call.i layer_sprite_yscale/2
        popz.v
; txt = layer_text_create("Assets", 16, 120, fnt_text, "Text elements wrap inside their frame; what overflows the frame is clipped away.")
        push.s "Text elements wrap inside their frame; what overflows the frame is clipped away."
        conv.s.v
        pushi.e @fnt_text
        conv.i.v
        push.d 120.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.s "Assets"
        conv.s.v
        call.i layer_text_create/5
        pop.v.v self.txt
; layer_text_framew(txt, 150)
        push.d 150.0
        conv.d.v
        push.v self.txt
        call.i layer_text_framew/2
        popz.v
; layer_text_frameh(txt, 44)
        push.d 44.0
        conv.d.v
        push.v self.txt
        call.i layer_text_frameh/2
        popz.v
; layer_text_wrap(txt, true)
        push.d 1.0
        conv.d.v
        push.v self.txt
        call.i layer_text_wrap/2
        popz.v
; layer_text_blend(txt, 0x80FFFF)
        push.d 8454143.0
        conv.d.v
        push.v self.txt
        call.i layer_text_blend/2
        popz.v
; tile = layer_tile_create("Assets", 200, 128, spr_tiles, 32, 0, 32, 32)
        push.d 32.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        pushi.e @spr_tiles
        conv.i.v
        push.d 128.0
        conv.d.v
        push.d 200.0
        conv.d.v
        push.s "Assets"
        conv.s.v
        call.i layer_tile_create/8
        pop.v.v self.tile
; layer_tile_xscale(tile, 2.5)
        push.d 2.5
        conv.d.v
        push.v self.tile
        call.i layer_tile_xscale/2
        popz.v
; layer_tile_alpha(tile, 0.8)
        push.d 0.8
        conv.d.v
        push.v self.tile
        call.i layer_tile_alpha/2
        popz.v
