; Generated from queues.gold: each statement is the comment above its code.
; do array_push(glob_seen, [ds_map_find_value(bltn_async_load, "queue_id") == glob_q, array_get_index(glob_b, ds_map_find_value(bltn_async_load, "buffer_id")), ds_map_find_value(bltn_async_load, "queue_shutdown")])
        push.s "queue_shutdown"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "buffer_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.b
        call.i array_get_index/2
        push.s "queue_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.q
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        push.v global.seen
        call.i array_push/2
        popz.v
