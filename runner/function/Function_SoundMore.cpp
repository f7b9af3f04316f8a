// The audio family's built-ins besides the play-and-stop core (Function_Sound.cpp): listeners and
// the engine, emitters, sound queries, groups, sync groups, buffer sounds, queues, streams,
// recorders and the deprecated music functions. Each reads its arguments, calls one wrapper of
// runner/sound/AudioInterface.h and stores the result.
#include <cmath>

#include "runner/ds/DS.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Sound.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/ArgGetters.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

// Gives every built-in here the same signature and fixed parameter names: bodies write to result
// and read argc and given. The two instance parameters have no name, so a body cannot use them.
// The maybe_unused marks are there because many bodies touch only some of the three.
#define AUDIO_BUILTIN(name)                                                                                   \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc,          \
              [[maybe_unused]] RValue* given)

namespace {

// Fills the upper 32 bits of a sound reference, with the sound id in the lower 32. SoundArg passes
// the same tag to KZGRefCheck, so references made by SetSoundRef match what is checked on the way
// back in.
constexpr int64_t kSoundMoreRefTagSound = 0x1000002;
// Used for the recorder info map only; the two listener map calls return their handle as a plain
// number.
constexpr int64_t kRefTagMap = 0x2000002;

// Stores an int32 result. The old value is freed first, because overwriting the payload would lose
// whatever result still held.
void SetI32(RValue& r, int32_t v)
{
    RValue_Free(&r);
    r.flags = 0;
    // Clears the full 64 bits before the 32-bit write, so no stale upper half survives; in the
    // reverse order this line would wipe the value.
    r.v64 = 0;
    r.kind = VALUE_INT32;
    r.v32 = v;
}

// Stores a sound id as a tagged reference. A negative id means there is no sound and becomes the
// real -1 instead, so a script can compare a failed creation with -1.
void SetSoundRef(RValue& r, int32_t id)
{
    if (id < 0) {
        RValue_SetReal(&r, -1.0);
        return;
    }
    RValue_Free(&r);
    // Id 5 becomes 0x0100000200000005, tag above and id below. The cast through uint32_t keeps the
    // id inside the lower half, so it can never disturb the tag.
    r.v64 = int64_t((uint64_t(kSoundMoreRefTagSound) << 32) | uint64_t(uint32_t(id)));
    r.flags = 0;
    r.kind = VALUE_REF;
}

// Makes result a new script array holding a copy of the ids, as int32 values or as reals. An empty
// list gives an array into which nothing is stored.
void SetIntArray(RValue& r, const std::vector<int32_t>& ids, bool asInt32)
{
    Array_MakeValue(&r, GC_GetWriteContainer());
    // Runs from the last index down, so with three ids the first store is at index 2 and the later
    // ones fall within the length already reached. The index is signed because it has to pass
    // below 0 to end the loop; an empty list starts at -1 and skips it.
    for (int32_t i = int32_t(ids.size()) - 1; i >= 0; --i) {
        RValue e;
        if (asInt32) {
            // Same order as in SetI32, clearing before the 32-bit write. Nothing needs freeing, as
            // e has only just been declared.
            e.v64 = 0;
            e.flags = 0;
            e.kind = VALUE_INT32;
            e.v32 = ids[size_t(i)];
        } else {
            RValue_InitReal(&e, double(ids[size_t(i)]));
        }
        Array_StoreElement(&r, &e, nullptr, i);
    }
}

// Reads an argument that must name a sound, checking it against the sound tag and
// Audio_SoundExists. The play forms with positional arguments, F_AudioExists and the sync groups
// go through here, while calls such as F_AudioSoundGetGain read a plain integer.
int32_t SoundArg(const RValue* args, int i) { return KZGRefCheck(args, i, kSoundMoreRefTagSound, Audio_SoundExists, true); }

}  // namespace

// ---- Play forms ----

AUDIO_BUILTIN(F_AudioPlaySoundAt)
{
    // All nine are read straight from given, so the count has to be checked before the first read.
    // Optional arguments start at index 9: gain 9, offset 10, pitch 11, listener mask 12.
    if (argc < 9) {
        VM_Error("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    SoundPlayParams p;
    SoundPlayParams_Init(&p);
    // Kind 1 goes with the position and falloff fields filled below; the plain play form uses 0
    // and the emitter form 2.
    p.kind = 1;
    p.sound = SoundArg(given, 0);
    // Script numbers are doubles and are narrowed to float here, so large coordinates lose their
    // finest steps: 16777217 becomes 16777216.
    p.x = float(KZGR(given, 1));
    p.y = float(KZGR(given, 2));
    p.z = float(KZGR(given, 3));
    p.falloffRef = float(KZGR(given, 4));
    p.falloffMax = float(KZGR(given, 5));
    p.falloffFactor = float(KZGR(given, 6));
    // Loop comes before priority in this form and in the emitter form; F_AudioPlaySound takes them
    // the other way round.
    p.loop = KZGB(given, 7) ? 1 : 0;
    p.priority = KZGR(given, 8);
    Sound_ReadPlayOptions(&p, argc, given, 9);
    RValue_SetReal(&result, double(Audio_SoundPlay(p)));
}

AUDIO_BUILTIN(F_AudioPlaySoundOn)
{
    if (argc < 4) {
        VM_Error("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    SoundPlayParams p;
    SoundPlayParams_Init(&p);
    p.kind = 2;
    // The emitter is the first argument and the sound the second, so the sound index differs from
    // the other play forms.
    p.emitter = KZGI32(given, 0);
    p.sound = SoundArg(given, 1);
    p.loop = KZGB(given, 2) ? 1 : 0;
    p.priority = KZGR(given, 3);
    // The emitter's mask replaces the default before the options are read, so a mask passed by the
    // script at index 7 still wins. With an unknown emitter the default mask stays and the play
    // call is made all the same.
    if (Audio_EmitterExists(p.emitter)) p.listenerMask = Audio_EmitterGetListenerMask(p.emitter);
    Sound_ReadPlayOptions(&p, argc, given, 4);
    RValue_SetReal(&result, double(Audio_SoundPlay(p)));
}

AUDIO_BUILTIN(F_AudioPlaySoundExt)
{
    BuiltinArgs<1> a(argc, given);
    if (a.args[0].Kind() != VALUE_OBJECT) {
        VM_Error("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    SoundPlayParams p;
    // The contents of p rest on this call alone. Sound_ReadPlayOptions is not used for the struct
    // form, so a change to the clamping there has to be considered for SoundPlayParams_FromStruct
    // as well.
    SoundPlayParams_FromStruct(a.args[0].obj, &p);
    RValue_SetReal(&result, double(Audio_SoundPlay(p)));
}

// ---- Listeners and engine ----

AUDIO_BUILTIN(F_AudioListenerPosition)
{
    BuiltinArgs<3> a(argc, given);
    // The short listener forms act on listener 0. The Set forms take a listener index first, which
    // moves every coordinate up by one argument.
    Audio_ListenerSetPosition(0, KZGR(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2));
}
AUDIO_BUILTIN(F_AudioListenerVelocity)
{
    // The number given to BuiltinArgs has to be one more than the highest index the body reads
    // from a.args, here 2.
    BuiltinArgs<3> a(argc, given);
    Audio_ListenerSetVelocity(0, KZGR(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2));
}
AUDIO_BUILTIN(F_AudioListenerSetPosition)
{
    BuiltinArgs<4> a(argc, given);
    Audio_ListenerSetPosition(KZGI32(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2), KZGR(a.args, 3));
}
AUDIO_BUILTIN(F_AudioListenerSetVelocity)
{
    BuiltinArgs<4> a(argc, given);
    Audio_ListenerSetVelocity(KZGI32(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2), KZGR(a.args, 3));
}
// Passes six components on in script order for listener 0; nothing is normalised or checked at
// this level.
AUDIO_BUILTIN(F_AudioListenerOrientation)
{
    BuiltinArgs<6> a(argc, given);
    const RValue* v = a.args;
    Audio_ListenerSetOrientation(0, KZGR(v, 0), KZGR(v, 1), KZGR(v, 2), KZGR(v, 3), KZGR(v, 4), KZGR(v, 5));
}
AUDIO_BUILTIN(F_AudioListenerSetOrientation)
{
    BuiltinArgs<7> a(argc, given);
    const RValue* v = a.args;
    Audio_ListenerSetOrientation(KZGI32(v, 0), KZGR(v, 1), KZGR(v, 2), KZGR(v, 3), KZGR(v, 4), KZGR(v, 5),
                                 KZGR(v, 6));
}
AUDIO_BUILTIN(F_AudioListenerGetData)
{
    BuiltinArgs<1> a(argc, given);
    // The map handle goes back as an int32, whereas F_AudioGetListenerInfo returns its handle as a
    // real. Scripts can tell the two kinds apart, so each should stay as it is.
    SetI32(result, Audio_ListenerGetDataMap(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioGetListenerCount) { RValue_SetReal(&result, double(Audio_ListenerGetCount())); }
AUDIO_BUILTIN(F_AudioGetListenerInfo)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, double(Audio_ListenerGetInfoMap(KZGI32(a.args, 0))));
}
// The mask is unsigned but the result is a signed int32, so a mask with its top bit set reads as
// negative: 0xFFFFFFFF comes back as -1. The bits themselves are unchanged.
AUDIO_BUILTIN(F_AudioGetListenerMask) { SetI32(result, int32_t(Audio_ListenerGetGlobalMask())); }
AUDIO_BUILTIN(F_AudioSetListenerMask)
{
    BuiltinArgs<1> a(argc, given);
    Audio_ListenerSetGlobalMask(KZGU32(a.args, 0));
}
// Sets the gain of listener 0; F_AudioSetMasterGain takes the listener index as its first
// argument.
AUDIO_BUILTIN(F_AudioMasterGain)
{
    BuiltinArgs<1> a(argc, given);
    Audio_ListenerSetGain(0, KZGR(a.args, 0));
}
AUDIO_BUILTIN(F_AudioSetMasterGain)
{
    BuiltinArgs<2> a(argc, given);
    Audio_ListenerSetGain(KZGI32(a.args, 0), KZGF(a.args, 1));
}
AUDIO_BUILTIN(F_AudioGetMasterGain)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_ListenerGetGain(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioFalloffSetModel)
{
    BuiltinArgs<1> a(argc, given);
    Audio_EngineSetFalloffModel(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioChannelNum)
{
    BuiltinArgs<1> a(argc, given);
    Audio_EngineSetNumVoices(KZGI32(a.args, 0));
}
// A constant that asks nothing of the engine; F_AudioSystemIsAvailable is the call that does.
AUDIO_BUILTIN(F_AudioSystem) { SetI32(result, 1); }
AUDIO_BUILTIN(F_AudioSystemIsAvailable) { RValue_SetBool(&result, Audio_EngineIsAvailable()); }
// Constant as well, so a script that waits for this to become true goes on at once.
AUDIO_BUILTIN(F_AudioSystemIsInitialised) { RValue_SetBool(&result, true); }
AUDIO_BUILTIN(F_AudioDebug)
{
    BuiltinArgs<1> a(argc, given);
    Audio_EngineSetDebugMode(KZGB(a.args, 0));
}
AUDIO_BUILTIN(F_AudioThrowOnError)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SetThrowOnError(KZGB(a.args, 0));
}
// Nothing is checked before the conversion, so what a zero or negative level gives is decided in
// Audio_LinToDb.
AUDIO_BUILTIN(F_LinToDb)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_LinToDb(KZGR(a.args, 0)));
}
AUDIO_BUILTIN(F_DbToLin)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_DbToLin(KZGR(a.args, 0)));
}

// ---- Emitters ----

AUDIO_BUILTIN(F_AudioEmitterCreate) { SetI32(result, Audio_EmitterCreate()); }
AUDIO_BUILTIN(F_AudioEmitterFree)
{
    BuiltinArgs<1> a(argc, given);
    Audio_EmitterFree(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioEmitterExists)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_EmitterExists(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterPosition)
{
    BuiltinArgs<4> a(argc, given);
    Audio_EmitterSetPosition(KZGI32(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2), KZGR(a.args, 3));
}
AUDIO_BUILTIN(F_AudioEmitterVelocity)
{
    BuiltinArgs<4> a(argc, given);
    Audio_EmitterSetVelocity(KZGI32(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2), KZGR(a.args, 3));
}
// Builds a getter for one component of an emitter vector. F_AudioEmitterGetX, for example, turns
// into double(Audio_EmitterGetPosition(id).x). The whole vector is fetched on each call, so a
// script reading x, y and z makes three lookups.
#define EMITTER_COMPONENT(name, getter, member)                                   \
    AUDIO_BUILTIN(name)                                                           \
    {                                                                             \
        BuiltinArgs<1> a(argc, given);                                            \
        RValue_SetReal(&result, double(getter(KZGI32(a.args, 0)).member));        \
    }
// The X, Y and Z rows read the position and the Vx, Vy and Vz rows the velocity, through the same
// member names x, y and z; only the getter column tells them apart.
EMITTER_COMPONENT(F_AudioEmitterGetX, Audio_EmitterGetPosition, x)
EMITTER_COMPONENT(F_AudioEmitterGetY, Audio_EmitterGetPosition, y)
EMITTER_COMPONENT(F_AudioEmitterGetZ, Audio_EmitterGetPosition, z)
EMITTER_COMPONENT(F_AudioEmitterGetVx, Audio_EmitterGetVelocity, x)
EMITTER_COMPONENT(F_AudioEmitterGetVy, Audio_EmitterGetVelocity, y)
EMITTER_COMPONENT(F_AudioEmitterGetVz, Audio_EmitterGetVelocity, z)
#undef EMITTER_COMPONENT
AUDIO_BUILTIN(F_AudioEmitterFalloff)
{
    BuiltinArgs<4> a(argc, given);
    Audio_EmitterSetFalloff(KZGI32(a.args, 0), KZGR(a.args, 1), KZGR(a.args, 2), KZGR(a.args, 3));
}
AUDIO_BUILTIN(F_AudioEmitterGain)
{
    BuiltinArgs<2> a(argc, given);
    Audio_EmitterSetGain(KZGI32(a.args, 0), KZGR(a.args, 1));
}
AUDIO_BUILTIN(F_AudioEmitterPitch)
{
    BuiltinArgs<2> a(argc, given);
    Audio_EmitterSetPitch(KZGI32(a.args, 0), KZGR(a.args, 1));
}
AUDIO_BUILTIN(F_AudioEmitterGetGain)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_EmitterGetGain(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterGetPitch)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_EmitterGetPitch(KZGI32(a.args, 0)));
}
// F_AudioPlaySoundOn copies this mask into the play parameters when it starts a sound, unless the
// script passes a mask of its own.
AUDIO_BUILTIN(F_AudioEmitterSetListenerMask)
{
    BuiltinArgs<2> a(argc, given);
    Audio_EmitterSetListenerMask(KZGI32(a.args, 0), KZGU32(a.args, 1));
}
AUDIO_BUILTIN(F_AudioEmitterGetListenerMask)
{
    BuiltinArgs<1> a(argc, given);
    // Signed view of an unsigned mask, as in F_AudioGetListenerMask.
    SetI32(result, int32_t(Audio_EmitterGetListenerMask(KZGI32(a.args, 0))));
}

// ---- Sounds and voices ----

AUDIO_BUILTIN(F_AudioPauseAll) { Audio_SoundPauseAll(); }
AUDIO_BUILTIN(F_AudioResumeAll) { Audio_SoundResumeAll(); }
AUDIO_BUILTIN(F_AudioIsPaused)
{
    BuiltinArgs<1> a(argc, given);
    // Answers with the real 1 or 0, as F_AudioIsPlaying does, while queries such as
    // F_AudioSoundGetLoop return a true bool. The kind is visible to scripts.
    RValue_SetReal(&result, Audio_SoundIsPaused(KZGI32(a.args, 0)) ? 1.0 : 0.0);
}
AUDIO_BUILTIN(F_AudioExists)
{
    BuiltinArgs<1> a(argc, given);
    // The argument goes through the tagged check in SoundArg first, and the id that comes out is
    // then looked up. F_AudioSoundIsPlayable asks the same question of a plain integer, without
    // the tag.
    RValue_SetReal(&result, Audio_SoundExists(SoundArg(a.args, 0)) ? 1.0 : 0.0);
}
AUDIO_BUILTIN(F_AudioSoundIsPlayable)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SoundExists(KZGI32(a.args, 0)) ? 1.0 : 0.0);
}
AUDIO_BUILTIN(F_AudioGetType)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, double(Audio_SoundGetType(KZGI32(a.args, 0))));
}
AUDIO_BUILTIN(F_AudioGetName)
{
    BuiltinArgs<1> a(argc, given);
    // The string returned by value lives until the end of this statement, so its c_str() is valid
    // during the call. Keeping the pointer in a variable first would leave it dangling.
    RValue_SetString(&result, Audio_SoundGetName(KZGI32(a.args, 0)).c_str());
}
AUDIO_BUILTIN(F_AudioSoundGetAsset)
{
    BuiltinArgs<1> a(argc, given);
    // Goes from a voice back to the sound it plays. The negative case is handled here, because
    // SetSoundRef would turn it into the real -1 instead of undefined.
    const int32_t id = Audio_SoundGetIdFromVoice(KZGI32(a.args, 0));
    if (id < 0)
        RValue_SetUndefined(&result);
    else
        SetSoundRef(result, id);
}
AUDIO_BUILTIN(F_AudioSoundGetAudioGroup)
{
    BuiltinArgs<1> a(argc, given);
    SetI32(result, Audio_SoundGetGroupId(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundLength)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SoundGetDuration(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGetGain)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SoundGetGain(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGetPitch)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SoundGetPitch(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundSetTrackPosition)
{
    BuiltinArgs<2> a(argc, given);
    Audio_SoundSetPlaybackPosition(KZGI32(a.args, 0), KZGF(a.args, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetTrackPosition)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SoundGetPlaybackPosition(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundSetListenerMask)
{
    BuiltinArgs<2> a(argc, given);
    Audio_SoundSetListenerMask(KZGI32(a.args, 0), KZGU32(a.args, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetListenerMask)
{
    BuiltinArgs<1> a(argc, given);
    SetI32(result, int32_t(Audio_SoundGetListenerMask(KZGI32(a.args, 0))));
}
// The play forms pass the loop choice along at the start through p.loop; this call hands over a
// new state for an existing id.
AUDIO_BUILTIN(F_AudioSoundLoop)
{
    BuiltinArgs<2> a(argc, given);
    Audio_LoopSetState(KZGI32(a.args, 0), KZGB(a.args, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetLoop)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_LoopGetState(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundLoopStart)
{
    BuiltinArgs<2> a(argc, given);
    // Start and end are set by separate calls and are not compared with each other here, so a
    // script may pass them in either order.
    Audio_LoopSetStart(KZGI32(a.args, 0), KZGR(a.args, 1));
}
AUDIO_BUILTIN(F_AudioSoundLoopEnd)
{
    BuiltinArgs<2> a(argc, given);
    Audio_LoopSetEnd(KZGI32(a.args, 0), KZGR(a.args, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetLoopStart)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_LoopGetStart(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGetLoopEnd)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_LoopGetEnd(KZGI32(a.args, 0)));
}

// ---- Audio groups ----

AUDIO_BUILTIN(F_AudioGroupLoad)
{
    BuiltinArgs<1> a(argc, given);
    // Reports what Audio_GroupLoad returned, which is not the same as the group being ready;
    // F_AudioGroupIsLoaded and F_AudioGroupLoadProgress answer that.
    RValue_SetBool(&result, Audio_GroupLoad(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupUnload)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_GroupUnload(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupIsLoaded)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_GroupIsLoaded(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupLoadProgress)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_GroupGetLoadProgress(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupName)
{
    BuiltinArgs<1> a(argc, given);
    // As in F_AudioGetName, the temporary string has to stay within this one statement.
    RValue_SetString(&result, Audio_GroupGetName(KZGI32(a.args, 0)).c_str());
}
AUDIO_BUILTIN(F_AudioGroupStopAll)
{
    BuiltinArgs<1> a(argc, given);
    Audio_GroupStopAll(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioGroupSetGain)
{
    BuiltinArgs<3> a(argc, given);
    // Same argument kinds as F_AudioSoundGain, with a group id in first place.
    Audio_GroupSetGain(KZGI32(a.args, 0), KZGF(a.args, 1), KZGI32(a.args, 2));
}
AUDIO_BUILTIN(F_AudioGroupGetGain)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_GroupGetGain(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupGetAssets)
{
    BuiltinArgs<1> a(argc, given);
    // The ids go out as int32 values, not as sound references. The array is a fresh copy, so a
    // script that edits it does not change the group.
    SetIntArray(result, Audio_GroupGetAssetIds(KZGI32(a.args, 0)), true);
}

// ---- Sync groups ----

AUDIO_BUILTIN(F_AudioCreateSyncGroup)
{
    BuiltinArgs<1> a(argc, given);
    // Only a number above 0 counts as true, so -1 gives false here although it would convert to
    // true in C++.
    SetI32(result, Audio_SyncGroupCreate(KZGI32(a.args, 0) > 0));
}
AUDIO_BUILTIN(F_AudioDestroySyncGroup)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SyncGroupFree(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioPlayInSyncGroup)
{
    BuiltinArgs<2> a(argc, given);
    // The group is read as a plain integer and the sound through the tagged check. C++ leaves open
    // which of the two is evaluated first, so neither read may depend on the other.
    SetI32(result, Audio_SyncGroupAddSound(KZGI32(a.args, 0), SoundArg(a.args, 1)));
}
AUDIO_BUILTIN(F_AudioStartSyncGroup)
{
    BuiltinArgs<1> a(argc, given);
    // Adding and starting are separate steps: F_AudioPlayInSyncGroup only adds a sound, and the
    // group is told to play here.
    Audio_SyncGroupPlay(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioPauseSyncGroup)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SyncGroupPause(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioResumeSyncGroup)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SyncGroupResume(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioStopSyncGroup)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SyncGroupStop(KZGI32(a.args, 0));
}
AUDIO_BUILTIN(F_AudioSyncGroupGetTrackPos)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SyncGroupGetPlaybackPosition(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSyncGroupIsPlaying)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_SyncGroupIsPlaying(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioSyncGroupIsPaused)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_SyncGroupIsPaused(KZGI32(a.args, 0)));
}
// Reads no arguments, so wrong ones raise no error here, and result is always undefined.
AUDIO_BUILTIN(F_AudioSyncGroupDebug) { RValue_SetUndefined(&result); }

// ---- Buffer sounds, queues, streams, recorders ----

AUDIO_BUILTIN(F_AudioCreateBufferSound)
{
    BuiltinArgs<6> a(argc, given);
    const RValue* v = a.args;
    // A negative id from the creation call reaches the script as the real -1; any other id becomes
    // a sound reference.
    SetSoundRef(result, Audio_BufferSoundCreate(KZGI32(v, 0), KZGI32(v, 1), KZGI32(v, 2), KZGI32(v, 3),
                                                KZGI32(v, 4), KZGI32(v, 5)));
}
AUDIO_BUILTIN(F_AudioFreeBufferSound)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_BufferSoundFree(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioCreatePlayQueue)
{
    BuiltinArgs<3> a(argc, given);
    // Returned as a plain int32 rather than a reference, so a negative value passes through
    // unchanged as an int32.
    SetI32(result, Audio_QueueCreate(KZGI32(a.args, 0), KZGI32(a.args, 1), KZGI32(a.args, 2)));
}
AUDIO_BUILTIN(F_AudioFreePlayQueue)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetBool(&result, Audio_QueueFree(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioQueueSound)
{
    BuiltinArgs<4> a(argc, given);
    SetI32(result, Audio_QueueBuffer(KZGI32(a.args, 0), KZGI32(a.args, 1), KZGI32(a.args, 2), KZGI32(a.args, 3)));
}
AUDIO_BUILTIN(F_AudioCreateStream)
{
    BuiltinArgs<1> a(argc, given);
    // Shares the result form of buffer sounds: a reference, or the real -1 when the id is
    // negative.
    SetSoundRef(result, Audio_StreamCreate(KZGS(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioDestroyStream)
{
    BuiltinArgs<1> a(argc, given);
    // Returns the wrapper's number as a real, whereas freeing a buffer sound or a queue returns a
    // bool.
    RValue_SetReal(&result, double(Audio_StreamFree(KZGI32(a.args, 0))));
}
AUDIO_BUILTIN(F_AudioGetRecorderCount)
{
    // In wallpaper mode the count is 0 and the input wrapper is not called. A script that loops
    // over the recorders then does nothing and never reaches the refused calls below.
    SetI32(result, Runner_Settings().wallpaper ? 0 : Audio_InputGetCount());
}
AUDIO_BUILTIN(F_AudioGetRecorderInfo)
{
    // The refusal comes before any argument is read and leaves result as it was passed in, so no
    // map is made.
    if (Runner_RefusedInWallpaper("audio_get_recorder_info")) return;
    BuiltinArgs<1> a(argc, given);
    // Here the map handle carries the map tag, unlike the handles of the listener maps.
    DS_SetHandle(&result, kRefTagMap, Audio_InputGetInfo(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioStartRecording)
{
    // Checked first, so that no input is opened in wallpaper mode; the text passed is the script
    // name of this function.
    if (Runner_RefusedInWallpaper("audio_start_recording")) return;
    BuiltinArgs<1> a(argc, given);
    SetI32(result, Audio_InputStart(KZGI32(a.args, 0)));
}
AUDIO_BUILTIN(F_AudioStopRecording)
{
    // Stopping is refused under the same condition as starting, so the two must be changed
    // together.
    if (Runner_RefusedInWallpaper("audio_stop_recording")) return;
    BuiltinArgs<1> a(argc, given);
    SetI32(result, Audio_InputStop(KZGI32(a.args, 0)));
}

// ---- Deprecated ----

AUDIO_BUILTIN(F_AudioPlayMusic) { KZ_DEBUG_PRINTF("audio_play_music :: deprecated function\n"); }
// Like the other music calls that only print, this leaves result untouched and makes no audio
// call.
AUDIO_BUILTIN(F_AudioStopMusic) { KZ_DEBUG_PRINTF("audio_stop_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioPauseMusic) { KZ_DEBUG_PRINTF("audio_pause_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioResumeMusic) { KZ_DEBUG_PRINTF("audio_resume_music :: deprecated function\n"); }
AUDIO_BUILTIN(F_AudioMusicGain) { KZ_DEBUG_PRINTF("audio_music_gain :: deprecated function\n"); }
// The one music call that sets a result: after the message it gives false, so a script testing it
// gets a definite answer.
AUDIO_BUILTIN(F_AudioMusicIsPlaying)
{
    KZ_DEBUG_PRINTF("audio_music_is_playing :: deprecated function\n");
    RValue_SetBool(&result, false);
}
