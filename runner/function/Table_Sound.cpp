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

// Maps the audio names that scripts call to their C++ routines and submits them to the function
// registry as one block. The third column is the argument count, and -1 marks a varying list, as
// in audio_play_sound, whereas audio_play_sound_ext has a fixed count of 1. Paired names are
// separate built-ins with separate routines, and their counts differ: audio_listener_position
// takes 3 arguments and audio_listener_set_position takes 4, just as audio_master_gain takes 1 and
// audio_set_master_gain takes 2. A count copied from the neighbouring row would therefore be wrong
// for such pairs. The deprecated music calls still hold the last six positions.
constexpr BuiltinRow kSound[] = {
    // Listeners and engine
    {"audio_listener_position", F_AudioListenerPosition, 3},
    {"audio_listener_velocity", F_AudioListenerVelocity, 3},
    {"audio_listener_set_position", F_AudioListenerSetPosition, 4},
    {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4},
    {"audio_listener_orientation", F_AudioListenerOrientation, 6},
    {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7},
    {"audio_listener_get_data", F_AudioListenerGetData, 1},
    {"audio_get_listener_count", F_AudioGetListenerCount, 0},
    {"audio_get_listener_info", F_AudioGetListenerInfo, 1},
    {"audio_get_listener_mask", F_AudioGetListenerMask, 0},
    {"audio_set_listener_mask", F_AudioSetListenerMask, 1},
    {"audio_master_gain", F_AudioMasterGain, 1},
    {"audio_set_master_gain", F_AudioSetMasterGain, 2},
    {"audio_get_master_gain", F_AudioGetMasterGain, 1},
    {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
    {"audio_channel_num", F_AudioChannelNum, 1},
    {"audio_system", F_AudioSystem, 0},
    {"audio_system_is_available", F_AudioSystemIsAvailable, 0},
    {"audio_system_is_initialised", F_AudioSystemIsInitialised, 0},
    {"audio_debug", F_AudioDebug, 1},
    {"audio_throw_on_error", F_AudioThrowOnError, 1},
    {"lin_to_db", F_LinToDb, 1},
    {"db_to_lin", F_DbToLin, 1},
    // Playing
    {"audio_play_sound", F_AudioPlaySound, -1},
    {"audio_play_sound_at", F_AudioPlaySoundAt, -1},
    {"audio_play_sound_on", F_AudioPlaySoundOn, -1},
    {"audio_play_sound_ext", F_AudioPlaySoundExt, 1},
    // Emitters
    {"audio_emitter_create", F_AudioEmitterCreate, 0},
    {"audio_emitter_free", F_AudioEmitterFree, 1},
    {"audio_emitter_exists", F_AudioEmitterExists, 1},
    {"audio_emitter_position", F_AudioEmitterPosition, 4},
    {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
    {"audio_emitter_get_x", F_AudioEmitterGetX, 1},
    {"audio_emitter_get_y", F_AudioEmitterGetY, 1},
    {"audio_emitter_get_z", F_AudioEmitterGetZ, 1},
    {"audio_emitter_get_vx", F_AudioEmitterGetVx, 1},
    {"audio_emitter_get_vy", F_AudioEmitterGetVy, 1},
    {"audio_emitter_get_vz", F_AudioEmitterGetVz, 1},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
    {"audio_emitter_gain", F_AudioEmitterGain, 2},
    {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
    {"audio_emitter_get_gain", F_AudioEmitterGetGain, 1},
    {"audio_emitter_get_pitch", F_AudioEmitterGetPitch, 1},
    {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2},
    {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1},
    {"audio_emitter_bus", F_AudioEmitterBus, 2},
    {"audio_emitter_get_bus", F_AudioEmitterGetBus, 1},
    // Sounds and voices
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_pause_all", F_AudioPauseAll, 0},
    {"audio_resume_all", F_AudioResumeAll, 0},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"audio_is_paused", F_AudioIsPaused, 1},
    {"audio_exists", F_AudioExists, 1},
    {"audio_sound_is_playable", F_AudioSoundIsPlayable, 1},
    {"audio_get_type", F_AudioGetType, 1},
    {"audio_get_name", F_AudioGetName, 1},
    {"audio_sound_get_asset", F_AudioSoundGetAsset, 1},
    {"audio_sound_get_audio_group", F_AudioSoundGetAudioGroup, 1},
    {"audio_sound_length", F_AudioSoundLength, 1},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_sound_get_gain", F_AudioSoundGetGain, 1},
    {"audio_sound_pitch", F_AudioSoundPitch, 2},
    {"audio_sound_get_pitch", F_AudioSoundGetPitch, 1},
    {"audio_sound_set_track_position", F_AudioSoundSetTrackPosition, 2},
    {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, 1},
    {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2},
    {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1},
    {"audio_sound_loop", F_AudioSoundLoop, 2},
    {"audio_sound_get_loop", F_AudioSoundGetLoop, 1},
    {"audio_sound_loop_start", F_AudioSoundLoopStart, 2},
    {"audio_sound_loop_end", F_AudioSoundLoopEnd, 2},
    {"audio_sound_get_loop_start", F_AudioSoundGetLoopStart, 1},
    {"audio_sound_get_loop_end", F_AudioSoundGetLoopEnd, 1},
    // Audio groups
    {"audio_group_load", F_AudioGroupLoad, 1},
    {"audio_group_unload", F_AudioGroupUnload, 1},
    {"audio_group_is_loaded", F_AudioGroupIsLoaded, 1},
    {"audio_group_load_progress", F_AudioGroupLoadProgress, 1},
    {"audio_group_name", F_AudioGroupName, 1},
    {"audio_group_stop_all", F_AudioGroupStopAll, 1},
    {"audio_group_set_gain", F_AudioGroupSetGain, 3},
    {"audio_group_get_gain", F_AudioGroupGetGain, 1},
    {"audio_group_get_assets", F_AudioGroupGetAssets, 1},
    // Sync groups
    {"audio_create_sync_group", F_AudioCreateSyncGroup, 1},
    {"audio_destroy_sync_group", F_AudioDestroySyncGroup, 1},
    {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 4},
    {"audio_start_sync_group", F_AudioStartSyncGroup, 1},
    {"audio_pause_sync_group", F_AudioPauseSyncGroup, 1},
    {"audio_resume_sync_group", F_AudioResumeSyncGroup, 1},
    {"audio_stop_sync_group", F_AudioStopSyncGroup, 1},
    {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1},
    {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1},
    {"audio_sync_group_is_paused", F_AudioSyncGroupIsPaused, 1},
    {"audio_sync_group_debug", F_AudioSyncGroupDebug, 1},
    // Buses and effects
    {"audio_bus_create", F_AudioBusCreate, 0},
    {"audio_bus_get_emitters", F_AudioBusGetEmitters, 1},
    {"audio_bus_clear_emitters", F_AudioBusClearEmitters, 1},
    {"audio_effect_create", F_AudioEffectCreate, -1},
    // Buffer sounds, play queues, streams and recording
    {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6},
    {"audio_free_buffer_sound", F_AudioFreeBufferSound, 1},
    {"audio_create_play_queue", F_AudioCreatePlayQueue, 3},
    {"audio_free_play_queue", F_AudioFreePlayQueue, 1},
    {"audio_queue_sound", F_AudioQueueSound, 4},
    {"audio_create_stream", F_AudioCreateStream, 1},
    {"audio_destroy_stream", F_AudioDestroyStream, 1},
    {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
    {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
    {"audio_start_recording", F_AudioStartRecording, 1},
    {"audio_stop_recording", F_AudioStopRecording, 1},
    // Deprecated
    {"audio_play_music", F_AudioPlayMusic, 2},
    {"audio_stop_music", F_AudioStopMusic, 0},
    {"audio_pause_music", F_AudioPauseMusic, 0},
    {"audio_resume_music", F_AudioResumeMusic, 0},
    {"audio_music_gain", F_AudioMusicGain, 2},
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
};
// Compares the real row count with the named constant instead of a literal, so the table and any
// other code that uses kSoundBuiltinCount cannot drift apart without a build error. The groups
// above add up as 23 + 4 + 20 + 29 + 9 + 11 + 4 + 11 + 6 = 117. A change in the number of rows
// needs the constant changed with it. As only the total is compared, a wrong routine, a wrong
// argument count or two exchanged rows pass unnoticed here.
static_assert(sizeof(kSound) / sizeof(kSound[0]) == kSoundBuiltinCount);

}  // namespace

// This is the one function here with external linkage, and thus the way the rows leave the unnamed
// namespace. Naming kSound as the template argument gives this table its own instantiation of
// FunctionTable_Register, distinct from the one made for kResource, with the length taken from the
// array type. The array is initialised at compile time, so the call does not depend on the order
// in which other files run their static initialisers.
void Sound_RegisterBuiltins() { FunctionTable_Register<kSound>(); }
