; Generated from parked_scripts.gold: each statement is the comment above its code.
; show ["begin", bltn_event_number, glob_frame]
        push.v global.frame
        pushbltn.v event_number
        push.s "begin"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
