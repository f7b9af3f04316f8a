; Generated from layer_passes.gold: each statement is the comment above its code.
; show ["draw", bltn_view_current, self.depth]
        push.v self.depth
        pushbltn.v view_current
        push.s "draw"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
