; Generated from end_requests.gold: each statement is the comment above its code.
; show ["room end", room_get_name(bltn_room)]
        pushbltn.v room
        call.i room_get_name/1
        push.s "room end"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let t = instance_create_depth(0, 0, 0, asset_get_index("obj_t"))
        push.s "obj_t"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.t
; do room_goto(2)
        push.d 2.0
        conv.d.v
        call.i room_goto/1
        popz.v
; once the event's own request is pending, an instance made gets no create event
; let u = instance_create_depth(0, 0, 0, asset_get_index("obj_t"))
        push.s "obj_t"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.u
