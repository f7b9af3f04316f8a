; Step event of obj_control: the gems turn at their own rates, step through their frames (an
; index that wraps by the frame count) and keep their tints; on frame 30 the background swaps to
; the green checker.
; global.frame = global.frame + 1
        push.v global.frame
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frame
; layer_sprite_angle(gem0, global.frame * 3)
        push.v global.frame
        push.d 3.0
        conv.d.v
        mul.v.v
        push.v self.gem0
        call.i layer_sprite_angle/2
        popz.v
; layer_sprite_index(gem0, global.frame * 0.125 + 0)
        push.v global.frame
        push.d 0.125
        conv.d.v
        mul.v.v
        push.d 0.0
        conv.d.v
        add.v.v
        push.v self.gem0
        call.i layer_sprite_index/2
        popz.v
; layer_sprite_blend(gem0, 0xffffff)
        push.d 16777215.0
        conv.d.v
        push.v self.gem0
        call.i layer_sprite_blend/2
        popz.v
; layer_sprite_angle(gem1, global.frame * 5)
        push.v global.frame
        push.d 5.0
        conv.d.v
        mul.v.v
        push.v self.gem1
        call.i layer_sprite_angle/2
        popz.v
; layer_sprite_index(gem1, global.frame * 0.125 + 1)
        push.v global.frame
        push.d 0.125
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        add.v.v
        push.v self.gem1
        call.i layer_sprite_index/2
        popz.v
; layer_sprite_blend(gem1, 0x8080ff)
        push.d 8421631.0
        conv.d.v
        push.v self.gem1
        call.i layer_sprite_blend/2
        popz.v
; layer_sprite_angle(gem2, global.frame * 7)
        push.v global.frame
        push.d 7.0
        conv.d.v
        mul.v.v
        push.v self.gem2
        call.i layer_sprite_angle/2
        popz.v
; layer_sprite_index(gem2, global.frame * 0.125 + 2)
        push.v global.frame
        push.d 0.125
        conv.d.v
        mul.v.v
        push.d 2.0
        conv.d.v
        add.v.v
        push.v self.gem2
        call.i layer_sprite_index/2
        popz.v
; layer_sprite_blend(gem2, 0x80ff80)
        push.d 8454016.0
        conv.d.v
        push.v self.gem2
        call.i layer_sprite_blend/2
        popz.v
; layer_sprite_angle(gem3, global.frame * 9)
        push.v global.frame
        push.d 9.0
        conv.d.v
        mul.v.v
        push.v self.gem3
        call.i layer_sprite_angle/2
        popz.v
; layer_sprite_index(gem3, global.frame * 0.125 + 3)
        push.v global.frame
        push.d 0.125
        conv.d.v
        mul.v.v
        push.d 3.0
        conv.d.v
        add.v.v
        push.v self.gem3
        call.i layer_sprite_index/2
        popz.v
; layer_sprite_blend(gem3, 0xff8080)
        push.d 16744576.0
        conv.d.v
        push.v self.gem3
        call.i layer_sprite_blend/2
        popz.v
;  if (global.frame == 30) layer_background_sprite(bg, spr_bg_green)
        push.v global.frame
        pushi.e 30
        set.i.v eq
        bf done
        pushi.e @spr_bg_green
        conv.i.v
        push.v self.bg
        call.i layer_background_sprite/2
        popz.v
done:
