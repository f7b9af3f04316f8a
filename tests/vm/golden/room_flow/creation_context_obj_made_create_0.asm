; Generated from creation_context.gold: each statement is the comment above its code.
; show ["made create", bltn_event_type, bltn_event_number, bltn_event_object == asset_get_index("obj_made")]
        pushbltn.v event_object
        push.s "obj_made"
        conv.s.v
        call.i asset_get_index/1
        set.v.v eq
        conv.b.v
        pushbltn.v event_number
        pushbltn.v event_type
        push.s "made create"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
