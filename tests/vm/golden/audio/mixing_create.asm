; Generated from mixing.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with mixing.mkjson-extra (the sounds) as its extra JSON
; pausing and resuming everything reaches sync groups and voices alike
; let glob_g = audio_create_sync_group(False)
        push.b false
        conv.b.v
        call.i audio_create_sync_group/1
        pop.v.v global.g
; do audio_play_in_sync_group(glob_g, 0)
        push.d 0.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        popz.v
; do audio_play_in_sync_group(glob_g, 1)
        push.d 1.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        popz.v
; do audio_start_sync_group(glob_g)
        push.v global.g
        call.i audio_start_sync_group/1
        popz.v
; let glob_v = audio_play_sound(2, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v global.v
; do audio_pause_all()
        call.i audio_pause_all/0
        popz.v
; show [audio_sync_group_is_paused(glob_g), audio_is_paused(glob_v), audio_is_paused(2), audio_is_playing(2)]
        push.d 2.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 2.0
        conv.d.v
        call.i audio_is_paused/1
        push.v global.v
        call.i audio_is_paused/1
        push.v global.g
        call.i audio_sync_group_is_paused/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do audio_resume_all()
        call.i audio_resume_all/0
        popz.v
; show [audio_sync_group_is_paused(glob_g), audio_sync_group_is_playing(glob_g), audio_is_paused(glob_v)]
        push.v global.v
        call.i audio_is_paused/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        push.v global.g
        call.i audio_sync_group_is_paused/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; pausing a sound pauses each of its voices
; let glob_w = audio_play_sound(2, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v global.w
; do audio_pause_sound(2)
        push.d 2.0
        conv.d.v
        call.i audio_pause_sound/1
        popz.v
; show [audio_is_paused(glob_v), audio_is_paused(glob_w), audio_is_paused(2)]
        push.d 2.0
        conv.d.v
        call.i audio_is_paused/1
        push.v global.w
        call.i audio_is_paused/1
        push.v global.v
        call.i audio_is_paused/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_resume_sound(2)
        push.d 2.0
        conv.d.v
        call.i audio_resume_sound/1
        popz.v
; show [audio_is_paused(glob_v), audio_is_paused(glob_w), audio_is_paused(2)]
        push.d 2.0
        conv.d.v
        call.i audio_is_paused/1
        push.v global.w
        call.i audio_is_paused/1
        push.v global.v
        call.i audio_is_paused/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a freed emitter comes back with the defaults and the global listener mask
; let e = audio_emitter_create()
        call.i audio_emitter_create/0
        pop.v.v local.e
; do audio_emitter_gain(e, 0.3)
        push.d 0.3
        conv.d.v
        pushloc.v e
        call.i audio_emitter_gain/2
        popz.v
; do audio_emitter_pitch(e, 3)
        push.d 3.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_pitch/2
        popz.v
; do audio_emitter_position(e, 5, 6, 7)
        push.d 7.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_position/4
        popz.v
; do audio_emitter_set_listener_mask(e, 12)
        push.d 12.0
        conv.d.v
        pushloc.v e
        call.i audio_emitter_set_listener_mask/2
        popz.v
; let b = audio_bus_create()
        call.i audio_bus_create/0
        pop.v.v local.b
; do audio_emitter_bus(e, b)
        pushloc.v b
        pushloc.v e
        call.i audio_emitter_bus/2
        popz.v
; do audio_emitter_free(e)
        pushloc.v e
        call.i audio_emitter_free/1
        popz.v
; show [audio_bus_get_emitters(b), audio_bus_get_emitters(bltn_audio_bus_main)]
        pushbltn.v audio_bus_main
        call.i audio_bus_get_emitters/1
        pushloc.v b
        call.i audio_bus_get_emitters/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_set_listener_mask(6)
        push.d 6.0
        conv.d.v
        call.i audio_set_listener_mask/1
        popz.v
; let e2 = audio_emitter_create()
        call.i audio_emitter_create/0
        pop.v.v local.e2
; show [e2 == e, audio_emitter_get_gain(e2), audio_emitter_get_pitch(e2), audio_emitter_get_x(e2), audio_emitter_get_listener_mask(e2), audio_emitter_get_bus(e2) == bltn_audio_bus_main]
        pushloc.v e2
        call.i audio_emitter_get_bus/1
        pushbltn.v audio_bus_main
        set.v.v eq
        conv.b.v
        pushloc.v e2
        call.i audio_emitter_get_listener_mask/1
        pushloc.v e2
        call.i audio_emitter_get_x/1
        pushloc.v e2
        call.i audio_emitter_get_pitch/1
        pushloc.v e2
        call.i audio_emitter_get_gain/1
        pushloc.v e2
        pushloc.v e
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; do audio_set_listener_mask(1)
        push.d 1.0
        conv.d.v
        call.i audio_set_listener_mask/1
        popz.v
; a voice on an emitter takes the emitter's mask; a later mask on the emitter reaches its voices
; let u = audio_play_sound_on(e2, 2, True, 1)
        push.d 1.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 2.0
        conv.d.v
        pushloc.v e2
        call.i audio_play_sound_on/4
        pop.v.v local.u
; do audio_emitter_set_listener_mask(e2, 9)
        push.d 9.0
        conv.d.v
        pushloc.v e2
        call.i audio_emitter_set_listener_mask/2
        popz.v
; show [audio_sound_get_listener_mask(u), audio_emitter_get_listener_mask(e2)]
        pushloc.v e2
        call.i audio_emitter_get_listener_mask/1
        pushloc.v u
        call.i audio_sound_get_listener_mask/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_sound_set_listener_mask(u, 2)
        push.d 2.0
        conv.d.v
        pushloc.v u
        call.i audio_sound_set_listener_mask/2
        popz.v
; show [audio_sound_get_listener_mask(u), audio_emitter_get_listener_mask(e2)]
        pushloc.v e2
        call.i audio_emitter_get_listener_mask/1
        pushloc.v u
        call.i audio_sound_get_listener_mask/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; freeing the emitter stops its voice
; do audio_emitter_free(e2)
        pushloc.v e2
        call.i audio_emitter_free/1
        popz.v
; show [audio_exists(u), audio_is_playing(u)]
        pushloc.v u
        call.i audio_is_playing/1
        pushloc.v u
        call.i audio_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; stopping everything: the sync group notices at the next frame that no track plays
; do audio_stop_all()
        call.i audio_stop_all/0
        popz.v
; show [audio_exists(glob_v), audio_sync_group_is_playing(glob_g)]
        push.v global.g
        call.i audio_sync_group_is_playing/1
        push.v global.v
        call.i audio_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
