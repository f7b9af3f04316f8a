; Generated from audio.gold: each statement is the comment above its code.
; if ds_map_find_value(bltn_async_load, "group_id") == 1
        push.s "group_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do array_push(glob_loaded, [ds_map_find_value(bltn_async_load, "type"), ds_map_find_value(bltn_async_load, "group_id"), audio_group_is_loaded(1)])
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        push.s "group_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/3
        push.v global.loaded
        call.i array_push/2
        popz.v
if_end_0:
