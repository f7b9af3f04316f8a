; Generated from moved_while_drawing.gold: each statement is the comment above its code.
; let glob_frame = glob_frame + 1
        push.v global.frame
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frame
; show ["step", glob_frame, layer_get_depth(glob_a), layer_get_depth(glob_b)]
        push.v global.b
        call.i layer_get_depth/1
        push.v global.a
        call.i layer_get_depth/1
        push.v global.frame
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_frame == 3
        push.v global.frame
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
