; Generated from moved_while_drawing.gold: each statement is the comment above its code.
; let n = layer_get_name(self.layer)
        push.v self.layer
        call.i layer_get_name/1
        pop.v.v local.n
; show ["draw", n]
        pushloc.v n
        push.s "draw"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if n != "c"
        pushloc.v n
        push.s "c"
        conv.s.v
        set.v.v ne
        conv.b.v
        conv.v.b
        bf if_end_0
; let glob_back = glob_back + 1
        push.v global.back
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.back
; do layer_depth(self.layer, glob_back)
        push.v global.back
        push.v self.layer
        call.i layer_depth/2
        popz.v
if_end_0:
