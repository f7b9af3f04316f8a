; Generated from seqevents.gold: each statement is the comment above its code.
; show ["moment", bltn_event_data]
        pushbltn.v event_data
        push.s "moment"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
