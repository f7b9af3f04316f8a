; Generated from layer_passes.gold: each statement is the comment above its code.
; show ["begin", bltn_event_type, bltn_event_number, bltn_view_current]
        pushbltn.v view_current
        pushbltn.v event_number
        pushbltn.v event_type
        push.s "begin"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
