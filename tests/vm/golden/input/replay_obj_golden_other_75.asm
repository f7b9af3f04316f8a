; Generated from replay.gold: each statement is the comment above its code.
; the audio system reports itself through this event too, with its own keys
; if ds_map_find_value(bltn_async_load, "type") == "ReplayPlaybackStopped"
        push.s "type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "ReplayPlaybackStopped"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show ["playback stopped", glob_f, ds_map_size(bltn_async_load)]
        pushbltn.v async_load
        call.i ds_map_size/1
        push.v global.f
        push.s "playback stopped"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
