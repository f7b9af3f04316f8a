; Generated from spritemoments.gold: each statement is the comment above its code.
; show ["message", ds_map_find_value(bltn_event_data, "message"), ds_map_find_value(bltn_event_data, "event_type"), ds_map_find_value(bltn_event_data, "element_id") == glob_e]
        push.s "element_id"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.v global.e
        set.v.v eq
        conv.b.v
        push.s "event_type"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "message"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "message"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
