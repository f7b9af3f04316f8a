; Generated from parked_scripts.gold: each statement is the comment above its code.
; show ["drawbegin", glob_frame]
        push.v global.frame
        push.s "drawbegin"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
