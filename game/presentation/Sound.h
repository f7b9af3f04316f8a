// The sound manager: the volume globals and the registries of looped positional sounds, delayed
// player sounds and music tracks, the thirteen dj_ scripts that play, register and stop sounds, and
// the passes its controller object (obj_dj) runs over the registries each step and on its alarms.
//
// Handles are script values throughout: -4 is the empty instance, voice or emitter. A looped sound
// entry is an array [voice, sound, radius, x, y, priority, followed instance, offset length,
// offset direction, emitter]; its index in som_array_sons_loop is its handle until the
// registry is flushed at a room's end. A track entry is [voice, state, sound] (state 0 playing,
// 1 paused by the game pause, 2 fading out); a delayed player sound [steps, sprite, sound,
// priority, radius].
#pragma once

#include "game/core/Contract.h"

namespace game {

namespace sound {
// The gains (1 full, 0 silent) and the registries.
extern Global som_debug, som_gain_global, msc_gain_global, som_ui_gain_global, som_cutscene_gain_global;
extern Global som_array_sons_loop, msc_array_trilhas, som_emissor_player, sons_delay_player;

constexpr double kNone = -4;          // no instance, voice or emitter
constexpr double kGone = -100000;     // a tombstone's position, never in range
constexpr double kReference = 100;    // every positional voice's reference distance
constexpr double kRadius = 1200;      // the default radius of a falloff maximum
constexpr double kMargin = 400;       // the range test's margin beyond the falloff maximum
// Track states.
constexpr double kPlaying = 0, kPaused = 1, kFading = 2;
// Slots of a looped sound entry.
enum LoopSlot : int32_t { kVoice, kSound, kRadiusSlot, kX, kY, kPriority, kFollowed, kLength, kDirection, kEmitter };
}  // namespace sound

#define KZ_GAME_SOUND_SCRIPTS(F)                                                                       \
    F(dj_criar_som_fixo) F(dj_criar_som_movel) F(dj_parar_som_em_loop) F(dj_set_trilha_sonora)          \
    F(dj_stop_all_trilha_sonora) F(dj_stop_trilha_sonora) F(dj_trilha_sonora_is_playing)                \
    F(dj_criar_som_player) F(dj_criar_som_player_delay) F(dj_criar_som_player_delay_step)               \
    F(dj_criar_som_sistema) F(dj_get_falloff_max) F(dj_check_pos_em_cena)

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_SOUND_SCRIPTS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

// The passes obj_dj runs (self is the obj_dj instance).
// Looped sounds: start those that came into range, stop those that left (every half second). A
// sound started again always loops, whatever its first start asked for.
void Sound_CullingPass(CInstance* self);
// Looped sounds: refresh every emitter's falloff and move the playing followers with their instances.
void Sound_FollowPass(CInstance* self);
// Looped sounds and tracks: carry a change of the world or music gain to the playing voices.
void Sound_GainUpdate(CInstance* self);
void Sound_MusicGainUpdate(CInstance* self);
// Looped sounds at a room's end: every voice stopped, every emitter freed, the registry emptied.
void Sound_Flush(CInstance* self);
// Tracks: remove those whose fade-out is over; pause or resume them with the game pause.
void Sound_FadeCompletionPass(CInstance* self);
void Sound_PausePass(CInstance* self, bool paused);

}  // namespace game
