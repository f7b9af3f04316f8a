// The audio family's built-in table (117 rows, from audio_listener_position), registered by
// Sound_RegisterBuiltins in the "Sound.." group of InitVXLFunctions.
//
// To fill a row: write the routine in Function_Sound.cpp (arguments read there, the work done by
// one wrapper of runner/sound/AudioInterface.h), declare it in Function_Sound.h with KZ_BUILTIN and
// put it in place of kNotImplemented. Never insert, move or remove a row: its position is the
// built-in's index.
#include "runner/function/BuiltinTables.h"
#include "runner/function/FunctionTable.h"
#include "runner/function/Function_Sound.h"
#include "runner/function/Function_SoundBus.h"

namespace {

constexpr BuiltinRow kSound[] = {
    // Listeners and engine
    {"audio_listener_position", kNotImplemented, 3},
    {"audio_listener_velocity", kNotImplemented, 3},
    {"audio_listener_set_position", kNotImplemented, 4},
    {"audio_listener_set_velocity", kNotImplemented, 4},
    {"audio_listener_orientation", kNotImplemented, 6},
    {"audio_listener_set_orientation", kNotImplemented, 7},
    {"audio_listener_get_data", kNotImplemented, 1},
    {"audio_get_listener_count", kNotImplemented, 0},
    {"audio_get_listener_info", kNotImplemented, 1},
    {"audio_get_listener_mask", kNotImplemented, 0},
    {"audio_set_listener_mask", kNotImplemented, 1},
    {"audio_master_gain", kNotImplemented, 1},
    {"audio_set_master_gain", kNotImplemented, 2},
    {"audio_get_master_gain", kNotImplemented, 1},
    {"audio_falloff_set_model", kNotImplemented, 1},
    {"audio_channel_num", kNotImplemented, 1},
    {"audio_system", kNotImplemented, 0},
    {"audio_system_is_available", kNotImplemented, 0},
    {"audio_system_is_initialised", kNotImplemented, 0},
    {"audio_debug", kNotImplemented, 1},
    {"audio_throw_on_error", kNotImplemented, 1},
    {"lin_to_db", kNotImplemented, 1},
    {"db_to_lin", kNotImplemented, 1},
    // Playing
    {"audio_play_sound", F_AudioPlaySound, -1},
    {"audio_play_sound_at", kNotImplemented, -1},
    {"audio_play_sound_on", kNotImplemented, -1},
    {"audio_play_sound_ext", kNotImplemented, 1},
    // Emitters
    {"audio_emitter_create", kNotImplemented, 0},
    {"audio_emitter_free", kNotImplemented, 1},
    {"audio_emitter_exists", kNotImplemented, 1},
    {"audio_emitter_position", kNotImplemented, 4},
    {"audio_emitter_velocity", kNotImplemented, 4},
    {"audio_emitter_get_x", kNotImplemented, 1},
    {"audio_emitter_get_y", kNotImplemented, 1},
    {"audio_emitter_get_z", kNotImplemented, 1},
    {"audio_emitter_get_vx", kNotImplemented, 1},
    {"audio_emitter_get_vy", kNotImplemented, 1},
    {"audio_emitter_get_vz", kNotImplemented, 1},
    {"audio_emitter_falloff", kNotImplemented, 4},
    {"audio_emitter_gain", kNotImplemented, 2},
    {"audio_emitter_pitch", kNotImplemented, 2},
    {"audio_emitter_get_gain", kNotImplemented, 1},
    {"audio_emitter_get_pitch", kNotImplemented, 1},
    {"audio_emitter_set_listener_mask", kNotImplemented, 2},
    {"audio_emitter_get_listener_mask", kNotImplemented, 1},
    {"audio_emitter_bus", F_AudioEmitterBus, 2},
    {"audio_emitter_get_bus", F_AudioEmitterGetBus, 1},
    // Sounds and voices
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_pause_all", kNotImplemented, 0},
    {"audio_resume_all", kNotImplemented, 0},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"audio_is_paused", kNotImplemented, 1},
    {"audio_exists", kNotImplemented, 1},
    {"audio_sound_is_playable", kNotImplemented, 1},
    {"audio_get_type", kNotImplemented, 1},
    {"audio_get_name", kNotImplemented, 1},
    {"audio_sound_get_asset", kNotImplemented, 1},
    {"audio_sound_get_audio_group", kNotImplemented, 1},
    {"audio_sound_length", kNotImplemented, 1},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_sound_get_gain", kNotImplemented, 1},
    {"audio_sound_pitch", F_AudioSoundPitch, 2},
    {"audio_sound_get_pitch", kNotImplemented, 1},
    {"audio_sound_set_track_position", kNotImplemented, 2},
    {"audio_sound_get_track_position", kNotImplemented, 1},
    {"audio_sound_set_listener_mask", kNotImplemented, 2},
    {"audio_sound_get_listener_mask", kNotImplemented, 1},
    {"audio_sound_loop", kNotImplemented, 2},
    {"audio_sound_get_loop", kNotImplemented, 1},
    {"audio_sound_loop_start", kNotImplemented, 2},
    {"audio_sound_loop_end", kNotImplemented, 2},
    {"audio_sound_get_loop_start", kNotImplemented, 1},
    {"audio_sound_get_loop_end", kNotImplemented, 1},
    // Audio groups
    {"audio_group_load", kNotImplemented, 1},
    {"audio_group_unload", kNotImplemented, 1},
    {"audio_group_is_loaded", kNotImplemented, 1},
    {"audio_group_load_progress", kNotImplemented, 1},
    {"audio_group_name", kNotImplemented, 1},
    {"audio_group_stop_all", kNotImplemented, 1},
    {"audio_group_set_gain", kNotImplemented, 3},
    {"audio_group_get_gain", kNotImplemented, 1},
    {"audio_group_get_assets", kNotImplemented, 1},
    // Sync groups
    {"audio_create_sync_group", kNotImplemented, 1},
    {"audio_destroy_sync_group", kNotImplemented, 1},
    {"audio_play_in_sync_group", kNotImplemented, 4},
    {"audio_start_sync_group", kNotImplemented, 1},
    {"audio_pause_sync_group", kNotImplemented, 1},
    {"audio_resume_sync_group", kNotImplemented, 1},
    {"audio_stop_sync_group", kNotImplemented, 1},
    {"audio_sync_group_get_track_pos", kNotImplemented, 1},
    {"audio_sync_group_is_playing", kNotImplemented, 1},
    {"audio_sync_group_is_paused", kNotImplemented, 1},
    {"audio_sync_group_debug", kNotImplemented, 1},
    // Buses and effects
    {"audio_bus_create", F_AudioBusCreate, 0},
    {"audio_bus_get_emitters", F_AudioBusGetEmitters, 1},
    {"audio_bus_clear_emitters", F_AudioBusClearEmitters, 1},
    {"audio_effect_create", F_AudioEffectCreate, -1},
    // Buffer sounds, play queues, streams and recording
    {"audio_create_buffer_sound", kNotImplemented, 6},
    {"audio_free_buffer_sound", kNotImplemented, 1},
    {"audio_create_play_queue", kNotImplemented, 3},
    {"audio_free_play_queue", kNotImplemented, 1},
    {"audio_queue_sound", kNotImplemented, 4},
    {"audio_create_stream", kNotImplemented, 1},
    {"audio_destroy_stream", kNotImplemented, 1},
    {"audio_get_recorder_count", kNotImplemented, 0},
    {"audio_get_recorder_info", kNotImplemented, 1},
    {"audio_start_recording", kNotImplemented, 1},
    {"audio_stop_recording", kNotImplemented, 1},
    // Deprecated
    {"audio_play_music", kNotImplemented, 2},
    {"audio_stop_music", kNotImplemented, 0},
    {"audio_pause_music", kNotImplemented, 0},
    {"audio_resume_music", kNotImplemented, 0},
    {"audio_music_gain", kNotImplemented, 2},
    {"audio_music_is_playing", kNotImplemented, 0},
};
static_assert(sizeof(kSound) / sizeof(kSound[0]) == kSoundBuiltinCount);

}  // namespace

void Sound_RegisterBuiltins() { FunctionTable_Register<kSound>(); }
