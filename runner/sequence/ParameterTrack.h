// Parameter tracks: real (type 3), colour (type 4) and audio-effect (type 19) tracks animate
// numbers over a sequence's time line. Each has channel rows (the x and y of a position, the four
// components of a colour, the parameters of an effect); a row is baked from the track's keyframes
// into samples joined by straight lines, where a keyframe contributes its plain value or the
// samples of an animation curve stretched over the keyframe's span. Evaluating a row is a binary
// search and, when the track interpolates, one linear interpolation.
//
// A row is baked when first asked for and again whenever the keyframe store changed since the
// last bake (change stamps); a rebake rebuilds every row. A linked track's own bake walks its own
// store (evaluators always bake the end of a link chain, where both are the same store).
//
// The audio-effect rows read the parameter tables of the audio layer through SequenceAudio.h.
#pragma once
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceTracks.h"

// What GetChannelSource writes: the value of a real or audio-effect row, or a colour track's
// composite colour (alpha in bits 24-31, blue 16-23, green 8-15, red 0-7).
struct SequenceChannelValue {
    float value = 0.0f;
    uint32_t colour = 0;
};

class CSequenceParameterTrack : public CSequenceBaseTrack {
public:
    int32_t interpolation = 0; // non-zero: samples joined by lines; zero: each value held
    int32_t rowCount = 0;
    int32_t* sampleCounts = nullptr;     // per row; -1 for a row never baked
    int32_t* sampleCapacities = nullptr; // per row
    SequenceSample** rows = nullptr;     // per row, owned

    CSequenceParameterTrack(int32_t type, int32_t storeClass) : CSequenceBaseTrack(type, storeClass) {}
    ~CSequenceParameterTrack() override;

    // The value of one row at a head position; false when out is null or the row has no samples.
    virtual bool EvaluateChannel(int32_t row, float time, float sequenceLength, float* out);
    // The track's value for an evaluator: false for a disabled track or one without keyframes.
    virtual bool GetChannelSource(int32_t row, float time, float sequenceLength, SequenceChannelValue* out);
    // Rebuilds one row (growing the row arrays when needed).
    virtual void BakeChannel(int32_t row, float sequenceLength);
    virtual bool IsStoreChanged(int32_t stamp);
    virtual int32_t GetStoreStamp();
    // Appends a zeroed sample to a row (valid until the next append to that row).
    SequenceSample* AddRowSample(int32_t row);
    // The samples of a row (null and 0 for a row never baked).
    int32_t RowSampleCount(int32_t row) const { return row >= 0 && row < rowCount ? sampleCounts[row] : 0; }
    const SequenceSample* RowSamples(int32_t row) const { return row >= 0 && row < rowCount ? rows[row] : nullptr; }

protected:
    // Grows the row arrays to hold `row`, new rows never baked.
    void EnsureRow(int32_t row);
    // Rebakes every row when asked for an unbaked row or when the store changed since the bake.
    void RefreshRows(int32_t row, float sequenceLength);
    // The shared bake; colour tracks differ in four points (see BakeChannel of each).
    void BakeRow(int32_t row, float sequenceLength, bool colour);
    bool HasKeyframes();
};

class CSequenceRealTrack : public CSequenceParameterTrack {
public:
    CSequenceRealTrack();
    void SetupProperties() override;
    CKeyFrameStore<CRealTrackKey>* Keyframes() const;
};

class CSequenceColorTrack : public CSequenceParameterTrack {
public:
    CSequenceColorTrack();
    void SetupProperties() override;
    void BakeChannel(int32_t row, float sequenceLength) override;
    // The composite colour of rows 0 (alpha), 1 (red), 2 (green), 3 (blue).
    bool GetChannelSource(int32_t row, float time, float sequenceLength, SequenceChannelValue* out) override;
    CKeyFrameStore<CColorTrackKey>* Keyframes() const;
};

// subType 34: the track drives its parent audio track's bus (the bus's parameter table), else the
// track's own effect.
constexpr int32_t kAudioEffectSubTypeBus = 34;

class CSequenceAudioEffectTrack : public CSequenceParameterTrack {
public:
    KZObjectBase* effect = nullptr; // the audio effect struct, made on first need

    CSequenceAudioEffectTrack();
    void SetupProperties() override;
    // Before the first sample the row ramps from its parameter's default (when interpolating);
    // bypass (row 0) is never interpolated; whole-number parameters are rounded down.
    bool EvaluateChannel(int32_t row, float time, float sequenceLength, float* out) override;
    void SetEffect(KZObjectBase* effectStruct);
    CKeyFrameStore<CAudioEffectTrackKey>* Keyframes() const;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};
