; Generated from creation_context.gold: each statement is the comment above its code.
; show ["golden room start", bltn_event_type, bltn_event_number, instance_number(asset_get_index("obj_made"))]
        push.s "obj_made"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushbltn.v event_number
        pushbltn.v event_type
        push.s "golden room start"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
