; Generated from seqevents.gold: each statement is the comment above its code.
; show ["spawn broadcast", ds_map_find_value(bltn_event_data, "message")]
        push.s "message"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "spawn broadcast"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
