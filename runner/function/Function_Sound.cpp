/*
 * Implements the script calls that start, stop, pause, resume and query sounds and set their gain
 * and pitch. Starting a sound fills a SoundPlayParams in a fixed order, defaults first, then the
 * required arguments, then the optional trailing ones, and returns the number Audio_SoundPlay
 * gives back. The other calls convert their arguments and forward them to one audio wrapper.
 * Sound_ReadPlayOptions also serves the positional and emitter play forms, so a change to its
 * clamping reaches those too.
 */
#include "runner/function/Function_Sound.h"

#include <cmath>

#include "runner/function/BuiltinArgs.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

constexpr int64_t kRefTagSound = 0x1000002;

// An explicit undefined counts as absent, so a script can skip one option and still pass a later
// one.
bool Given(const RValue* args, int32_t argc, int32_t i) { return i < argc && args[i].Kind() != VALUE_UNDEFINED; }

}  // namespace

void Sound_ReadPlayOptions(SoundPlayParams* p, int32_t argc, RValue* args, int32_t first)
{
    if (Given(args, argc, first)) {
        const double g = KZGR(args, first);
        p->gain = g > 0.0 ? g : 0.0;  // below 0 or not a number: silent
    }
    if (Given(args, argc, first + 1)) {
        const double o = KZGR(args, first + 1);
        // NaN fails both comparisons and ends at 0, as does -0.5; only exactly -1 passes through.
        p->offset = o == -1.0 ? o : o > 0.0 ? o : 0.0;  // -1 keeps "from the start position"
    }
    if (Given(args, argc, first + 2)) {
        const double pitch = KZGR(args, first + 2);
        // Only a pitch below the smallest normal double is raised; NaN is kept, and the voice's
        // effective pitch (clipped to its range) makes it 1/256 when it plays.
        p->pitch = pitch < 2.2250738585072014e-308 ? 2.2250738585072014e-308 : pitch;
    }
    if (Given(args, argc, first + 3)) p->listenerMask = KZGU32(args, first + 3);
}

void F_AudioPlaySound(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The raw argument array is read below without BuiltinArgs, so the count must be checked
    // first.
    if (argc < 3) {
        VM_Error("audio_play_sound requires at least 3 arguments");
        return;
    }
    SoundPlayParams p;
    // Must come before the reads below: options the script leaves out keep the values set here.
    SoundPlayParams_Init(&p);
    p.kind = 0;
    p.sound = KZGRefCheck(args, 0, kRefTagSound, Audio_SoundExists, true);
    p.priority = KZGR(args, 1);
    p.loop = KZGB(args, 2) ? 1 : 0;
    Sound_ReadPlayOptions(&p, argc, args, 3);
    RValue_SetReal(&result, double(Audio_SoundPlay(p)));
}

void F_AudioStopSound(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SoundStop(KZGI32(a.args, 0));
}

void F_AudioStopAll(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Audio_SoundStopAll(); }

void F_AudioPauseSound(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SoundPause(KZGI32(a.args, 0));
}

void F_AudioResumeSound(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    Audio_SoundResume(KZGI32(a.args, 0));
}

void F_AudioIsPlaying(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&result, Audio_SoundIsPlaying(KZGI32(a.args, 0)) ? 1.0 : 0.0);
}

void F_AudioSoundGain(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<3> a(argc, given);
    Audio_SoundSetGain(KZGI32(a.args, 0), KZGF(a.args, 1), KZGI32(a.args, 2));
}

void F_AudioSoundPitch(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    BuiltinArgs<2> a(argc, given);
    Audio_SoundSetPitch(KZGI32(a.args, 0), KZGF(a.args, 1));
}
