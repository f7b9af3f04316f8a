/*
 * Picks the parameter table for an effect track through hooks in one shared services object,
 * falling back to a built-in bus table when no bus hook is installed.
 */
#include "runner/sequence/SequenceAudio.h"
#include "runner/sequence/ParameterTrack.h"
#include <cfloat>

namespace {
const SequenceAudioParam kBusParams[] = {
    {"bypass", 0.0, 1.0, 0.0, true},
    {"gain", 0.0, DBL_MAX, 1.0, false},
};

SequenceAudioParamTable DefaultBusParams() { return {kBusParams, 2}; }
} // namespace

SequenceAudioServices& Sequence_AudioServices()
{
    static SequenceAudioServices services;
    return services;
}

SequenceAudioParamTable Sequence_AudioParamTable(int32_t subType, KZObjectBase* effect)
{
    const SequenceAudioServices& s = Sequence_AudioServices();
    if (subType == kAudioEffectSubTypeBus) return s.busParams ? s.busParams() : DefaultBusParams();
    if (effect && s.effectParams) return s.effectParams(effect);
    // Empty table: there is no effect, or no hook to describe it.
    return {};
}
