; Generated from audio.gold: each statement is the comment above its code.
; do array_push(glob_status, [ds_map_find_value(bltn_async_load, "event_type"), ds_map_find_value(bltn_async_load, "status")])
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "event_type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/2
        push.v global.status
        call.i array_push/2
        popz.v
