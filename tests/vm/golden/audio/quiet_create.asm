; Generated from quiet.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with quiet.mkjson-extra (one sound, and the option that sends audio errors to the console)
; audio errors do not raise: each failing getter answers its default
; show [audio_sound_length(99), audio_get_type(99), audio_sound_get_audio_group(99), audio_sound_get_gain(99), audio_sound_get_pitch(99)]
        push.d 99.0
        conv.d.v
        call.i audio_sound_get_pitch/1
        push.d 99.0
        conv.d.v
        call.i audio_sound_get_gain/1
        push.d 99.0
        conv.d.v
        call.i audio_sound_get_audio_group/1
        push.d 99.0
        conv.d.v
        call.i audio_get_type/1
        push.d 99.0
        conv.d.v
        call.i audio_sound_length/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [audio_get_name(99), audio_group_name(9), audio_sound_get_asset(400777), audio_sound_get_loop_start(99), audio_sound_get_track_position(99)]
        push.d 99.0
        conv.d.v
        call.i audio_sound_get_track_position/1
        push.d 99.0
        conv.d.v
        call.i audio_sound_get_loop_start/1
        push.d 400777.0
        conv.d.v
        call.i audio_sound_get_asset/1
        push.d 9.0
        conv.d.v
        call.i audio_group_name/1
        push.d 99.0
        conv.d.v
        call.i audio_get_name/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [audio_emitter_get_x(5), audio_emitter_get_vz(5), audio_emitter_get_gain(5), audio_emitter_get_pitch(5), audio_emitter_get_listener_mask(5), audio_emitter_get_bus(5)]
        push.d 5.0
        conv.d.v
        call.i audio_emitter_get_bus/1
        push.d 5.0
        conv.d.v
        call.i audio_emitter_get_listener_mask/1
        push.d 5.0
        conv.d.v
        call.i audio_emitter_get_pitch/1
        push.d 5.0
        conv.d.v
        call.i audio_emitter_get_gain/1
        push.d 5.0
        conv.d.v
        call.i audio_emitter_get_vz/1
        push.d 5.0
        conv.d.v
        call.i audio_emitter_get_x/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [audio_group_is_loaded(9), audio_group_get_gain(9), audio_group_load_progress(9), audio_group_get_assets(9), audio_group_unload(9)]
        push.d 9.0
        conv.d.v
        call.i audio_group_unload/1
        push.d 9.0
        conv.d.v
        call.i audio_group_get_assets/1
        push.d 9.0
        conv.d.v
        call.i audio_group_load_progress/1
        push.d 9.0
        conv.d.v
        call.i audio_group_get_gain/1
        push.d 9.0
        conv.d.v
        call.i audio_group_is_loaded/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [audio_sync_group_is_playing(3), audio_sync_group_is_paused(3), audio_sync_group_get_track_pos(3), audio_play_in_sync_group(3, 0)]
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i audio_play_in_sync_group/2
        push.d 3.0
        conv.d.v
        call.i audio_sync_group_get_track_pos/1
        push.d 3.0
        conv.d.v
        call.i audio_sync_group_is_paused/1
        push.d 3.0
        conv.d.v
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [audio_get_master_gain(2), audio_free_play_queue(201234), audio_free_buffer_sound(100055), audio_destroy_stream(300001)]
        push.d 300001.0
        conv.d.v
        call.i audio_destroy_stream/1
        push.d 100055.0
        conv.d.v
        call.i audio_free_buffer_sound/1
        push.d 201234.0
        conv.d.v
        call.i audio_free_play_queue/1
        push.d 2.0
        conv.d.v
        call.i audio_get_master_gain/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [lin_to_db(0.1), db_to_lin(20)]
        push.d 20.0
        conv.d.v
        call.i db_to_lin/1
        push.d 0.1
        conv.d.v
        call.i lin_to_db/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_emitter_gain(5, 1)
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i audio_emitter_gain/2
        popz.v
; do audio_sound_set_track_position(0, 9)
        push.d 9.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_sound_set_track_position/2
        popz.v
; do audio_falloff_set_model(99)
        push.d 99.0
        conv.d.v
        call.i audio_falloff_set_model/1
        popz.v
; do audio_bus_clear_emitters(bltn_audio_bus_main)
        pushbltn.v audio_bus_main
        call.i audio_bus_clear_emitters/1
        popz.v
; show audio_listener_get_data(3)
        push.d 3.0
        conv.d.v
        call.i audio_listener_get_data/1
        call.i show_debug_message/1
        popz.v
; show audio_get_listener_info(3)
        push.d 3.0
        conv.d.v
        call.i audio_get_listener_info/1
        call.i show_debug_message/1
        popz.v
; the sound of a voice is its sound id; a sound id has no listener mask
; let v = audio_play_sound(0, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i audio_play_sound/3
        pop.v.v local.v
; show [audio_sound_get_audio_group(v), audio_sound_length(v), audio_get_name(v), audio_sound_get_listener_mask(0)]
        push.d 0.0
        conv.d.v
        call.i audio_sound_get_listener_mask/1
        pushloc.v v
        call.i audio_get_name/1
        pushloc.v v
        call.i audio_sound_length/1
        pushloc.v v
        call.i audio_sound_get_audio_group/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a wrong reference kind for a sound
; try audio_play_sound(bltn_audio_bus_main, 1, False)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        pushbltn.v audio_bus_main
        call.i audio_play_sound/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; audio_throw_on_error turns raising back on
; do audio_throw_on_error(True)
        push.b true
        conv.b.v
        call.i audio_throw_on_error/1
        popz.v
; try audio_sound_length(99)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i audio_sound_length/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; do audio_throw_on_error(False)
        push.b false
        conv.b.v
        call.i audio_throw_on_error/1
        popz.v
; show audio_sound_length(99)
        push.d 99.0
        conv.d.v
        call.i audio_sound_length/1
        call.i show_debug_message/1
        popz.v
; deprecated calls answer nothing (the music query false)
; show [audio_play_music(0, False), audio_stop_music(), audio_pause_music(), audio_resume_music(), audio_music_gain(1, 0), audio_music_is_playing()]
        call.i audio_music_is_playing/0
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_music_gain/2
        call.i audio_resume_music/0
        call.i audio_pause_music/0
        call.i audio_stop_music/0
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i audio_play_music/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [audio_sync_group_debug(0), audio_debug(False), audio_system(), audio_sound_is_playable(0), audio_sound_is_playable(5)]
        push.d 5.0
        conv.d.v
        call.i audio_sound_is_playable/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_is_playable/1
        call.i audio_system/0
        push.b false
        conv.b.v
        call.i audio_debug/1
        push.d 0.0
        conv.d.v
        call.i audio_sync_group_debug/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
