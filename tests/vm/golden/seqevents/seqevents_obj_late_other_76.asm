; Generated from seqevents.gold: each statement is the comment above its code.
; show ["late", ds_map_find_value(bltn_event_data, "message")]
        push.s "message"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "late"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
