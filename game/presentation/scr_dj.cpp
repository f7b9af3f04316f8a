// The sound manager's script file: the volume globals read from the settings file, the distance
// model's falloff maximum and range test, the looped positional sounds and their passes, the player
// sounds and their delay queue, the music tracks with their fades, and the interface sounds.
#include <cmath>
#include <utility>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/SettingsFile.h"
#include "game/presentation/Sound.h"

namespace game {

namespace sound {
Global som_debug("som_debug"), som_gain_global("som_gain_global"), msc_gain_global("msc_gain_global");
Global som_ui_gain_global("som_ui_gain_global"), som_cutscene_gain_global("som_cutscene_gain_global");
Global som_array_sons_loop("som_array_sons_loop"), msc_array_trilhas("msc_array_trilhas");
Global som_emissor_player("som_emissor_player"), sons_delay_player("sons_delay_player");
}  // namespace sound

namespace {

using namespace sound;

#define KZ_GAME_SOUND_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_SOUND_SCRIPTS(KZ_GAME_SOUND_GLOBAL)
#undef KZ_GAME_SOUND_GLOBAL

Builtin b_audio_debug("audio_debug"), b_ini_open("ini_open"), b_ini_read_real("ini_read_real");
Builtin b_ini_close("ini_close");
Builtin b_array_create("array_create"), b_new_array("@@NewVXLArray@@"), b_array_push("array_push");
Builtin b_array_delete("array_delete"), b_array_resize("array_resize"), b_array_contains("array_contains");
Builtin b_instance_exists("instance_exists"), b_irandom("irandom");
Builtin b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y"), b_game_get_speed("game_get_speed");
Builtin b_audio_exists("audio_exists"), b_audio_play_sound("audio_play_sound");
Builtin b_audio_play_sound_at("audio_play_sound_at");
Builtin b_audio_play_sound_on("audio_play_sound_on"), b_audio_is_playing("audio_is_playing");
Builtin b_audio_stop_sound("audio_stop_sound"), b_audio_pause_sound("audio_pause_sound");
Builtin b_audio_resume_sound("audio_resume_sound");
Builtin b_audio_sound_gain("audio_sound_gain"), b_audio_sound_get_gain("audio_sound_get_gain");
Builtin b_audio_emitter_create("audio_emitter_create"), b_audio_emitter_exists("audio_emitter_exists");
Builtin b_audio_emitter_free("audio_emitter_free"), b_audio_emitter_position("audio_emitter_position");
Builtin b_audio_emitter_falloff("audio_emitter_falloff");
Variable v_x("x"), v_y("y"), v_image_angle("image_angle"), v_sprite_index("sprite_index"), v_alarm("alarm");
Variable v_room_persistent("room_persistent"), v_room("room"), v_id("id");
Variable v_asset_obj_player("asset_obj_player"), v_som_gain_local("som_gain_local"), v_msc_gain_local("msc_gain_local");
Variable v_asset_msc_ui("asset_msc_ui"), v_asset_room_configuracao("asset_room_configuracao");

namespace k {
const Const som{"som"}, musica{"musica"}, sistema{"sistema"}, cutscene{"cutscene"};
}  // namespace k

constexpr int32_t kCamera = objects::obj_camera;

bool IsNumber(const RValue& v)
{
    const auto kind = RValue_Kind(&v);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL || kind == VALUE_REF;
}
bool IsNone(const RValue& v) { return IsNumber(v) && Equal(Real(v), kNone); }
bool IsTrueNumber(const RValue& v) { return IsNumber(v) && Real(v) > 0.5; }
bool Undefined(const RValue& v) { return RValue_Kind(&v) == VALUE_UNDEFINED; }

// Argument i, or the default when it was left out or passed as undefined.
RValue Opt(int argc, RValue** args, int i, const Arg& fallback)
{
    const RValue& v = Param(argc, args, i);
    return Undefined(v) ? fallback.v : v;
}

// Slot i of an entry (undefined outside it). Slots are written with StoreElement, into the entry
// itself: the registries hold their entries by reference.
const RValue& SlotOf(const RValue& entry, int32_t i)
{
    static const RValue undefined;
    const RValue* p = ElementAt(entry, i);
    return p ? *p : undefined;
}
double SlotReal(const RValue& entry, int32_t i) { return Real(SlotOf(entry, i)); }

bool Exists(const Arg& instance) { return CallReal(nullptr, nullptr, b_instance_exists, {instance}) > 0.5; }
bool Playing(const Arg& voice) { return CallReal(nullptr, nullptr, b_audio_is_playing, {voice}) > 0.5; }
bool EmitterExists(const Arg& emitter) { return CallReal(nullptr, nullptr, b_audio_emitter_exists, {emitter}) > 0.5; }
double GameSpeed() { return CallReal(nullptr, nullptr, b_game_get_speed, {0}); }

// What the distance model measures from: whether a camera instance exists, the zoom that scales
// every falloff maximum while one does, and its position. A pass reads it once: nothing the
// manager does in between moves the camera or changes the zoom.
struct Scene {
    bool camera = false;
    double zoom = 1, x = 0, y = 0;
};
Scene Look()
{
    Scene s;
    s.camera = Exists(kCamera);
    if (!s.camera) return s;
    s.zoom = GetGlobalReal(camera::cam_zoom);
    s.x = GetRealOn(kCamera, v_x);
    s.y = GetRealOn(kCamera, v_y);
    return s;
}

// The falloff maximum of a radius: scaled by the camera zoom while a camera instance exists.
double FalloffMax(const Scene& s, double radius) { return s.camera ? radius * s.zoom : radius; }

// The distance as point_distance measures it (in single precision).
double Distance(double x1, double y1, double x2, double y2)
{
    const float dx = float(x2) - float(x1), dy = float(y2) - float(y1);
    return double(std::sqrt(dx * dx + dy * dy));
}

// The range test. A tombstone's position is never in range; nor is anything without a camera (its
// callers ask only while one exists).
bool InRange(const Scene& s, double x, double y, double falloff, double margin = kMargin)
{
    if (Equal(x, kGone) || Equal(y, kGone) || !s.camera) return false;
    return Less(Distance(s.x, s.y, x, y), falloff + margin);
}

// Where a follower sounds: the instance's position, moved by the offset turned with its angle.
void FollowedPosition(double instance, double length, double direction, double& x, double& y)
{
    const int32_t target = int32_t(instance);
    x = GetRealOn(target, v_x);
    y = GetRealOn(target, v_y);
    if (Equal(length, 0)) return;
    const double angle = GetRealOn(target, v_image_angle) + direction;
    x += CallReal(nullptr, nullptr, b_lengthdir_x, {length, angle});
    y += CallReal(nullptr, nullptr, b_lengthdir_y, {length, angle});
}

RValue NewEmitter(double x, double y, double falloff)
{
    RValue emitter = Call(nullptr, nullptr, b_audio_emitter_create);
    Call(nullptr, nullptr, b_audio_emitter_position, {emitter, x, y, 0});
    Call(nullptr, nullptr, b_audio_emitter_falloff, {emitter, kReference, falloff, 1});
    return emitter;
}

RValue PlayOn(double emitter, const RValue& sound, bool loop, const RValue& priority)
{
    return Call(nullptr, nullptr, b_audio_play_sound_on, {emitter, sound, loop, priority, GetGlobal(som_gain_global)});
}

// Registers a looped sound entry; returns its index.
double Register(const RValue& entry)
{
    RValue list = GetGlobal(som_array_sons_loop);
    Call(nullptr, nullptr, b_array_push, {list, entry});
    return LengthOf(list) - 1;
}

// obj_dj's instance variables (its instance lives through the whole game).
RValue Dj(const Variable& var) { return GetOn(objects::obj_dj, var); }
// obj_dj.alarm[1]: the fade completion pass runs ten steps after the fade time.
void ArmFadeCompletion(double fadeMs) { SetOnAt(objects::obj_dj, v_alarm, 1, fadeMs / 1000 * GameSpeed() + 10); }

}  // namespace

// ---- Distance model and interface sounds ----

RValue& dj_get_falloff_max(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, FalloffMax(Look(), Real(Opt(argc, args, 0, kRadius))));
    return result;
}

RValue& dj_check_pos_em_cena(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetBool(&result, InRange(Look(), Real(Param(argc, args, 0)), Real(Param(argc, args, 1)),
                                    Real(Param(argc, args, 2)), Real(Opt(argc, args, 3, kMargin))));
    return result;
}

RValue& dj_criar_som_sistema(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result = Call(nullptr, nullptr, b_audio_play_sound,
                  {Param(argc, args, 0), Opt(argc, args, 1, 85), false, GetGlobal(som_ui_gain_global)});
    return result;
}

// ---- Looped positional sounds ----

RValue& dj_criar_som_fixo(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue &x = Param(argc, args, 0), &y = Param(argc, args, 1), &sound = Param(argc, args, 2);
    if (!(CallReal(nullptr, nullptr, b_audio_exists, {sound}) > 0.5)) return result;
    const bool loop = IsTrueNumber(Opt(argc, args, 3, false));
    const RValue priority = Opt(argc, args, 4, 10), radius = Opt(argc, args, 5, kRadius);
    const Scene scene = Look();
    const double falloff = FalloffMax(scene, Real(radius));
    const bool in = InRange(scene, Real(x), Real(y), falloff);
    if (!loop) {
        if (!in) {
            RValue_SetReal(&result, -1);
            return result;
        }
        result = Call(nullptr, nullptr, b_audio_play_sound_at,
                      {sound, x, y, 0, kReference, falloff, 1, false, priority, GetGlobal(som_gain_global)});
        return result;
    }
    const RValue emitter = NewEmitter(Real(x), Real(y), falloff);
    const RValue entry =
        Call(nullptr, nullptr, b_new_array, {kNone, sound, radius, x, y, priority, kNone, 0, 0, emitter});
    if (in) StoreElement(entry, kVoice, PlayOn(Real(emitter), sound, true, priority));
    RValue_SetReal(&result, Register(entry));
    return result;
}

RValue& dj_criar_som_movel(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue &instance = Param(argc, args, 0), &sound = Param(argc, args, 1);
    if (!Exists(instance) || !(CallReal(nullptr, nullptr, b_audio_exists, {sound}) > 0.5)) return result;
    const RValue length = Opt(argc, args, 2, 0), direction = Opt(argc, args, 3, 0);
    const bool loop = IsTrueNumber(Opt(argc, args, 4, true));
    const RValue priority = Opt(argc, args, 5, 50), radius = Opt(argc, args, 6, kRadius);
    double x, y;
    FollowedPosition(Real(instance), Real(length), Real(direction), x, y);
    const Scene scene = Look();
    const double falloff = FalloffMax(scene, Real(radius));
    const bool in = InRange(scene, x, y, falloff);
    const RValue emitter = NewEmitter(x, y, falloff);
    const RValue entry = Call(nullptr, nullptr, b_new_array,
                              {kNone, sound, radius, x, y, priority, instance, length, direction, emitter});
    if (in) StoreElement(entry, kVoice, PlayOn(Real(emitter), sound, loop, priority));
    RValue_SetReal(&result, Register(entry));
    return result;
}

RValue& dj_parar_som_em_loop(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue list = GetGlobal(som_array_sons_loop);
    const double index = Real(Param(argc, args, 0));
    if (index < 0 || !(index < LengthOf(list))) return result;
    const RValue entry = SlotOf(list, int32_t(index));
    const RValue voice = SlotOf(entry, kVoice), emitter = SlotOf(entry, kEmitter);
    if (Playing(voice)) Call(nullptr, nullptr, b_audio_stop_sound, {voice});
    if (EmitterExists(emitter)) Call(nullptr, nullptr, b_audio_emitter_free, {emitter});
    for (int32_t slot : {kDirection, kLength, kPriority, kRadiusSlot}) StoreElement(entry, slot, 0);
    for (int32_t slot : {kEmitter, kSound, kVoice, kFollowed}) StoreElement(entry, slot, kNone);
    StoreElement(entry, kX, kGone);
    StoreElement(entry, kY, kGone);
    return result;
}

namespace {

// An entry's voice (re)started on its emitter, a new emitter made first when it was freed. A
// restart plays from the beginning and always loops: the entry keeps no loop flag, so a follower
// registered as a one-shot loops once the culling pass has started it again.
void Restart(const RValue& entry, double emitter, double falloff)
{
    if (!EmitterExists(emitter)) {
        emitter = Real(NewEmitter(SlotReal(entry, kX), SlotReal(entry, kY), falloff));
        StoreElement(entry, kEmitter, emitter);
    }
    StoreElement(entry, kVoice, PlayOn(emitter, SlotOf(entry, kSound), true, SlotOf(entry, kPriority)));
}

}  // namespace

// The entries are read in place: a pass writes into them but never adds to or removes from the
// registry, so the registry's items stay where they are.
void Sound_CullingPass(CInstance* self)
{
    SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, 0, GameSpeed() / 2);
    const Scene scene = Look();
    if (!scene.camera) return;
    const RValue list = GetGlobal(som_array_sons_loop);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const RValue& entry = *ElementAt(list, i);
        const double falloff = FalloffMax(scene, SlotReal(entry, kRadiusSlot));
        const double voice = SlotReal(entry, kVoice);
        if (InRange(scene, SlotReal(entry, kX), SlotReal(entry, kY), falloff)) {
            if (Equal(voice, kNone) || !Playing(voice)) Restart(entry, SlotReal(entry, kEmitter), falloff);
            Call(nullptr, nullptr, b_audio_emitter_falloff, {SlotReal(entry, kEmitter), kReference, falloff, 1});
        } else if (!Equal(voice, kNone)) {
            Call(nullptr, nullptr, b_audio_stop_sound, {voice});
            StoreElement(entry, kVoice, kNone);
        }
    }
}

void Sound_FollowPass(CInstance* self)
{
    const Scene scene = Look();
    const RValue list = GetGlobal(som_array_sons_loop);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const RValue& entry = *ElementAt(list, i);
        const double emitter = SlotReal(entry, kEmitter);
        const bool hasEmitter = EmitterExists(emitter);
        if (hasEmitter)
            Call(nullptr, nullptr, b_audio_emitter_falloff,
                 {emitter, kReference, FalloffMax(scene, SlotReal(entry, kRadiusSlot)), 1});
        const double followed = SlotReal(entry, kFollowed);
        if (Equal(followed, kNone) || Equal(SlotReal(entry, kVoice), kNone)) continue;
        if (Exists(followed)) {
            double x, y;
            FollowedPosition(followed, SlotReal(entry, kLength), SlotReal(entry, kDirection), x, y);
            StoreElement(entry, kX, x);
            StoreElement(entry, kY, y);
            if (hasEmitter) Call(nullptr, nullptr, b_audio_emitter_position, {emitter, x, y, 0});
        } else {
            RValue index, stopped;
            RValue_SetReal(&index, i);
            RValue* a[] = {&index};
            dj_parar_som_em_loop(self, nullptr, stopped, 1, a);
        }
    }
}

void Sound_GainUpdate(CInstance* self)
{
    const double gain = GetGlobalReal(som_gain_global);
    if (Equal(gain, GetReal(self, v_som_gain_local))) return;
    Set(self, v_som_gain_local, gain);
    const RValue list = GetGlobal(som_array_sons_loop);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const RValue voice = SlotOf(SlotOf(list, i), kVoice);
        if (!IsNone(voice) && Playing(voice)) Call(nullptr, nullptr, b_audio_sound_gain, {voice, gain, 0});
    }
}

void Sound_Flush(CInstance* self)
{
    if (IsTrueNumber(Get(self, v_room_persistent)) || Equal(GetReal(self, v_room), GetReal(self, v_asset_room_configuracao)))
        return;
    const RValue list = GetGlobal(som_array_sons_loop);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const RValue entry = SlotOf(list, i);
        const RValue voice = SlotOf(entry, kVoice), emitter = SlotOf(entry, kEmitter);
        if (!IsNone(voice)) Call(nullptr, nullptr, b_audio_stop_sound, {voice});
        if (EmitterExists(emitter)) Call(nullptr, nullptr, b_audio_emitter_free, {emitter});
    }
    Call(nullptr, nullptr, b_array_resize, {list, 0});
}

// ---- Player sounds ----

RValue& dj_criar_som_player(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue sound = Param(argc, args, 0);
    // One of several sounds, at random; an empty list plays nothing.
    if (RValue_Kind(&sound) == VALUE_ARRAY) {
        const int32_t n = LengthOf(sound);
        if (n == 0) {
            RValue_SetReal(&result, -1);
            return result;
        }
        sound = SlotOf(sound, int32_t(CallReal(nullptr, nullptr, b_irandom, {n - 1})));
    }
    const RValue player = Dj(v_asset_obj_player);
    if (!Exists(player)) {
        RValue_SetReal(&result, -1);
        return result;
    }
    const Scene scene = Look();
    const double falloff = FalloffMax(scene, Real(Opt(argc, args, 2, kRadius)));
    const int32_t target = int32_t(Real(player));
    const double px = GetRealOn(target, v_x), py = GetRealOn(target, v_y);
    const bool in = InRange(scene, px, py, falloff);
    if (!EmitterExists(GetGlobal(som_emissor_player))) SetGlobal(som_emissor_player, NewEmitter(px, py, falloff));
    if (!in) {
        RValue_SetReal(&result, kNone);
        return result;
    }
    result = PlayOn(GetGlobalReal(som_emissor_player), sound, false, Opt(argc, args, 1, 95));
    return result;
}

RValue& dj_criar_som_player_delay(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue entry = Call(nullptr, nullptr, b_new_array,
                              {Param(argc, args, 0), Opt(argc, args, 2, kNone), Param(argc, args, 1),
                               Opt(argc, args, 3, 95), Opt(argc, args, 4, kRadius)});
    Call(nullptr, nullptr, b_array_push, {GetGlobal(sons_delay_player), entry});
    return result;
}

// One step of the queue. An entry fires once its count is at or below 0 (one queued with no steps
// fires at the next step). After each removal the scan starts again from the front, so the entries
// before the removed one are counted down a second time in that step.
RValue& dj_criar_som_player_delay_step(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue queue = GetGlobal(sons_delay_player);
    int32_t n = LengthOf(queue);
    int32_t i = 0;
    while (i < n) {
        const RValue entry = SlotOf(queue, i);
        const double left = SlotReal(entry, 0) - 1;
        StoreElement(entry, 0, left);
        if (Greater(left, 0) && !std::isnan(left)) {
            ++i;
            continue;
        }
        const RValue& sprite = SlotOf(entry, 1);
        if (IsNone(sprite) || Equal(GetOn(int32_t(Real(Dj(v_asset_obj_player))), v_sprite_index), sprite)) {
            RValue sound = SlotOf(entry, 2), priority = SlotOf(entry, 3), radius = SlotOf(entry, 4), voice;
            RValue* a[] = {&sound, &priority, &radius};
            dj_criar_som_player(self, other, voice, 3, a);
        }
        Call(nullptr, nullptr, b_array_delete, {queue, i, 1});
        n = LengthOf(queue);
        i = 0;
    }
    return result;
}

// ---- Music tracks ----

// A track that the runner could not start (voice -1: no such sound, or its audio group not loaded)
// is listed all the same; like a track that has ended, it leaves the list once a stop names it. It
// has no voice whose gain could fade in (the audio layer would report -1 as no sound).
RValue& dj_set_trilha_sonora(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& track = Param(argc, args, 0);
    const RValue fade = Opt(argc, args, 2, 500);
    if (IsTrueNumber(Opt(argc, args, 1, true))) {
        RValue f = fade, ignored;
        RValue* a[] = {&f};
        dj_stop_all_trilha_sonora(self, other, ignored, 1, a);
    }
    result = Call(nullptr, nullptr, b_audio_play_sound,
                  {track, Opt(argc, args, 4, 90), IsTrueNumber(Opt(argc, args, 3, true)), 0});
    if (Real(result) >= 0) Call(nullptr, nullptr, b_audio_sound_gain, {result, GetGlobal(msc_gain_global), fade});
    Call(nullptr, nullptr, b_array_push,
         {GetGlobal(msc_array_trilhas), Call(nullptr, nullptr, b_new_array, {result, kPlaying, track})});
    return result;
}

// Fades out every playing track not kept. A track whose voice is not playing (it ended by itself, or
// never started) is passed over and stays listed: only dj_stop_trilha_sonora naming it marks it.
RValue& dj_stop_all_trilha_sonora(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double fade = Real(Opt(argc, args, 0, 500));
    RValue keep = Param(argc, args, 1);
    if (Undefined(keep))
        keep = Call(nullptr, nullptr, b_array_create, {0});
    else if (RValue_Kind(&keep) != VALUE_ARRAY)
        keep = Call(nullptr, nullptr, b_new_array, {keep});
    const RValue list = GetGlobal(msc_array_trilhas);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const RValue entry = SlotOf(list, i);
        if (Equal(SlotReal(entry, 1), kFading)) continue;
        const RValue voice = SlotOf(entry, 0);
        if (!Playing(voice)) continue;
        if (CallReal(nullptr, nullptr, b_array_contains, {keep, SlotOf(entry, 2)}) > 0.5) continue;
        Call(nullptr, nullptr, b_audio_sound_gain, {voice, 0, fade});
        StoreElement(entry, 1, kFading);
    }
    ArmFadeCompletion(fade);
    return result;
}

RValue& dj_stop_trilha_sonora(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue &track = Param(argc, args, 0), &voiceWanted = Param(argc, args, 1);
    const double fade = Real(Opt(argc, args, 2, 500));
    const RValue list = GetGlobal(msc_array_trilhas);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const RValue entry = SlotOf(list, i);
        if (Equal(SlotReal(entry, 1), kFading)) continue;
        const RValue voice = SlotOf(entry, 0);
        const bool named = (!Undefined(voiceWanted) && Equal(voice, voiceWanted)) ||
                           (!Undefined(track) && Equal(SlotOf(entry, 2), track));
        if (!named) continue;
        if (Playing(voice)) Call(nullptr, nullptr, b_audio_sound_gain, {voice, 0, fade});
        StoreElement(entry, 1, kFading);
    }
    ArmFadeCompletion(fade);
    return result;
}

RValue& dj_trilha_sonora_is_playing(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& track = Param(argc, args, 0);
    const RValue list = GetGlobal(msc_array_trilhas);
    bool on = false;
    for (int32_t i = 0, n = LengthOf(list); i < n && !on; ++i) {
        const RValue& entry = SlotOf(list, i);
        on = Equal(SlotOf(entry, 2), track) && !Equal(SlotReal(entry, 1), kFading);
    }
    RValue_SetBool(&result, on);
    return result;
}

// Removes the tracks whose fade-out is over (stopping a voice faded to silence) or whose voice has
// ended; a fade still running brings the pass back a quarter of a second later.
void Sound_FadeCompletionPass(CInstance* self)
{
    const RValue list = GetGlobal(msc_array_trilhas);
    int32_t n = LengthOf(list);
    int32_t i = 0;
    while (i < n) {
        const RValue entry = SlotOf(list, i);
        if (!Equal(SlotReal(entry, 1), kFading)) {
            ++i;
            continue;
        }
        const RValue voice = SlotOf(entry, 0);
        if (Playing(voice)) {
            const double gain = CallReal(nullptr, nullptr, b_audio_sound_get_gain, {voice});
            if (Greater(gain, 0)) {
                SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, 1, GameSpeed() / 4);
                ++i;
                continue;
            }
            Call(nullptr, nullptr, b_audio_stop_sound, {voice});
        }
        Call(nullptr, nullptr, b_array_delete, {list, i, 1});
        n = LengthOf(list);
        i = 0;
    }
}

void Sound_PausePass(CInstance* self, bool paused)
{
    const RValue list = GetGlobal(msc_array_trilhas);
    const RValue spared = Get(self, v_asset_msc_ui);
    for (int32_t i = 0; i < LengthOf(list); ++i) {
        const RValue entry = SlotOf(list, i);
        const double state = SlotReal(entry, 1);
        if (paused && Equal(state, kPlaying) && !Equal(SlotOf(entry, 2), spared)) {
            Call(nullptr, nullptr, b_audio_pause_sound, {SlotOf(entry, 0)});
            StoreElement(entry, 1, kPaused);
        } else if (!paused && Equal(state, kPaused)) {
            Call(nullptr, nullptr, b_audio_resume_sound, {SlotOf(entry, 0)});
            StoreElement(entry, 1, kPlaying);
        }
    }
}

void Sound_MusicGainUpdate(CInstance* self)
{
    const double gain = GetGlobalReal(msc_gain_global);
    if (Equal(gain, GetReal(self, v_msc_gain_local))) return;
    Set(self, v_msc_gain_local, gain);
    const RValue list = GetGlobal(msc_array_trilhas);
    for (int32_t i = 0, n = LengthOf(list); i < n; ++i) {
        const RValue entry = SlotOf(list, i);
        const RValue voice = SlotOf(entry, 0);
        if (Equal(SlotReal(entry, 1), kPlaying) && Playing(voice))
            Call(nullptr, nullptr, b_audio_sound_gain, {voice, gain, 0});
    }
}

// The file's initialiser: the gains from the settings file's "Volume" section (each 1 when absent,
// used as stored), the empty registries and the scripts' global bindings.
RValue& global_scr_dj(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(som_debug, false);
    Call(self, other, b_audio_debug, {false});
    Call(self, other, b_ini_open, {config::file});
    const std::pair<const Global*, const Const*> gains[] = {{&som_gain_global, &k::som},
                                                            {&msc_gain_global, &k::musica},
                                                            {&som_ui_gain_global, &k::sistema},
                                                            {&som_cutscene_gain_global, &k::cutscene}};
    for (const auto& [global, key] : gains)
        SetGlobal(*global, CallReal(self, other, b_ini_read_real, {config::volume, *key, 1}));
    Call(self, other, b_ini_close);
    for (const Global* list : {&som_array_sons_loop, &msc_array_trilhas, &sons_delay_player})
        SetGlobal(*list, Call(self, other, b_array_create, {0}));
    SetGlobal(som_emissor_player, kNone);
#define KZ_GAME_SOUND_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_SOUND_SCRIPTS(KZ_GAME_SOUND_BIND)
#undef KZ_GAME_SOUND_BIND
    return result;
}

}  // namespace game
