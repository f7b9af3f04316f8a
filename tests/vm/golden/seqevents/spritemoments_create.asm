; Generated from spritemoments.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with spritemoments.mkjson-extra (the sprite and the layer) as its extra JSON
; spr_m's own 6-frame looping sequence moves 1 frame per game frame; moments at 1 (scr_m1), 2
; (scr_m2) and 4 (a function that does not exist), the message "two" at 2. A sprite element on the
; layer "seqs" shows it at image speed 3: its moments run after the step events and the sprite
; messages, in the order its head crossed them, with the sprite's sequence as self.
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_e = layer_sprite_create("seqs", 0, 0, asset_get_index("spr_m"))
        push.s "spr_m"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sprite_create/4
        pop.v.v global.e
; do layer_sprite_speed(glob_e, 3)
        push.d 3.0
        conv.d.v
        push.v global.e
        call.i layer_sprite_speed/2
        popz.v
