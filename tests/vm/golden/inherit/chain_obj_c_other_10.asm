; Generated from chain.gold: each statement is the comment above its code.
; show ["c user 0", object_get_name(bltn_event_object)]
        pushbltn.v event_object
        call.i object_get_name/1
        push.s "c user 0"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do event_inherited()
        call.i event_inherited/0
        popz.v
; show ["c user 0 after", object_get_name(bltn_event_object)]
        pushbltn.v event_object
        call.i object_get_name/1
        push.s "c user 0 after"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
