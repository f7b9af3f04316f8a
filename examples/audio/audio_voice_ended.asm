; The audio playback-ended event (other event 80): each voice's end, its sound and whether it was
; stopped (1) or played to its end (0).
        push.s "was_stopped"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "asset_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i audio_get_name/1
        push.s "audio demo: voice ended"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
