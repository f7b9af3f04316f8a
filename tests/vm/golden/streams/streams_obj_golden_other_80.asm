; Generated from streams.gold: each statement is the comment above its code.
; if ds_map_find_value(bltn_async_load, "sound_id") == glob_v
        push.s "sound_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do array_push(glob_ends, ["stream", ds_map_find_value(bltn_async_load, "asset_id") == glob_s, ds_map_find_value(bltn_async_load, "was_stopped")])
        push.s "was_stopped"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "asset_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.s
        set.v.v eq
        conv.b.v
        push.s "stream"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.v global.ends
        call.i array_push/2
        popz.v
if_end_0:
; if ds_map_find_value(bltn_async_load, "sound_id") == array_get(glob_voices, 2)
        push.s "sound_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.d 2.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do array_push(glob_ends, ["file", ds_map_find_value(bltn_async_load, "asset_id"), ds_map_find_value(bltn_async_load, "was_stopped")])
        push.s "was_stopped"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "asset_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "file"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.v global.ends
        call.i array_push/2
        popz.v
if_end_1:
