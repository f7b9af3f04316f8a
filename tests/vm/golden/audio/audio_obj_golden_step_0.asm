; Generated from audio.gold: each statement is the comment above its code.
; if array_length(glob_ends) + array_length(glob_loaded) + array_length(glob_status) == 4
        push.v global.ends
        call.i array_length/1
        push.v global.loaded
        call.i array_length/1
        add.v.v
        push.v global.status
        call.i array_length/1
        add.v.v
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show ["system status", glob_status]
        push.v global.status
        push.s "system status"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show ["queue buffers", glob_queue_events]
        push.v global.queue_events
        push.s "queue buffers"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show ["group loaded", glob_loaded, audio_play_sound(2, 1, False) > 400000]
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i audio_play_sound/3
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v global.loaded
        push.s "group loaded"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show glob_ends
        push.v global.ends
        call.i show_debug_message/1
        popz.v
; show [audio_exists(glob_ended), audio_sound_get_asset(glob_ended), audio_is_playing(glob_ended)]
        push.v global.ended
        call.i audio_is_playing/1
        push.v global.ended
        call.i audio_sound_get_asset/1
        push.v global.ended
        call.i audio_exists/1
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
