; Generated from audio.gold: each statement is the comment above its code.
; do array_push(glob_queue_events, [ds_map_find_value(bltn_async_load, "queue_id") == glob_q, ds_map_find_value(bltn_async_load, "buffer_id") == glob_buf, ds_map_find_value(bltn_async_load, "queue_shutdown")])
        push.s "queue_shutdown"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "buffer_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.buf
        set.v.v eq
        conv.b.v
        push.s "queue_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.q
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        push.v global.queue_events
        call.i array_push/2
        popz.v
