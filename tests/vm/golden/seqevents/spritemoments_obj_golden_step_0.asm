; Generated from spritemoments.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["step", glob_f]
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; 0 to 3 forwards crossed 1 and 2; next 3 to 0 backwards crosses 2 and 1, the later first
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do layer_sprite_speed(glob_e, -3)
        push.d -3.0
        conv.d.v
        push.v global.e
        call.i layer_sprite_speed/2
        popz.v
if_end_0:
; 0 to -3 wraps to 3: only the moment without a function lies on the way
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
