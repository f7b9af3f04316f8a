// Animation timelines and the track-based animation state (crossfades, empty animations, events).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "host/skeleton/Skeleton.h"

namespace kzskel {

namespace {
// Index of the first key strictly after `time` (1 .. n-1 when times[0] <= time < times[n-1]).
size_t NextFrame(const Vec<float>& times, float time) {
    // Gives 0 before the first key and times.size() at or past the last one. With keys 0, 1, 2 a
    // time of 1 gives 2. The timelines return early for a time before times[0], so f - 1 is a
    // valid index for them.
    return size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin());
}

// Fraction between key `f - 1` and key `f`, shaped by the curve leaving key `f - 1`.
float Percent(const Vec<float>& times, const Vec<Curve>& curves, size_t f, float time) {
    float t0 = times[f - 1], t1 = times[f];
    // Two keys that share a time would divide by zero here; the later key wins instead.
    float p = t1 > t0 ? (time - t0) / (t1 - t0) : 1.f;
    p = std::clamp(p, 0.f, 1.f);
    // The curve list may be shorter than the key list; a key without a curve interpolates
    // linearly.
    return f - 1 < curves.size() ? curves[f - 1].Apply(p) : p;
}

// Wraps a rotation difference into -180 .. 180.
float WrapDegrees(float r) {
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
    // enough: 340 becomes -20.
    r = std::fmod(r, 360.f);
    if (r > 180) r -= 360;
    else if (r < -180) r += 360;
    return r;
}
}  // namespace

float Curve::Apply(float percent) const {
    // Stepped: the earlier key's value holds until the next key is reached.
    if (kind == 1) return 0;
    if (kind != 2) return percent;
    // Cubic Bezier from (0, 0) to (1, 1): find t with x(t) = percent by bisection (x is monotonic
    // for control x values in 0..1), then take y(t).
    auto bez = [](float t, float p1, float p2) {
        float u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // 24 halvings narrow t to about 1/16,000,000, close to float precision near 1. The starting
    // value of t is overwritten in the first pass.
    float lo = 0, hi = 1, t = percent;
    for (int i = 0; i < 24; ++i) {
        t = (lo + hi) / 2;
        if (bez(t, c[0], c[2]) < percent) lo = t;
        else hi = t;
    }
    // c[0] and c[2] are the control points' x values used in the search; c[1] and c[3] are their y
    // values.
    return bez(t, c[1], c[3]);
}

// ---- bone timelines --------------------------------------------------------------------------
void CBoneTimeline::Apply(CSkeleton& sk, float, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
                          MixDirection) const {
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends of
    // the range.
    if (times.empty() || size_t(bone) >= sk.bones.size()) return;
    CBone& b = *sk.bones[bone];
    const CBoneData& d = *b.data;
    int nv = kind == Rotate ? 1 : 2;
    if (time < times[0]) {
        // Before the first key, Setup snaps the bone to its setup pose and First moves it there by
        // alpha. Replace and Add leave the bone untouched, which keeps what lower tracks wrote.
        if (blend == MixBlend::Setup || blend == MixBlend::First) {
            float k = blend == MixBlend::Setup ? 1.f : alpha;
            switch (kind) {
            case Rotate: b.rotation += WrapDegrees(d.rotation - b.rotation) * k; break;
            case Translate: b.x += (d.x - b.x) * k; b.y += (d.y - b.y) * k; break;
            case Scale: b.scaleX += (d.scaleX - b.scaleX) * k; b.scaleY += (d.scaleY - b.scaleY) * k; break;
            case Shear: b.shearX += (d.shearX - b.shearX) * k; b.shearY += (d.shearY - b.shearY) * k; break;
            }
        }
        return;
    }
    float v[2];
    size_t f = NextFrame(times, time);
    // At or past the last key its value is held, since there is no later key to interpolate
    // towards.
    if (f >= times.size()) {
        for (int i = 0; i < nv; ++i) v[i] = values[(times.size() - 1) * nv + i];
    } else {
        float p = Percent(times, curves, f, time);
        for (int i = 0; i < nv; ++i) {
            float a = values[(f - 1) * nv + i], c = values[f * nv + i];
            // Rotation takes the short way round: from 170 to -170 the difference wraps to +20, so
            // halfway gives 180 and not 0.
            v[i] = kind == Rotate ? a + WrapDegrees(c - a) * p : a + (c - a) * p;
        }
    }
    switch (kind) {
    case Rotate: {
        float r = v[0];  // offset from the setup rotation
        // Setup ignores the bone's current angle, Add stacks on it, and the other modes turn from
        // it towards the target. With setup 10, key 30, current angle 0 and alpha 0.5, the last
        // form gives 20.
        if (blend == MixBlend::Setup) b.rotation = d.rotation + WrapDegrees(r) * alpha;
        else if (blend == MixBlend::Add) b.rotation += WrapDegrees(r) * alpha;
        else b.rotation += WrapDegrees(d.rotation + r - b.rotation) * alpha;
        break;
    }
    case Translate:
    case Shear: {
        // The references let both kinds share one set of formulas. Keys are offsets from the setup
        // value, so a key of 0 means the setup pose.
        float& px = kind == Translate ? b.x : b.shearX;
        float& py = kind == Translate ? b.y : b.shearY;
        float sx = kind == Translate ? d.x : d.shearX, sy = kind == Translate ? d.y : d.shearY;
        if (blend == MixBlend::Setup) { px = sx + v[0] * alpha; py = sy + v[1] * alpha; }
        else if (blend == MixBlend::Add) { px += v[0] * alpha; py += v[1] * alpha; }
        else { px += (sx + v[0] - px) * alpha; py += (sy + v[1] - py) * alpha; }
        break;
    }
    case Scale: {
        float x = d.scaleX * v[0], y = d.scaleY * v[1];  // keys multiply the setup scale
        // With setup scale 2, key 1.5 and alpha 0.5 the target is 3 and the result 2.5. Add
        // contributes just the difference from the setup scale, so a key of 1 leaves the bone as
        // it is.
        if (blend == MixBlend::Setup) { b.scaleX = d.scaleX + (x - d.scaleX) * alpha; b.scaleY = d.scaleY + (y - d.scaleY) * alpha; }
        else if (blend == MixBlend::Add) { b.scaleX += (x - d.scaleX) * alpha; b.scaleY += (y - d.scaleY) * alpha; }
        else { b.scaleX += (x - b.scaleX) * alpha; b.scaleY += (y - b.scaleY) * alpha; }
        break;
    }
    }
}

void CColorTimeline::Apply(CSkeleton& sk, float, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
                           MixDirection) const {
    if (times.empty() || size_t(slot) >= sk.slots.size()) return;
    CSlot& s = *sk.slots[slot];
    const CSlotData& d = *s.data;
    // Number of floats stored per key: four for the main colour, and three more for the dark
    // colour when there are two.
    int nv = twoColor ? 7 : 4;
    if (time < times[0]) {
        // Unlike the bone timelines, First does nothing here: the slot keeps its current colours
        // until the first key is reached.
        if (blend == MixBlend::Setup) { s.color = d.color; s.dark = d.dark; }
        return;
    }
    float v[7];
    size_t f = NextFrame(times, time);
    if (f >= times.size()) {
        for (int i = 0; i < nv; ++i) v[i] = values[(times.size() - 1) * nv + i];
    } else {
        float p = Percent(times, curves, f, time);
        for (int i = 0; i < nv; ++i) v[i] = values[(f - 1) * nv + i] + (values[f * nv + i] - values[(f - 1) * nv + i]) * p;
    }
    auto mixc = [&](float& cur, float setup, float target) {
        // At full alpha the target is written directly, which avoids rounding. Add has no case of
        // its own and blends from the current colour like Replace.
        if (alpha == 1) cur = target;
        else if (blend == MixBlend::Setup) cur = setup + (target - setup) * alpha;
        else cur += (target - cur) * alpha;
    };
    mixc(s.color.r, d.color.r, v[0]);
    mixc(s.color.g, d.color.g, v[1]);
    mixc(s.color.b, d.color.b, v[2]);
    mixc(s.color.a, d.color.a, v[3]);
    if (twoColor) {
        mixc(s.dark.r, d.dark.r, v[4]);
        mixc(s.dark.g, d.dark.g, v[5]);
        mixc(s.dark.b, d.dark.b, v[6]);
    }
}

void CAttachmentTimeline::Apply(CSkeleton& sk, float, float time, Vec<const CEvent*>*, float, MixBlend blend,
                                MixDirection dir) const {
    if (times.empty() || size_t(slot) >= sk.slots.size()) return;
    CSlot& s = *sk.slots[slot];
    auto setup = [&]() {
        const std::string& n = s.data->attachmentName;
        // An empty setup name means the slot starts without an attachment, so the slot is emptied
        // and no lookup is made.
        s.SetAttachment(n.empty() ? nullptr : sk.GetAttachment(slot, n));
    };
    // When mixing out over the setup pose, the keys are ignored and the slot returns to its setup
    // attachment whatever the time.
    if (dir == MixDirection::Out && blend == MixBlend::Setup) {
        setup();
        return;
    }
    if (time < times[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setup();
        return;
    }
    // Attachments cannot be blended, so the latest key at or before time applies in full and alpha
    // is ignored. The early return above guarantees that NextFrame gives at least 1.
    size_t f = NextFrame(times, time) - 1;
    // A key without a name hides the slot's attachment.
    s.SetAttachment(hasName[f] ? sk.GetAttachment(slot, names[f]) : nullptr);
}

void CDeformTimeline::Apply(CSkeleton& sk, float, float time, Vec<const CEvent*>*, float alpha, MixBlend blend,
                            MixDirection) const {
    if (times.empty() || size_t(slot) >= sk.slots.size()) return;
    CSlot& s = *sk.slots[slot];
    // The keyed vertices fit one attachment only. If the slot currently shows another one,
    // applying them would distort the wrong mesh.
    if (s.attachment != attachment || !attachment) return;
    bool weighted = !attachment->bones.empty();
    // All frames are taken to have the length of the first one, because the loop below indexes
    // both neighbouring frames up to n.
    size_t n = frames[0].size();
    const Vec<float>& setupV = attachment->vertices;
    // The undeformed value of element i. Weighted attachments store deform as offsets, so it is 0;
    // unweighted ones store positions, so it is the setup vertex.
    auto base = [&](size_t i) { return weighted ? 0.f : (i < setupV.size() ? setupV[i] : 0.f); };
    if (time < times[0]) {
        // An empty deform stands for the undeformed shape; the resize step below rebuilds it from
        // the base values when keys apply again.
        if (blend == MixBlend::Setup) s.deform.clear();
        else if (blend == MixBlend::First && !s.deform.empty()) {
            if (alpha == 1) s.deform.clear();
            else for (size_t i = 0; i < s.deform.size(); ++i) s.deform[i] += (base(i) - s.deform[i]) * alpha;
        }
        return;
    }
    // A deform of another length, including an empty one, cannot serve as a blend source. It
    // restarts from the base values so that partial alphas blend from the undeformed shape.
    if (s.deform.size() != n) {
        s.deform.assign(n, 0.f);
        for (size_t i = 0; i < n; ++i) s.deform[i] = base(i);
    }
    size_t f = NextFrame(times, time);
    // Past the last key f equals times.size(), so a and c both point at the last frame and p is 0,
    // which holds that frame without reading beyond the end.
    const Vec<float>* a = &frames[std::min(f, times.size()) - 1];
    const Vec<float>* c = f < times.size() ? &frames[f] : a;
    float p = f < times.size() ? Percent(times, curves, f, time) : 0.f;
    for (size_t i = 0; i < n; ++i) {
        float v = (*a)[i] + ((*c)[i] - (*a)[i]) * p;
        // Add is left out of this shortcut because it must accumulate even at full alpha. It adds
        // v minus the base, as adding v itself would count the setup position of an unweighted
        // vertex twice.
        if (alpha == 1 && blend != MixBlend::Add) s.deform[i] = v;
        else if (blend == MixBlend::Setup) s.deform[i] = base(i) + (v - base(i)) * alpha;
        else if (blend == MixBlend::Add) s.deform[i] += (v - base(i)) * alpha;
        else s.deform[i] += (v - s.deform[i]) * alpha;
    }
}

CEventTimeline::~CEventTimeline() {
    // The timeline owns its events. Apply hands out plain pointers to them, so those pointers are
    // valid only while the animation exists.
    for (CEvent* e : events) delete e;
}

// Fires the events keyed in (lastTime, time]; a lastTime after time means the animation looped.
void CEventTimeline::Apply(CSkeleton& sk, float lastTime, float time, Vec<const CEvent*>* fired, float alpha,
                           MixBlend blend, MixDirection dir) const {
    if (!fired || times.empty()) return;
    // The recursive call fires what is left up to the end, then -1 restarts the window before the
    // first key. With keys 0.2 and 0.9, going from 0.8 to 0.3 fires 0.9 and then 0.2. QueueEvents
    // relies on this order to place the completion between them.
    if (lastTime > time) {
        Apply(sk, lastTime, FLT_MAX, fired, alpha, blend, dir);
        lastTime = -1;
    } else if (lastTime >= times.back()) {
        return;
    }
    if (time < times[0]) return;
    // When lastTime lies before the first key the scan starts at index 0, so a key at time 0 can
    // fire after a restart from -1.
    size_t f = 0;
    if (lastTime >= times[0]) {
        f = NextFrame(times, lastTime);
        // Several events can share one key time: start at the first of them.
        while (f > 0 && f < times.size() && times[f - 1] == times[f] && times[f] > lastTime) --f;
    }
    // A key equal to time fires now and is excluded when time becomes the next lastTime, so
    // consecutive windows do not fire it twice.
    for (; f < times.size() && time >= times[f]; ++f) fired->push_back(events[f]);
}

void CDrawOrderTimeline::Apply(CSkeleton& sk, float, float time, Vec<const CEvent*>*, float, MixBlend blend,
                               MixDirection dir) const {
    if (times.empty()) return;
    if ((dir == MixDirection::Out && blend == MixBlend::Setup) || time < times[0]) {
        // The setup draw order is the order of sk.slots. Replace and Add keep the order that is
        // already in place.
        if (blend == MixBlend::Setup || blend == MixBlend::First) sk.drawOrder.assign(sk.slots.begin(), sk.slots.end());
        return;
    }
    const Vec<int>& order = orders[NextFrame(times, time) - 1];
    // A key with an empty list asks for the setup order.
    if (order.empty()) {
        sk.drawOrder.assign(sk.slots.begin(), sk.slots.end());
        return;
    }
    // Entry i names the slot drawn at position i, so {2, 0, 1} draws slot 2 first. The entries
    // must be valid slot indices.
    for (size_t i = 0; i < order.size() && i < sk.drawOrder.size(); ++i) sk.drawOrder[i] = sk.slots[order[i]];
}

// ---- animation -------------------------------------------------------------------------------
CAnimation::~CAnimation() {
    // The animation owns its timelines, and through them the event objects.
    for (CTimeline* t : timelines) delete t;
}

bool CAnimation::HasProperty(int id) const {
    for (const CTimeline* t : timelines)
        if (t->PropertyId() == id) return true;
    return false;
}

void CAnimation::Apply(CSkeleton& sk, float lastTime, float time, bool loop, Vec<const CEvent*>* events, float alpha,
                       MixBlend blend, MixDirection dir) const {
    if (loop && duration != 0) {
        // With duration 2, a step from 1.9 to 2.1 becomes 1.9 to 0.1, and lastTime above time
        // tells the event timeline that a loop happened. A zero duration skips this, as fmod would
        // give NaN.
        time = std::fmod(time, duration);
        // A negative lastTime such as -1 must stay below the first key, so it is not wrapped.
        if (lastTime > 0) lastTime = std::fmod(lastTime, duration);
    }
    for (const CTimeline* t : timelines) t->Apply(sk, lastTime, time, events, alpha, blend, dir);
}

// ---- state data ------------------------------------------------------------------------------
void CAnimationStateData::SetMix(const CAnimation* from, const CAnimation* to, float duration) {
    // A NaN mix would never be reached by the mix time: the outgoing entry would stay mixing
    // (and chained) for good. It snaps, as a mix of 0 does.
    if (std::isnan(duration)) duration = 0;
    // Each ordered pair has one entry, so setting it again overwrites the duration. The mix from A
    // to B says nothing about B to A.
    for (Mix& m : mixes) {
        if (m.from == from && m.to == to) {
            m.duration = duration;
            return;
        }
    }
    mixes.push_back({from, to, duration});
}

bool CAnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration) {
    const CAnimation* a = skeletonData->FindAnimation(from);
    const CAnimation* b = skeletonData->FindAnimation(to);
    if (!a || !b) return false;
    SetMix(a, b, duration);
    return true;
}

float CAnimationStateData::GetMix(const CAnimation* from, const CAnimation* to) const {
    for (const Mix& m : mixes)
        if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
}

// ---- animation state -------------------------------------------------------------------------
float CTrackEntry::AnimationTime() const {
    if (loop) {
        float d = animationEnd - animationStart;
        // A zero-length range would make fmod return NaN, which would spread into the pose.
        if (d == 0) return animationStart;
        // With range 1 to 3 and trackTime 5, the remainder is 1 and the result 2. Without loop the
        // time stops at animationEnd instead.
        return std::fmod(trackTime, d) + animationStart;
    }
    return std::min(trackTime + animationStart, animationEnd);
}

CAnimationState::CAnimationState(CAnimationStateData* d) : data(d), empty_(new CAnimation("<empty>")) {}

CAnimationState::~CAnimationState() {
    // all_ holds every entry that has not been disposed, including those still mixing out. They
    // are deleted here without a dispose notice to the listener.
    for (CTrackEntry* e : all_) delete e;
    delete empty_;
}

CTrackEntry* CAnimationState::GetCurrent(int track) const {
    return track >= 0 && size_t(track) < tracks.size() ? tracks[track] : nullptr;
}

CTrackEntry* CAnimationState::NewEntry(int track, const CAnimation* anim, bool loop, CTrackEntry* last) {
    auto* e = new CTrackEntry();
    e->trackIndex = track;
    e->animation = anim;
    e->loop = loop;
    e->animationEnd = anim->duration;
    // The duration is looked up for the pair of old and new animation; on an empty track there is
    // nothing to mix from.
    e->mixDuration = last ? data->GetMix(last->animation, anim) : 0;
    // FLT_MAX keeps Update from clearing the track by itself; SetEmptyAnimation lowers it.
    e->trackEnd = FLT_MAX;
    all_.push_back(e);
    return e;
}

void CAnimationState::SetCurrent(int track, CTrackEntry* entry, bool interrupt) {
    // The track slot must already exist; SetAnimation grows the list before it calls this.
    CTrackEntry* from = tracks[track];
    tracks[track] = entry;
    if (from) {
        if (interrupt) queue_.push_back({EventInterrupt, from, nullptr});
        // The old entry stays reachable through mixingFrom, which keeps Drain from disposing it
        // while it fades out.
        entry->mixingFrom = from;
        from->mixingTo = entry;
        entry->mixTime = 0;
    }
    queue_.push_back({EventStart, entry, nullptr});
}

CTrackEntry* CAnimationState::SetAnimation(int track, const CAnimation* anim, bool loop) {
    if (track < 0 || !anim) return nullptr;
    if (size_t(track) >= tracks.size()) tracks.resize(size_t(track) + 1, nullptr);
    bool interrupt = true;
    CTrackEntry* cur = tracks[track];
    // Apply replaces the -1 in nextTrackLast with the track time, so -1 here means that the entry
    // has never posed a skeleton.
    if (cur && cur->nextTrackLast == -1) {
        // Never applied: it is replaced outright and the new entry mixes from what it mixed from.
        tracks[track] = cur->mixingFrom;
        if (cur->mixingFrom) cur->mixingFrom->mixingTo = nullptr;
        cur->mixingFrom = nullptr;
        queue_.push_back({EventInterrupt, cur, nullptr});
        queue_.push_back({EventEnd, cur, nullptr});
        cur = tracks[track];
        // The entry now on the track was already interrupted when the dropped one replaced it, so
        // a second notice would be a duplicate.
        interrupt = false;
    }
    CTrackEntry* e = NewEntry(track, anim, loop, cur);
    SetCurrent(track, e, interrupt);
    // Unless a drain is already running, the listener hears about the start before the caller
    // receives the entry, so fields set on the returned entry are changed after that notice.
    Drain();
    return e;
}

CTrackEntry* CAnimationState::SetAnimationByName(int track, const std::string& name, bool loop) {
    const CAnimation* a = data->skeletonData->FindAnimation(name);
    return a ? SetAnimation(track, a, loop) : nullptr;
}

CTrackEntry* CAnimationState::SetEmptyAnimation(int track, float mixDuration) {
    // A NaN mix out would hold the empty entry on its track for good instead of clearing it.
    if (std::isnan(mixDuration)) mixDuration = 0;
    CTrackEntry* e = SetAnimation(track, empty_, false);
    if (e) {
        // This overrides the duration looked up by NewEntry. With 0.2, Update clears the track
        // once the last applied track time reaches 0.2 and nothing is mixing out any more.
        e->mixDuration = mixDuration;
        e->trackEnd = mixDuration;
    }
    return e;
}

void CAnimationState::ClearTrack(int track) {
    CTrackEntry* cur = GetCurrent(track);
    if (!cur) return;
    queue_.push_back({EventEnd, cur, nullptr});
    // Walks from the newest entry to the oldest and cuts both links, so that Drain finds none of
    // them reachable and disposes them all.
    for (CTrackEntry* e = cur; e->mixingFrom;) {
        CTrackEntry* from = e->mixingFrom;
        queue_.push_back({EventEnd, from, nullptr});
        e->mixingFrom = nullptr;
        from->mixingTo = nullptr;
        e = from;
    }
    tracks[track] = nullptr;
    Drain();
}

void CAnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks.size(); ++i) ClearTrack(int(i));
}

bool CAnimationState::UpdateMixingFrom(CTrackEntry* to, float delta) {
    CTrackEntry* from = to->mixingFrom;
    if (!from) return true;
    // The oldest entries are handled first, so a chain that finishes further down is unlinked
    // before this link is examined. The result is true once nothing is left mixing below.
    bool finished = UpdateMixingFrom(from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // Requiring mixTime above 0 lets even a mix of 0 live through one update. With duration 0.2
    // and steps of 0.1, the outgoing entry is removed by the third update.
    if (to->mixTime > 0 && to->mixTime >= to->mixDuration) {
        // Splices the finished entry out of the chain: whatever it was itself mixing from now
        // hangs directly on the newer entry.
        to->mixingFrom = from->mixingFrom;
        if (from->mixingFrom) from->mixingFrom->mixingTo = to;
        from->mixingFrom = nullptr;
        from->mixingTo = nullptr;
        queue_.push_back({EventEnd, from, nullptr});
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    // The mix runs on the delta given to the whole state, so neither entry's own timeScale changes
    // the length of the crossfade.
    to->mixTime += delta;
    return false;
}

void CAnimationState::Update(float delta) {
    delta *= timeScale;
    for (size_t i = 0; i < tracks.size(); ++i) {
        CTrackEntry* cur = tracks[i];
        if (!cur) continue;
        // Apply stores the times it used in the next fields and they take effect here, so event
        // windows start where the last Apply ended even if several updates lie between.
        cur->animationLast = cur->nextAnimationLast;
        cur->trackLast = cur->nextTrackLast;
        float curDelta = delta * cur->timeScale;
        if (cur->delay > 0) {
            cur->delay -= curDelta;
            if (cur->delay > 0) continue;
            // Time beyond the delay is not lost: a delay of 0.1 and a step of 0.25 start the entry
            // at 0.15.
            curDelta = -cur->delay;
            cur->delay = 0;
        }
        // The test uses the last applied time, not the current one, so the entry is posed at its
        // end before the track is cleared.
        if (cur->trackLast >= cur->trackEnd && !cur->mixingFrom) {
            // An empty animation that has finished mixing out clears its track.
            tracks[i] = nullptr;
            queue_.push_back({EventEnd, cur, nullptr});
            continue;
        }
        if (cur->mixingFrom) UpdateMixingFrom(cur, delta);
        cur->trackTime += curDelta;
    }
    Drain();
}

float CAnimationState::ApplyMixingFrom(CTrackEntry* to, CSkeleton& sk, Vec<int>& seen) {
    CTrackEntry* from = to->mixingFrom;
    // Older entries are applied first, so each newer one blends over their result.
    if (from->mixingFrom) ApplyMixingFrom(from, sk, seen);
    float mix = to->mixDuration <= 0 ? 1.f : std::min(1.f, to->mixTime / to->mixDuration);
    // The bottom track blends from the setup pose, so last frame's values do not leak in. Higher
    // tracks must build on what the tracks below have written.
    MixBlend base = to->trackIndex == 0 ? MixBlend::Setup : MixBlend::Replace;
    float animLast = from->animationLast, animTime = from->AnimationTime();
    for (const CTimeline* t : from->animation->timelines) {
        // The outgoing animation fires no events and no longer changes attachments or draw order.
        if (t->IsAttachmentOrDrawOrder() || dynamic_cast<const CEventTimeline*>(t)) continue;
        int id = t->PropertyId();
        // A property the incoming animation also keys is held fully and crossfaded by it.
        float a = (to->animation->HasProperty(id) ? 1.f : 1.f - mix) * from->alpha;
        t->Apply(sk, animLast, animTime, nullptr, a, base, MixDirection::Out);
        seen.push_back(id);
    }
    from->nextAnimationLast = animTime;
    from->nextTrackLast = from->trackTime;
    return mix;
}

bool CAnimationState::Apply(CSkeleton& sk) {
    bool applied = false;
    Vec<int> seen;
    for (size_t i = 0; i < tracks.size(); ++i) {
        CTrackEntry* cur = tracks[i];
        if (!cur || cur->delay > 0) continue;
        applied = true;
        // The ids are collected per track; those of a lower track must not affect the choice of
        // blend mode for this one.
        seen.clear();
        float mix = cur->alpha;
        bool mixing = cur->mixingFrom != nullptr;
        if (mixing) mix *= ApplyMixingFrom(cur, sk, seen);
        else if (cur->trackTime >= cur->trackEnd) mix = 0;
        float animLast = cur->animationLast, animTime = cur->AnimationTime();
        MixBlend blend = i == 0 ? MixBlend::First : MixBlend::Replace;
        for (const CTimeline* t : cur->animation->timelines) {
            MixBlend b = blend;
            // A property that no outgoing animation wrote this frame still holds last frame's
            // value. Blending from that would creep: with a key of 40 and mix 0.5, the angle would
            // go 20, 30, 35 over successive frames, while from setup it stays at 20.
            if (i == 0 && mix < 1 && std::find(seen.begin(), seen.end(), t->PropertyId()) == seen.end())
                b = MixBlend::Setup;
            t->Apply(sk, animLast, animTime, &events_, mix, b, MixDirection::In);
        }
        QueueEvents(cur, animTime);
        // The buffer is shared by all tracks, so it must be empty before the next one collects its
        // events.
        events_.clear();
        // Takes effect in the next Update. A second Apply without one covers the same time window
        // and reports the same events again.
        cur->nextAnimationLast = animTime;
        cur->nextTrackLast = cur->trackTime;
    }
    Drain();
    return applied;
}

void CAnimationState::QueueEvents(CTrackEntry* entry, float animationTime) {
    float start = entry->animationStart, end = entry->animationEnd, duration = end - start;
    // Brings the last applied track time into one loop, so it can be compared with event times.
    // With duration 2, last time 1.9 and track time 2.1, an event at 1.95 is queued first, then
    // the completion, then an event at 0.05.
    float lastWrapped = duration != 0 ? std::fmod(entry->trackLast, duration) : 0;
    size_t i = 0, n = events_.size();
    for (; i < n; ++i) {
        const CEvent* ev = events_[i];
        if (ev->time < lastWrapped) break;  // keyed after the loop point: after the completion
        if (ev->time > end) continue;
        queue_.push_back({EventEvent, entry, ev});
    }
    bool complete;
    // A wrapped time that went down means the loop point was passed. A zero-length loop completes
    // at every Apply.
    if (entry->loop) complete = duration == 0 || lastWrapped > std::fmod(entry->trackTime, duration);
    else complete = animationTime >= end && entry->animationLast < end;
    if (complete) queue_.push_back({EventComplete, entry, nullptr});
    for (; i < n; ++i)
        if (events_[i]->time >= start) queue_.push_back({EventEvent, entry, events_[i]});
}

void CAnimationState::Drain() {
    if (draining_) return;  // a listener changed the state: the outer drain goes on
    draining_ = true;
    // The listener may call back into the state and grow the queue, so the size is read again on
    // each pass and the item is copied before the call.
    for (size_t i = 0; i < queue_.size(); ++i) {
        Pending p = queue_[i];
        if (listener) listener(this, p.type, p.entry, p.event);
    }
    queue_.clear();
    // Entries no longer reachable from a track are disposed.
    Vec<CTrackEntry*> live;
    // An entry is live while it sits on a track or in the mixingFrom chain below one.
    for (CTrackEntry* t : tracks)
        for (CTrackEntry* e = t; e; e = e->mixingFrom) live.push_back(e);
    Vec<CTrackEntry*> old;
    // The list is swapped out first, so entries created by a listener during disposal go into the
    // new all_ without disturbing this loop.
    old.swap(all_);
    for (CTrackEntry* e : old) {
        if (std::find(live.begin(), live.end(), e) != live.end()) {
            all_.push_back(e);
        } else {
            // Sent directly, not queued, because the entry is deleted right after; the listener
            // must not keep the pointer.
            if (listener) listener(this, EventDispose, e, nullptr);
            delete e;
        }
    }
    draining_ = false;
}

}  // namespace kzskel
