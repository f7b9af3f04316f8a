; Generated from layer_passes.gold: each statement is the comment above its code.
; show ["guibegin", bltn_view_current]
        pushbltn.v view_current
        push.s "guibegin"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
