; Generated from kinds.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with kinds.mkjson-extra (the sounds) as its extra JSON
; the kinds of the values the audio calls answer
; let e = audio_emitter_create()
        call.i audio_emitter_create/0
        pop.v.v local.e
; let v = audio_play_sound(0, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.v
; show ["emitters", typeof(e), typeof(audio_emitter_exists(e)), typeof(audio_emitter_get_x(e)), typeof(audio_emitter_get_gain(e)), typeof(audio_emitter_get_listener_mask(e)), typeof(audio_emitter_get_bus(e))]
        pushloc.v e
        call.i audio_emitter_get_bus/1
        call.i typeof/1
        pushloc.v e
        call.i audio_emitter_get_listener_mask/1
        call.i typeof/1
        pushloc.v e
        call.i audio_emitter_get_gain/1
        call.i typeof/1
        pushloc.v e
        call.i audio_emitter_get_x/1
        call.i typeof/1
        pushloc.v e
        call.i audio_emitter_exists/1
        call.i typeof/1
        pushloc.v e
        call.i typeof/1
        push.s "emitters"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show ["sounds", typeof(v), typeof(audio_is_playing(v)), typeof(audio_is_paused(v)), typeof(audio_exists(0)), typeof(audio_sound_is_playable(0)), typeof(audio_get_type(0)), typeof(audio_get_name(0)), typeof(audio_sound_get_asset(v)), typeof(audio_sound_get_audio_group(0)), typeof(audio_sound_length(0))]
        push.d 0.0
        conv.d.v
        call.i audio_sound_length/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_audio_group/1
        call.i typeof/1
        pushloc.v v
        call.i audio_sound_get_asset/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_get_name/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_get_type/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_is_playable/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_exists/1
        call.i typeof/1
        pushloc.v v
        call.i audio_is_paused/1
        call.i typeof/1
        pushloc.v v
        call.i audio_is_playing/1
        call.i typeof/1
        pushloc.v v
        call.i typeof/1
        push.s "sounds"
        conv.s.v
        call.i @@NewVXLArray@@/11
        call.i show_debug_message/1
        popz.v
; show ["voices", typeof(audio_sound_get_gain(v)), typeof(audio_sound_get_pitch(v)), typeof(audio_sound_get_track_position(v)), typeof(audio_sound_get_listener_mask(v)), typeof(audio_sound_get_loop(v)), typeof(audio_sound_get_loop_start(v))]
        pushloc.v v
        call.i audio_sound_get_loop_start/1
        call.i typeof/1
        pushloc.v v
        call.i audio_sound_get_loop/1
        call.i typeof/1
        pushloc.v v
        call.i audio_sound_get_listener_mask/1
        call.i typeof/1
        pushloc.v v
        call.i audio_sound_get_track_position/1
        call.i typeof/1
        pushloc.v v
        call.i audio_sound_get_pitch/1
        call.i typeof/1
        pushloc.v v
        call.i audio_sound_get_gain/1
        call.i typeof/1
        push.s "voices"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show ["listener", typeof(audio_listener_get_data(0)), typeof(audio_get_listener_count()), typeof(audio_get_listener_info(0)), typeof(audio_get_listener_mask()), typeof(audio_get_master_gain(0))]
        push.d 0.0
        conv.d.v
        call.i audio_get_master_gain/1
        call.i typeof/1
        call.i audio_get_listener_mask/0
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_get_listener_info/1
        call.i typeof/1
        call.i audio_get_listener_count/0
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_listener_get_data/1
        call.i typeof/1
        push.s "listener"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show ["engine", typeof(audio_system()), typeof(audio_system_is_available()), typeof(audio_system_is_initialised()), typeof(lin_to_db(1)), typeof(db_to_lin(1)), typeof(audio_music_is_playing())]
        call.i audio_music_is_playing/0
        call.i typeof/1
        push.d 1.0
        conv.d.v
        call.i db_to_lin/1
        call.i typeof/1
        push.d 1.0
        conv.d.v
        call.i lin_to_db/1
        call.i typeof/1
        call.i audio_system_is_initialised/0
        call.i typeof/1
        call.i audio_system_is_available/0
        call.i typeof/1
        call.i audio_system/0
        call.i typeof/1
        push.s "engine"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show ["groups", typeof(audio_group_is_loaded(0)), typeof(audio_group_load_progress(0)), typeof(audio_group_name(0)), typeof(audio_group_get_gain(0)), typeof(audio_group_load(1)), typeof(array_get(audio_group_get_assets(0), 0))]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_group_get_assets/1
        call.i array_get/2
        call.i typeof/1
        push.d 1.0
        conv.d.v
        call.i audio_group_load/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_group_get_gain/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_group_name/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_group_load_progress/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i typeof/1
        push.s "groups"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; let g = audio_create_sync_group(False)
        push.b false
        conv.b.v
        call.i audio_create_sync_group/1
        pop.v.v local.g
; show ["sync", typeof(g), typeof(audio_play_in_sync_group(g, 0)), typeof(audio_sync_group_is_playing(g)), typeof(audio_sync_group_is_paused(g)), typeof(audio_sync_group_get_track_pos(g))]
        pushloc.v g
        call.i audio_sync_group_get_track_pos/1
        call.i typeof/1
        pushloc.v g
        call.i audio_sync_group_is_paused/1
        call.i typeof/1
        pushloc.v g
        call.i audio_sync_group_is_playing/1
        call.i typeof/1
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i audio_play_in_sync_group/2
        call.i typeof/1
        pushloc.v g
        call.i typeof/1
        push.s "sync"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let b = audio_bus_create()
        call.i audio_bus_create/0
        pop.v.v local.b
; do audio_emitter_bus(e, b)
        pushloc.v b
        pushloc.v e
        call.i audio_emitter_bus/2
        popz.v
; show ["buses", typeof(b), typeof(array_get(audio_bus_get_emitters(b), 0)), typeof(b.bypass), typeof(b.gain), typeof(audio_effect_create(2).type), typeof(audio_effect_create(2).bypass), typeof(audio_effect_create(2).gain)]
        push.d 2.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.gain
        call.i typeof/1
        push.d 2.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.bypass
        call.i typeof/1
        push.d 2.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.type
        call.i typeof/1
        pushloc.v b
        pushi.e -9
        push.v stack.gain
        call.i typeof/1
        pushloc.v b
        pushi.e -9
        push.v stack.bypass
        call.i typeof/1
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i audio_bus_get_emitters/1
        call.i array_get/2
        call.i typeof/1
        pushloc.v b
        call.i typeof/1
        push.s "buses"
        conv.s.v
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; let buf = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.buf
; do buffer_fill(buf, 0, 1, 128, 10)
        push.d 10.0
        conv.d.v
        push.d 128.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v buf
        call.i buffer_fill/5
        popz.v
; let q = audio_create_play_queue(1, 8000, 0)
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_create_play_queue/3
        pop.v.v local.q
; let s = audio_create_buffer_sound(buf, 1, 8000, 0, 10, 0)
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i audio_create_buffer_sound/6
        pop.v.v local.s
; show ["queues", typeof(s), typeof(q), typeof(audio_queue_sound(q, buf, 0, 10))]
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v buf
        pushloc.v q
        call.i audio_queue_sound/4
        call.i typeof/1
        pushloc.v q
        call.i typeof/1
        pushloc.v s
        call.i typeof/1
        push.s "queues"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [typeof(audio_free_play_queue(q)), typeof(audio_free_buffer_sound(s))]
        pushloc.v s
        call.i audio_free_buffer_sound/1
        call.i typeof/1
        pushloc.v q
        call.i audio_free_play_queue/1
        call.i typeof/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show ["recording", typeof(audio_get_recorder_count())]
        call.i audio_get_recorder_count/0
        call.i typeof/1
        push.s "recording"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let st = audio_create_stream("kinds.win")
        push.s "kinds.win"
        conv.s.v
        call.i audio_create_stream/1
        pop.v.v local.st
; show ["streams", typeof(st), typeof(audio_destroy_stream(st))]
        pushloc.v st
        call.i audio_destroy_stream/1
        call.i typeof/1
        pushloc.v st
        call.i typeof/1
        push.s "streams"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
