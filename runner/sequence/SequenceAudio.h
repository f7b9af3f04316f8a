// What the sequence tracks need of the audio layer's parameter tables: per parameter its name,
// range, default and whether it takes whole numbers. The audio layer installs its tables here
// (the effect struct's table by its type); until then effect tracks find no table, and a row
// without a table entry ramps from 0 and is not rounded.
#pragma once
#include <cstdint>

class KZObjectBase;

struct SequenceAudioParam {
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    bool wholeNumber;
};

struct SequenceAudioParamTable {
    const SequenceAudioParam* entries = nullptr;
    int32_t count = 0;
};

struct SequenceAudioServices {
    // The parameter table of an audio effect struct (AudioEffectStruct::GetParamTable).
    SequenceAudioParamTable (*effectParams)(KZObjectBase* effect) = nullptr;
    // The parameter table of a bus (bypass, then gain). The default is the bus table the audio
    // layer documents: bypass 0..1 default 0 in whole numbers, gain 0..max default 1.
    SequenceAudioParamTable (*busParams)() = nullptr;
};

SequenceAudioServices& Sequence_AudioServices();
// The table for an effect track's target: the bus table for subType 34, else the effect's.
SequenceAudioParamTable Sequence_AudioParamTable(int32_t subType, KZObjectBase* effect);
