; Generated from syncload.gold: each statement is the comment above its code.
; let gid = ds_map_find_value(bltn_async_load, "group_id")
        push.s "group_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.gid
; show ["group loaded", gid]
        pushloc.v gid
        push.s "group loaded"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if gid == 1
        pushloc.v gid
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; if glob_phase == 0
        push.v global.phase
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let glob_phase = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.phase
; show [audio_group_is_loaded(1), audio_play_in_sync_group(glob_g, 0), audio_play_in_sync_group(glob_g, 3)]
        push.d 3.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        push.d 0.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show audio_group_unload(1)
        push.d 1.0
        conv.d.v
        call.i audio_group_unload/1
        call.i show_debug_message/1
        popz.v
; show audio_group_is_loaded(1)
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i show_debug_message/1
        popz.v
; do audio_start_sync_group(glob_g)
        push.v global.g
        call.i audio_start_sync_group/1
        popz.v
; show [audio_sync_group_is_playing(glob_g), audio_is_playing(0), audio_is_playing(3)]
        push.d 3.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_1:
; if glob_phase == 2
        push.v global.phase
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; let glob_phase = 3
        push.d 3.0
        conv.d.v
        pop.v.v global.phase
; do audio_start_sync_group(glob_g)
        push.v global.g
        call.i audio_start_sync_group/1
        popz.v
; show [audio_group_is_loaded(1), audio_sync_group_is_playing(glob_g), audio_is_playing(0), audio_is_playing(3)]
        push.d 3.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        push.d 1.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
if_end_0:
