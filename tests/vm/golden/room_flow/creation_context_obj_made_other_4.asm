; Generated from creation_context.gold: each statement is the comment above its code.
; show ["made room start", bltn_event_type, bltn_event_number]
        pushbltn.v event_number
        pushbltn.v event_type
        push.s "made room start"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
