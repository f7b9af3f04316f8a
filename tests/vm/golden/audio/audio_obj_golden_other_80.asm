; Generated from audio.gold: each statement is the comment above its code.
; let id = ds_map_find_value(bltn_async_load, "sound_id")
        push.s "sound_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.id
; if id == glob_stopped
        pushloc.v id
        push.v global.stopped
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do array_push(glob_ends, ["stopped", ds_map_find_value(bltn_async_load, "asset_id"), ds_map_find_value(bltn_async_load, "was_stopped")])
        push.s "was_stopped"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "asset_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "stopped"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.v global.ends
        call.i array_push/2
        popz.v
if_end_0:
; if id == glob_ended
        pushloc.v id
        push.v global.ended
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do array_push(glob_ends, ["ended", ds_map_find_value(bltn_async_load, "asset_id"), ds_map_find_value(bltn_async_load, "was_stopped")])
        push.s "was_stopped"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "asset_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "ended"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.v global.ends
        call.i array_push/2
        popz.v
if_end_1:
