/*
 * Turns the points of animation curves into polylines, reads values from them, and keeps the
 * process-wide table of curves. A read goes through EnsureBaked, which asks NeedsBake whether the
 * samples still match the points, has Bake pick the baker for the channel's type, and leaves the
 * samples for a binary search. Change stamps link the levels: a point's newer stamp makes its
 * channel stale, and a channel's newer stamp passes up to its curve. The table hands out slot
 * numbers as indices, may have holes, and is the place where curves gain and lose their permanent
 * root.
 */
#include "runner/sequence/AnimCurve.h"
#include "runner/gc/GC.h"
#include "runner/value/SharedString.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/SequenceProperties.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// ---- points --------------------------------------------------------------------------------------

CCurvePoint::CCurvePoint() : CSequenceBaseClass(OBJECT_KIND_ANIMCURVE_POINT) { SequenceProperties_Setup(this, SEQ_ROW_CURVE_POINT); }

// ---- channels ------------------------------------------------------------------------------------

CAnimCurveChannel::CAnimCurveChannel() : CSequenceBaseClass(OBJECT_KIND_ANIMCURVE_CHANNEL)
{
    SequenceProperties_Setup(this, SEQ_ROW_ANIMCURVE_CHANNEL);
}

// Frees the point array but not the points, which are collector objects in their own right.
CAnimCurveChannel::~CAnimCurveChannel()
{
    KZ_FREE(name);
    KZ_FREE(points);
    KZ_FREE(samples);
}

// The old name is freed before the new one is copied, so `text` must not point into the current
// name.
void CAnimCurveChannel::SetName(const char* text)
{
    KZ_FREE(name);
    name = String_Dup(text);
}

// The new array is filled before the old one is freed, so `list` may be the channel's own
// `points`. A count of 0 or less leaves a null array and a point count of 0.
void CAnimCurveChannel::SetPoints(CCurvePoint* const* list, int32_t count)
{
    CCurvePoint** fresh = nullptr;
    if (count > 0) {
        fresh = static_cast<CCurvePoint**>(KZ_ALLOC(sizeof(CCurvePoint*) * uint64_t(count)));
        for (int32_t i = 0; i < count; ++i) {
            fresh[i] = list[i];
            GC_WriteBarrier(this, list[i]);
        }
    }
    KZ_FREE(points);
    points = fresh;
    pointCount = count > 0 ? count : 0;
    // Emptying the samples makes NeedsBake answer true whatever the stamps of the new points are;
    // the sample memory is kept for the next bake.
    sampleCount = 0;
}

// Grows to exactly `total`, with no spare room. A total beyond the signed 32-bit range is ignored,
// which leaves the growing to AddSample.
void CAnimCurveChannel::ReserveSamples(int64_t total)
{
    if (total <= sampleCapacity || total > INT32_MAX) return;
    samples = static_cast<SequenceSample*>(KZ_REALLOC(samples, sizeof(SequenceSample) * uint64_t(total)));
    sampleCapacity = int32_t(total);
}

SequenceSample* CAnimCurveChannel::AddSample()
{
    if (sampleCount == sampleCapacity) {
        // Doubling keeps the number of reallocations low when nothing was reserved: 0, 1, 2, 4, 8
        // and so on.
        int32_t grown = sampleCapacity ? sampleCapacity * 2 : 1;
        samples = static_cast<SequenceSample*>(KZ_REALLOC(samples, sizeof(SequenceSample) * uint64_t(grown)));
        sampleCapacity = grown;
    }
    SequenceSample* s = &samples[sampleCount++];
    s->x = s->y = 0.0f;
    return s;
}

bool CAnimCurveChannel::NeedsBake()
{
    if (sampleCount == 0) return true;
    // While the global counter has not moved since the last scan, the points are not looked at
    // again, so repeated evaluation of an unchanged channel costs one comparison.
    const int32_t counter = Sequence_ChangeCounter();
    if (refreshStamp >= counter) return false;
    // The counter is recorded before the scan, so a caller told true has to bake: a second call
    // under the same counter would answer false as long as samples exist.
    refreshStamp = counter;
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i] && points[i]->IsChangedSince(changeStamp)) return true;
    return false;
}

void CAnimCurveChannel::Bake()
{
    sampleCount = 0;
    if (type == ANIMCURVE_SMOOTH) {
        BakeSmooth();
    } else if (type == ANIMCURVE_BEZIER) {
        BakeBezier();
    } else {
        // Linear, and any type value that is neither smooth nor bezier: one sample per point, with
        // null points left out.
        for (int32_t i = 0; i < pointCount; ++i) {
            if (!points[i]) continue;
            SequenceSample* s = AddSample();
            s->x = points[i]->posx;
            s->y = points[i]->value;
        }
    }
    // Raising the stamp to the newest point's is what lets UpdateStampFromChildren of the owning
    // curve notice the change. EnsureBaked then replaces it with a fresh stamp.
    int32_t newest = changeStamp;
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i]) newest = std::max(newest, points[i]->changeStamp);
    changeStamp = newest;
}

void CAnimCurveChannel::EnsureBaked()
{
    if (!NeedsBake()) return;
    Bake();
    // A fresh stamp: a point change stamped right after this bake is always newer than it.
    changeStamp = Sequence_TakeStamp();
}

namespace {
// Samples per segment of a bake over `segments` segments: as many as asked, but no more than keep
// the whole bake within kAnimCurveMaxBakedSamples (at least one per segment). Iteration counts of
// 2^30 and more do not fit the signed sample count, and far smaller ones would already take
// gigabytes for no visible difference.
int32_t BakeSegmentSamples(int64_t wanted, int32_t segments)
{
    if (wanted <= 0 || segments <= 0) return 0;
    // The 1 taken off leaves room for the closing sample each baker adds. With 100 segments and
    // 131072 wanted, (4194304 - 1) / 100 gives 41943 per segment, so the bake makes 4194301
    // samples at most.
    return int32_t(std::min(wanted, std::max<int64_t>(1, (kAnimCurveMaxBakedSamples - 1) / segments)));
}
} // namespace

void CAnimCurveChannel::BakeBezier()
{
    if (pointCount < 2) {
        KZ_DEBUG_PRINTF("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        // The sample count stays 0, so Evaluate returns 0 and the next NeedsBake asks for a bake
        // again.
        return;
    }
    // Bezier takes two samples per iteration: 3 points at 16 iterations give 32 per segment and 2
    // * 32 + 1 = 65 in all. With 0 iterations the loops add nothing and only the last point is
    // sampled.
    const int32_t m = BakeSegmentSamples(2 * int64_t(iterations), pointCount - 1);
    const float step = 1.0f / float(m);
    if (m > 0) ReserveSamples(int64_t(pointCount - 1) * m + 1);
    for (int32_t p = 0; p + 1 < pointCount; ++p) {
        const CCurvePoint* a = points[p];
        const CCurvePoint* b = points[p + 1];
        // A null point drops both segments that touch it.
        if (!a || !b) continue;
        const float c0x = a->posx + a->outHandleX, c0y = a->value + a->outHandleY;
        const float c1x = b->posx + b->inHandleX, c1y = b->value + b->inHandleY;
        for (int32_t j = 0; j < m; ++j) {
            // t stops short of 1, because the end of a segment is the first sample of the next
            // one. The end of the last segment is added after the loop from the point itself, free
            // of rounding.
            const float t = float(j) * step;
            const float u = 1.0f - t;
            const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
            SequenceSample* s = AddSample();
            s->x = w0 * a->posx + w1 * c0x + w2 * c1x + w3 * b->posx;
            s->y = w0 * a->value + w1 * c0y + w2 * c1y + w3 * b->value;
        }
    }
    const CCurvePoint* last = points[pointCount - 1];
    if (last) {
        SequenceSample* s = AddSample();
        s->x = last->posx;
        s->y = last->value;
    }
}

namespace {
// The smooth baker's working list (main thread only), grown to the largest n + 2 seen.
struct SmoothScratch {
    SequenceSample* entries = nullptr;
    int32_t capacity = 0;
} g_smooth;

struct Vec {
    double x, y;
};
// One step of the Barry-Goldman pyramid, ((tb - t) p + (t - ta) q) / (tb - ta), rounded to single
// precision; `inverse` is 1 / (tb - ta), worked out once per segment.
Vec Blend(double ta, double tb, double inverse, const Vec& p, const Vec& q, double t)
{
    const double wp = (tb - t) * inverse, wq = (t - ta) * inverse;
    return {double(float(wp * p.x + wq * q.x)), double(float(wp * p.y + wq * q.y))};
}
// Knot distance: the square root of the distance between two points, which is what makes the
// spline centripetal. Points 0.15 and 0.2 apart in x and y give d = 0.0625, a distance of 0.25 and
// a knot step of 0.5.
double Knot(const SequenceSample& a, const SequenceSample& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    float d = dx * dx + dy * dy;
    // Coincident points would give a step of 0 and a division by zero in the caller's inverses;
    // this floor gives a step of about 0.1 instead. The doubled end entries of BakeSmooth always
    // reach it.
    if (d == 0.0f) d = 0.0001f;
    return std::pow(std::sqrt(double(d)), 0.5);
}
} // namespace

// Centripetal Catmull-Rom in the Barry-Goldman form over the values normalised by their range.
void CAnimCurveChannel::BakeSmooth()
{
    const int32_t n = pointCount;
    if (n < 2) {
        KZ_DEBUG_PRINTF("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        if (!points[i]) return;
    float lowest = FLT_MAX;
    float highest = FLT_MIN; // the smallest positive normal float: all values <= 0 keep it
    for (int32_t i = 0; i < n; ++i) {
        lowest = std::min(lowest, points[i]->value);
        highest = std::max(highest, points[i]->value);
    }
    float range = highest - lowest;
    // Ranges below 1 are not stretched: values from 0.2 to 0.6 become 0 to 0.4, not 0 to 1.
    if (!(range > 1.0f)) range = 1.0f;
    const float inverse = 1.0f / range;
    if (g_smooth.capacity < n + 2) {
        g_smooth.entries = static_cast<SequenceSample*>(KZ_REALLOC(g_smooth.entries, sizeof(SequenceSample) * uint64_t(n + 2)));
        g_smooth.capacity = n + 2;
    }
    const int32_t k = BakeSegmentSamples(iterations, n - 1);
    if (k > 0) ReserveSamples(int64_t(n - 1) * k + 1);
    SequenceSample* e = g_smooth.entries;
    for (int32_t i = 0; i < n; ++i) e[i + 1] = {points[i]->posx, (points[i]->value - lowest) * inverse};
    // The first and last points are doubled because each segment needs a neighbour on both sides.
    // Segment s reads entries s to s + 3, so the last one, s = n - 2, ends at entry n + 1.
    e[0] = e[1];
    e[n + 1] = e[n];
    for (int32_t s = 0; s + 1 < n; ++s) {
        const SequenceSample& q0 = e[s];
        const SequenceSample& q1 = e[s + 1];
        const SequenceSample& q2 = e[s + 2];
        const SequenceSample& q3 = e[s + 3];
        const Vec p0{q0.x, q0.y}, p1{q1.x, q1.y}, p2{q2.x, q2.y}, p3{q3.x, q3.y};
        const double t0 = 0.0;
        const double t1 = t0 + Knot(q0, q1);
        const double t2 = t1 + Knot(q1, q2);
        const double t3 = t2 + Knot(q2, q3);
        const double i10 = 1.0 / (t1 - t0), i21 = 1.0 / (t2 - t1), i32 = 1.0 / (t3 - t2);
        const double i20 = 1.0 / (t2 - t0), i31 = 1.0 / (t3 - t1);
        float previousX = q1.x;
        for (int32_t j = 0; j < k; ++j) {
            // At j = 0, t equals t1 and the whole pyramid collapses to p1, so each segment starts
            // on its own point.
            const double t = t1 + double(j) * ((t2 - t1) / double(k));
            const Vec a1 = Blend(t0, t1, i10, p0, p1, t);
            const Vec a2 = Blend(t1, t2, i21, p1, p2, t);
            const Vec a3 = Blend(t2, t3, i32, p2, p3, t);
            const Vec b1 = Blend(t0, t2, i20, a1, a2, t);
            const Vec b2 = Blend(t1, t3, i31, a2, a3, t);
            const Vec c = Blend(t1, t2, i21, b1, b2, t);
            float x = float(c.x);
            // The spline can overshoot in x. Holding x between the previous sample and the
            // segment's end keeps the samples ascending, which the binary search in Evaluate
            // depends on.
            if (x < previousX) x = previousX;
            if (x > q2.x) x = q2.x;
            previousX = x;
            SequenceSample* out = AddSample();
            out->x = x;
            // Undoes the normalisation, since only the y values were scaled.
            out->y = float(c.y) * range + lowest;
        }
    }
    SequenceSample* last = AddSample();
    last->x = points[n - 1]->posx;
    last->y = points[n - 1]->value;
}

float CAnimCurveChannel::Evaluate(float x)
{
    EnsureBaked();
    // Fewer than two samples has no segment: nothing reads as 0, one sample as its value.
    if (sampleCount == 0) return 0.0f;
    if (sampleCount == 1) return samples[0].y;
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    // Finds the last sample at or before x, keeping mid below hi so that mid + 1 is a valid
    // sample. With samples at 0, 0.25, 0.5, 0.75 and 1 and x = 0.3, mid goes from 2 to 1 and stops
    // there; the result lies 0.2 of the way from sample 1 to sample 2.
    int32_t hi = sampleCount - 1, lo = 0, mid = hi / 2;
    while (mid != lo) {
        if (samples[mid].x <= x) lo = mid;
        else hi = mid;
        mid = (lo + hi) / 2;
    }
    const SequenceSample& s0 = samples[mid];
    const SequenceSample& s1 = samples[mid + 1];
    // Two samples at the same x form a vertical step; returning the first avoids dividing by zero.
    if (s0.x == s1.x) return s0.y;
    return (x - s0.x) / (s1.x - s0.x) * (s1.y - s0.y) + s0.y;
}

// The first changed point is enough: Bake rebuilds the whole channel and takes the newest stamp of
// all its points.
void CAnimCurveChannel::UpdateStampFromChildren()
{
    for (int32_t i = 0; i < pointCount; ++i) {
        if (points[i] && points[i]->IsChangedSince(changeStamp)) {
            Bake();
            return;
        }
    }
}

void CAnimCurveChannel::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    for (int32_t i = 0; i < pointCount; ++i) Visit(fn, ctx, points[i]);
}

// ---- curves --------------------------------------------------------------------------------------

CAnimCurve::CAnimCurve() : CSequenceBaseClass(OBJECT_KIND_ANIMCURVE) { SequenceProperties_Setup(this, SEQ_ROW_ANIMCURVE); }

CAnimCurve::~CAnimCurve()
{
    KZ_FREE(name);
    KZ_FREE(channels);
}

void CAnimCurve::SetName(const char* text)
{
    KZ_FREE(name);
    name = String_Dup(text);
}

// Works as SetPoints does: the new array is complete before the old one goes, so `list` may be the
// curve's own `channels`.
void CAnimCurve::SetChannels(CAnimCurveChannel* const* list, int32_t count)
{
    CAnimCurveChannel** fresh = nullptr;
    if (count > 0) {
        fresh = static_cast<CAnimCurveChannel**>(KZ_ALLOC(sizeof(CAnimCurveChannel*) * uint64_t(count)));
        for (int32_t i = 0; i < count; ++i) {
            fresh[i] = list[i];
            GC_WriteBarrier(this, list[i]);
        }
    }
    KZ_FREE(channels);
    channels = fresh;
    channelCount = count > 0 ? count : 0;
}

void CAnimCurve::AppendChannelSamples(int32_t channelIndex, CSequenceParameterTrack* track, int32_t row, float xOffset,
                                      float xScale, float yScale)
{
    CAnimCurveChannel* channel = channels[channelIndex];
    if (!channel || !track) return;
    channel->EnsureBaked();
    for (int32_t i = 0; i < channel->sampleCount; ++i) {
        const SequenceSample src = channel->samples[i];
        SequenceSample* s = track->AddRowSample(row);
        // With xScale 2, xOffset 10 and yScale 4, the sample (0.5, 3) lands at (11, 12).
        s->x = xScale * src.x + xOffset;
        s->y = yScale * src.y;
    }
}

void CAnimCurve::UpdateStampFromChildren()
{
    // Each channel is compared with the stamp held on entry, while the maximum builds up in
    // changeStamp, so the order of the channels does not matter.
    const int32_t s = changeStamp;
    for (int32_t i = 0; i < channelCount; ++i)
        if (channels[i] && channels[i]->IsChangedSince(s)) changeStamp = std::max(changeStamp, channels[i]->changeStamp);
}

// The table must let go of the curve before it is freed, or its slot would keep a dangling
// pointer.
void CAnimCurve::PreFree()
{
    if (AnimCurveManager::ContainsCurve(this)) AnimCurveManager::DestroyCurve(this);
    CSequenceBaseClass::PreFree();
}

void CAnimCurve::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    for (int32_t i = 0; i < channelCount; ++i) Visit(fn, ctx, channels[i]);
}

// ---- the curve table -----------------------------------------------------------------------------

namespace {
struct CurveTable {
    CAnimCurve** slots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
} g_curves;

void GrowTo(int32_t capacity)
{
    if (capacity <= g_curves.capacity) return;
    g_curves.slots = static_cast<CAnimCurve**>(KZ_REALLOC(g_curves.slots, sizeof(CAnimCurve*) * uint64_t(capacity)));
    // The reallocated tail is uninitialised, and every scan of the table takes a non-null slot for
    // a live curve.
    for (int32_t i = g_curves.capacity; i < capacity; ++i) g_curves.slots[i] = nullptr;
    g_curves.capacity = capacity;
}

// Slot of a curve, by pointer only (the object is not read: callers may hold a stale pointer).
int32_t SlotOf(const CAnimCurve* curve)
{
    if (!curve) return -1;
    for (int32_t i = 0; i < g_curves.capacity; ++i)
        if (g_curves.slots[i] == curve) return i;
    return -1;
}
} // namespace

CAnimCurve* AnimCurveManager::AddNewCurve()
{
    auto* curve = new CAnimCurve();
    // A full table doubles first, so the scan below finds an empty slot. Holes left by destroyed
    // curves are filled before the table grows.
    if (g_curves.count == g_curves.capacity) GrowTo(g_curves.capacity ? g_curves.capacity * 2 : 1);
    for (int32_t i = 0; i < g_curves.capacity; ++i) {
        if (!g_curves.slots[i]) {
            g_curves.slots[i] = curve;
            curve->index = i;
            g_curves.count++;
            GC_AddPermanentRoot(curve);
            return curve;
        }
    }
    GC_FreeObject(curve, false);
    return nullptr;
}

CAnimCurve* AnimCurveManager::GetCurveFromID(int32_t index)
{
    // Bounded by the capacity and not by the count: with holes in the table, a valid index can be
    // larger than the number of curves.
    return index >= 0 && index < g_curves.capacity ? g_curves.slots[index] : nullptr;
}

void AnimCurveManager::DestroyCurve(CAnimCurve* curve)
{
    // The curve is touched only after its pointer was found in the table, so a pointer that is not
    // there is never dereferenced.
    int32_t slot = SlotOf(curve);
    if (slot < 0) return;
    g_curves.slots[slot] = nullptr;
    g_curves.count--;
    curve->index = -1;
    GC_RemovePermanentRoot(curve);
}

bool AnimCurveManager::ContainsCurve(const CAnimCurve* curve) { return SlotOf(curve) >= 0; }

bool AnimCurveManager::CurveExists(int32_t index) { return GetCurveFromID(index) != nullptr; }

const char* AnimCurveManager::GetCurveName(int32_t index)
{
    CAnimCurve* c = GetCurveFromID(index);
    return c ? c->name : nullptr;
}

// Compares case-sensitively and skips unnamed curves; among equal names the lowest slot wins.
int32_t AnimCurveManager::FindCurveByName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < g_curves.capacity; ++i) {
        CAnimCurve* c = g_curves.slots[i];
        if (c && c->name && std::strcmp(c->name, name) == 0) return i;
    }
    return -1;
}

// Appends in ascending order without clearing `out`.
void AnimCurveManager::ListCurveIds(std::vector<int32_t>& out)
{
    for (int32_t i = 0; i < g_curves.capacity; ++i)
        if (g_curves.slots[i]) out.push_back(i);
}

int32_t AnimCurveManager::Count() { return g_curves.count; }
int32_t AnimCurveManager::Capacity() { return g_curves.capacity; }

void AnimCurveManager::ReserveLeadingSlots(int32_t n)
{
    if (n <= 0) return;
    std::vector<CAnimCurve*> moving;
    for (int32_t i = 0; i < std::min(n, g_curves.capacity); ++i) {
        if (g_curves.slots[i]) {
            moving.push_back(g_curves.slots[i]);
            g_curves.slots[i] = nullptr;
        }
    }
    // Room for every curve behind the n freed slots, so the search for empty slots below cannot
    // run off the table.
    int32_t needed = n + g_curves.count;
    int32_t capacity = g_curves.capacity ? g_curves.capacity : 1;
    while (capacity < needed) capacity *= 2;
    GrowTo(capacity);
    // Moved curves keep their order and step over occupied slots. With n = 3 and curves in slots
    // 0, 1 and 4, the first moves to 3 and the second to 5. The count and the permanent roots stay
    // as they are, since no curve leaves the table.
    int32_t slot = n;
    for (CAnimCurve* c : moving) {
        while (g_curves.slots[slot]) slot++;
        g_curves.slots[slot] = c;
        c->index = slot;
    }
}

// The slot array itself is kept, so the table can be filled again without allocating.
void AnimCurveManager::FreeAll()
{
    for (int32_t i = 0; i < g_curves.capacity; ++i) {
        if (CAnimCurve* c = g_curves.slots[i]) {
            g_curves.slots[i] = nullptr;
            c->index = -1;
            GC_RemovePermanentRoot(c);
        }
    }
    g_curves.count = 0;
}

void AnimCurveManager::Reset()
{
    KZ_FREE(g_curves.slots);
    // Back to capacity 0 and a null array, so the next AddNewCurve starts again from a single
    // slot.
    g_curves = CurveTable();
}
