// Animation curves: named sets of channels, each a list of points (x, value) joined by linear,
// smooth (centripetal Catmull-Rom) or bezier interpolation; the process-wide curve table whose
// slot is a curve's asset index; and the ACRV chunk of the data file.
//
// A channel is never interpolated point by point when evaluated: it is baked into samples joined
// by straight lines, rebaked only when a point, the type or the iteration count changed (change
// stamps), and evaluation is a binary search and one interpolation.
//
// Open choices made here: a channel with no sample evaluates to 0 and one with a single sample to
// that sample's y; a rebake takes a fresh change stamp, so a point change made right after a bake
// is always seen as newer than it.
//
// Curves in the table are permanent roots of the collector; leaving the table (DestroyCurve, or
// the PreFree of the curve or of the track that owns it) removes the root.
#pragma once
#include "runner/code/Builtin.h"
#include "runner/datafile/DataImage.h"
#include "runner/sequence/SequenceBase.h"
#include <cstdint>
#include <vector>

class CSequenceParameterTrack;

// A baked sample (and a parameter row's sample): a point of a polyline.
struct SequenceSample {
    float x;
    float y;
};

enum AnimCurveType : int32_t { ANIMCURVE_LINEAR = 0, ANIMCURVE_SMOOTH = 1, ANIMCURVE_BEZIER = 2 };

class CCurvePoint : public CSequenceBaseClass {
public:
    float posx = 0.0f;
    float value = 0.0f;
    float inHandleX = 0.0f, inHandleY = 0.0f;   // bezier: offset to the control point before
    float outHandleX = 0.0f, outHandleY = 0.0f; // bezier: offset to the control point after

    CCurvePoint();
};

// The most samples one channel's bake makes (the data-file loader refuses channels that would
// bake more; iterations set by a script are bounded by it at the bake).
constexpr int64_t kAnimCurveMaxBakedSamples = int64_t(1) << 22;

class CAnimCurveChannel : public CSequenceBaseClass {
public:
    char* name = nullptr; // owned
    int32_t type = ANIMCURVE_LINEAR;
    int32_t iterations = 16;
    int32_t pointCount = 0;
    CCurvePoint** points = nullptr; // owned array (not the points)
    // The baked polyline; a sample count of 0 means not baked.
    SequenceSample* samples = nullptr;
    int32_t sampleCount = 0;
    int32_t sampleCapacity = 0;

    CAnimCurveChannel();
    ~CAnimCurveChannel() override;

    // The channel's value at x (clamped to [0, 1]); rebakes first when needed.
    float Evaluate(float x);
    // Whether the samples are missing or a point changed since the bake.
    bool NeedsBake();
    // Rebuilds the samples; the channel's stamp becomes the newest of its own and its points'.
    void Bake();
    void BakeSmooth();
    void BakeBezier();
    // Appends a zeroed sample (valid until the next append).
    SequenceSample* AddSample();
    // Grows the sample array to hold `total` samples at once (a bake knows its count).
    void ReserveSamples(int64_t total);
    // Brings the samples up to date (the first step of Evaluate); a rebake takes a fresh stamp.
    void EnsureBaked();

    void SetName(const char* text);
    // Replaces the point list (write barrier per point); the samples are emptied.
    void SetPoints(CCurvePoint* const* list, int32_t count);
    void UpdateStampFromChildren() override;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

class CAnimCurve : public CSequenceBaseClass {
public:
    int32_t index = -1; // slot in the curve table, -1 outside it
    char* name = nullptr;
    int32_t channelCount = 0;
    CAnimCurveChannel** channels = nullptr;
    bool fromData = false; // read from the data file: scripts cannot destroy it

    CAnimCurve();
    ~CAnimCurve() override;

    void SetName(const char* text);
    // Replaces the channel list (write barrier per channel).
    void SetChannels(CAnimCurveChannel* const* list, int32_t count);
    // Appends the samples of channel `channelIndex` (which must be valid) to a parameter track's
    // row: (xScale * x + xOffset, yScale * y) per sample, after bringing the channel up to date.
    void AppendChannelSamples(int32_t channelIndex, CSequenceParameterTrack* track, int32_t row, float xOffset,
                              float xScale, float yScale);

    void UpdateStampFromChildren() override;
    // Leaves the curve table (and the permanent roots) when still in it.
    void PreFree() override;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

// The process-wide curve table.
class AnimCurveManager {
public:
    // A new empty curve in the first empty slot (a permanent root), or null.
    static CAnimCurve* AddNewCurve();
    static CAnimCurve* GetCurveFromID(int32_t index);
    // Takes the curve out of the table and the permanent roots; nothing when it is not there.
    static void DestroyCurve(CAnimCurve* curve);
    static bool ContainsCurve(const CAnimCurve* curve);
    static bool CurveExists(int32_t index);
    static const char* GetCurveName(int32_t index);
    static int32_t FindCurveByName(const char* name);
    static void ListCurveIds(std::vector<int32_t>& out);
    static int32_t Count();
    static int32_t Capacity();
    // Makes slots 0..n-1 free for a chunk's entries: curves already there (made before the chunk
    // was read, such as those of sprites' sequences) move to slots at or after n.
    static void ReserveLeadingSlots(int32_t n);
    // Empties the table, removing every curve from the permanent roots (the shutdown step).
    static void FreeAll();
    // Forgets the table without touching the curves (start of a run, after the collector reset).
    static void Reset();
};

// The ACRV chunk: entry i becomes the curve in slot i. Every offset, count and name is checked
// against the data image first; a corrupt chunk fails naming ACRV and the offset, with nothing made.
bool ACRV_Load(const CChunk& chunk);

// Script properties (built-in routine signature; self is the object).
void AnimCurve_GetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurve_SetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurve_GetChannels(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurve_SetChannels(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_GetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_SetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_GetType(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_SetType(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_GetIterations(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_SetIterations(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_GetPoints(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void AnimCurveChannel_SetPoints(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void CurvePoint_GetPosX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void CurvePoint_SetPosX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void CurvePoint_GetValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void CurvePoint_SetValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
