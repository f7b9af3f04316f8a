/*
 * Turns an instance's frame number, position, scales and angle into a posed skeleton with bounding
 * polygons, and answers animation queries and collision tests from it. Pose is the centre: it
 * converts the frame difference to seconds, steps the animation state, applies it to the skeleton
 * and calls UpdateBounds. SetAnimationFrame, and SetAnimationExt for an unmixed change on track 0,
 * set dirty so that the next Pose works even for an unchanged frame. Animation events find their
 * instance through g_CurrentSkeletonInstance, which is set around a pose and restored afterwards.
 */
#include "runner/animation/SkeletonInstance.h"

#include <algorithm>
#include <cmath>

#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/FrameTimer.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/variable/Variable_Instance.h"

using namespace kzskel;

CInstance* g_CurrentSkeletonInstance = nullptr;

namespace {

constexpr int32_t kEventAnimationUpdate = 58;
constexpr int32_t kEventSkeleton = 59;

// Listener for the animation state. An event is dropped when no current instance is set, so
// whoever poses must set the global first. The event's own string wins over the default string in
// its data.
void SkeletonInstance_OnAnimationEvent(CAnimationState*, EventType type, CTrackEntry* entry, const kzskel::CEvent* ev) {
    if (type != EventEvent || !ev || !g_CurrentSkeletonInstance) return;
    CInstance* inst = g_CurrentSkeletonInstance;
    std::string name = ev->data ? ev->data->name : "";
    std::string text = ev->hasString ? ev->stringValue : (ev->data && ev->data->hasString ? ev->data->stringValue : "");
    // The pairs point into the local strings name and text, which therefore have to stay alive
    // until the map is built.
    const DSMapPair pairs[5] = {
        {"name", 0, name.c_str()},
        {"track", double(entry ? entry->trackIndex : 0), nullptr},
        {"integer", double(ev->intValue), nullptr},
        {"float", double(ev->floatValue), nullptr},
        {"string", 0, text.c_str()},
    };
    int32_t map = DS_MapCreateFromPairs(5, pairs);
    g_EventDataMap = map;
    Event_Perform(inst, inst, ev_other, kEventSkeleton);
    // The map lasts only for the event. The script may have destroyed it already, hence the lookup
    // before it is freed.
    if (DS_GetMap(map)) DS_MapDestroy(map);
    g_EventDataMap = -1;
}

const CSkeletonSprite* SkeletonOf(int32_t spriteIndex) {
    CSprite* s = Sprite_GetByIndex(spriteIndex);
    return s && s->type == SPRITE_SKELETON && s->skeletonData && s->skeletonData->IsValid() ? s->skeletonData : nullptr;
}

bool SpriteIsSkeleton(int32_t sprite) {
    CSprite* s = Sprite_GetByIndex(sprite);
    return s && s->type == SPRITE_SKELETON;
}

}  // namespace

int32_t SkeletonInstance_GameSpeed() { return int32_t(g_FrameTimer.GetFPS()); }

void SkeletonInstance_Init() { g_InstanceServices.spriteIsSkeleton = SpriteIsSkeleton; }

CSkeletonInstance* CInstance::GetMaskSkeleton(const CSprite* mask) {
    const bool byskeleton = mask && mask->type == SPRITE_SKELETON && mask->collisionKind == COLLISION_SKELETON &&
                            mask->skeletonData && mask->skeletonData->IsValid();
    CSkeletonInstance*& state = maskSkeleton;
    // The cached state is tied to one skeleton data object. It is dropped when the mask stops
    // colliding by skeleton or brings other data, and either change marks the instance's box
    // stale.
    if (state && (!byskeleton || state->skeletonData != mask->skeletonData->data)) {
        delete state;
        state = nullptr;
        instFlags |= kInstBBoxStale;
    }
    if (byskeleton && !state) {
        state = new CSkeletonInstance(mask->skeletonData, mask->index);
        instFlags |= kInstBBoxStale;
    }
    return state;
}

CSkeletonInstance* SkeletonInstance_Get(CInstance* instance) {
    return instance ? instance->GetSkeletonInstance() : nullptr;
}

// Without valid skeleton data the pointers stay null. Pose, BadTrack and SetAnimationExt test for
// that and turn into no-ops or failures.
CSkeletonInstance::CSkeletonInstance(int32_t spriteIndex, int32_t) : sprite(spriteIndex) {
    if (const CSkeletonSprite* s = SkeletonOf(spriteIndex)) Init(s->data);
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* s, int32_t spriteIndex) : sprite(spriteIndex) {
    if (s && s->data) Init(s->data);
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance& src) : sprite(src.sprite) { CopyFrom(src); }

CSkeletonInstance::~CSkeletonInstance() {
    FreeCustomAttachments();
    if (skinObject) {
        // The skin belongs to the skin object, so the skeleton lets go of it before this state's
        // hold is released.
        if (skeleton) skeleton->skin = nullptr;
        SkeletonSkin_Release(skinObject);
        skinObject = nullptr;
    }
    delete state;
    delete stateData;
    delete bounds;
    delete skeleton;
}

// Meant for an empty state: it overwrites the owned pointers without freeing what they held. The
// first animation in the data, if there is one, starts looping on track 0.
void CSkeletonInstance::Init(const CSkeletonData* data) {
    skeletonData = data;
    skeleton = new CSkeleton(data);
    stateData = new CAnimationStateData(data);
    state = new CAnimationState(stateData);
    state->userData = this;
    state->listener = SkeletonInstance_OnAnimationEvent;
    if (!data->animations.empty()) {
        state->SetAnimation(0, data->animations[0], true);
        currentAnimation = data->animations[0];
    }
    skeleton->SetSkin(data->defaultSkin);
    skeleton->SetSlotsToSetupPose();
    bounds = new CSkeletonBounds();
}

// A source without skeleton data leaves the copy empty. Otherwise the copy gets its own skeleton
// and state, and shares only the skeleton data and the skin.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance& src) {
    if (!src.skeletonData) return;
    Init(src.skeletonData);
    // Track 0 takes the source's track 0 animation.
    if (const CTrackEntry* e = src.state->GetCurrent(0)) {
        if (e->animation && skeletonData->FindAnimation(e->animation->name))
            SetAnimation(e->animation->name.c_str(), true, nullptr);
    }
    if (src.skinObject) {
        SetSkinObject(src.skinObject);  // a second wearer holds it too
    } else if (src.skeleton->skin && src.skeleton->skin != skeleton->skin) {
        skeleton->SetSkin(src.skeleton->skin);
        skeleton->SetSlotsToSetupPose();
    }
    CopyCustomAttachments(src);
    // Slot attachments as the source shows them (custom ones by their copies).
    for (size_t i = 0; i < src.skeleton->slots.size() && i < skeleton->slots.size(); ++i) {
        const CAttachment* a = src.skeleton->slots[i]->attachment;
        // A custom attachment belongs to the source state, so the copy must point at its own
        // duplicate of the same name. Comparing pointers, not names, tells it from a skin
        // attachment that happens to share the name.
        if (a && src.FindCustomAttachment(a->name.c_str()) == a) a = FindCustomAttachment(a->name.c_str());
        skeleton->slots[i]->SetAttachment(a);
    }
    // The mix times arrive after the SetAnimation call above, so they affect later animation
    // changes and not the copying itself.
    stateData->mixes = src.stateData->mixes;
    stateData->defaultMix = src.stateData->defaultMix;
    drawCollision = src.drawCollision;
    skeleton->x = -src.skeleton->x;  // forces the pose
    // Needed as well as the negated x: at x = 0 the negated value compares equal and would force
    // nothing.
    dirty = true;
    Pose(src.lastFrame, src.skeleton->x, src.skeleton->y, src.skeleton->scaleX, src.skeleton->scaleY, src.lastAngle,
         nullptr, nullptr);
    // The copy starts with no remembered direction, so its first large frame jump is not mistaken
    // for a pass through the loop point.
    lastDirection = 0;
    dirty = false;
}

// A sprite speed counts as frames per second unless speedType is 1 or the speed is 0; then the
// game speed is used, or 30 when that is not positive. A speed of 15 gives 1/15 second per frame.
double CSkeletonInstance::SecondsPerFrame(const CSprite* spr) const {
    if (spr && spr->speedType != 1 && spr->speed != 0) return 1.0 / double(spr->speed);
    double fps = g_FrameTimer.GetFPS();
    return fps > 0 ? 1.0 / fps : 1.0 / 30.0;
}

bool CSkeletonInstance::Pose(float frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance, CSprite* spr) {
    if (!skeleton) return false;
    bool changed = std::fabs(double(frame) - double(lastFrame)) > 0.00001;
    // Nothing moved, so the pose is kept. An instance still gets its animation-update event, and
    // the bounds are refreshed afterwards to take in whatever the event did to the bones.
    if (!dirty && !changed && x == skeleton->x && y == skeleton->y && xscale == skeleton->scaleX &&
        yscale == skeleton->scaleY && angle == lastAngle) {
        if (!instance) return false;
        Event_Perform(instance, instance, ev_other, kEventAnimationUpdate);
        UpdateBounds();
        return false;
    }
    // BoxChanged compares this serial to notice that a stored box is older than the pose.
    ++poseSerial;
    if (!spr && instance) spr = Sprite_GetByIndex(instance->sprite_index);
    const double spf = SecondsPerFrame(spr);
    const CTrackEntry* t0 = state->GetCurrent(0);
    // Length of track 0 in frames: a 2 second animation at 1/15 second per frame gives 30.
    const double L = t0 && t0->animation ? double(t0->animation->duration) / spf : 0.0;
    // With no length there are no frames to measure a step by, so the state moves on by a fixed
    // second and lastFrame stays as it was.
    if (dirty && L == 0) {
        state->Update(1.0f);
    } else if (changed) {
        double last = lastFrame;
        int32_t direction = 0;
        // A difference under half the animation is a small step with a direction; anything larger
        // is a jump and leaves it 0. With L = 30, going from 29 to 0 after forward play is a jump,
        // so the target becomes 30 and the step is one frame forwards. Going from 0 to 29 after
        // backward play raises last to 30 and steps one frame back.
        if (std::fabs(double(frame) - last) < L / 2) direction = frame > last ? 1 : -1;
        double target = frame;
        // Only a jump (no direction) is taken as a pass through the loop point; a small step back
        // after forward play is a step back, not a wrap.
        if (direction == 0 && lastDirection > 0 && last > frame) target = double(frame) + L;
        else if (direction == 0 && lastDirection < 0 && frame > last) last += L;
        float dt = float((target - last) * spf);
        if (dt < 0) {
            // Every track steps back by itself (the state only moves forwards).
            for (CTrackEntry* e : state->tracks) {
                if (!e) continue;
                e->trackTime += dt;
                // Entries still being mixed out go back too, stopping at 0, while the mix time
                // grows by the size of the step, so a crossfade carries on even in backward play.
                for (CTrackEntry* f = e->mixingFrom; f; f = f->mixingFrom) {
                    f->trackTime = std::max(0.f, f->trackTime + dt * f->timeScale);
                    e->mixTime += std::fabs(dt);
                }
                // A looping track that falls below 0 re-enters from its end: with a duration of 2,
                // a time of -0.25 becomes 1.75. Other tracks stop at 0.
                if (e->trackTime < 0) {
                    float d = e->animation ? e->animation->duration : 0;
                    e->trackTime = e->loop && d > 0 ? d - std::fmod(-e->trackTime, d) : 0;
                }
                // The next apply fires nothing between the old and the new time.
                e->nextAnimationLast = e->AnimationTime();
                e->nextTrackLast = e->trackTime;
            }
            // The tracks have already been moved by hand, so the state itself gets a zero step.
            dt = 0;
        }
        state->Update(dt);
        lastFrame = float(L > 0 ? Math_WrapFloat(frame, float(L)) : frame);
        lastDirection = direction;
    } else if (dirty) {
        // Same frame but dirty: no time passes, yet the changed tracks still have to be applied.
        state->Update(0);
    }
    CInstance* savedCurrent = g_CurrentSkeletonInstance;
    // A null instance leaves the global as the caller set it. UpdateForInstance and GetBoundingBox
    // rely on this to receive skeleton events without running the animation-update event.
    if (instance) g_CurrentSkeletonInstance = instance;
    state->Apply(*skeleton);
    g_CurrentSkeletonInstance = savedCurrent;
    skeleton->x = x;
    skeleton->y = y;
    skeleton->scaleX = xscale;
    skeleton->scaleY = yscale;
    lastAngle = angle;
    // Cleared before the event below, so that a change made by the event's script, such as
    // SetAnimationFrame, stays marked for the next Pose.
    dirty = false;
    if (instance) Event_Perform(instance, instance, ev_other, kEventAnimationUpdate);
    UpdateBounds();
    return true;
}

// Passes a null instance to Pose, so the animation-update event does not run, while the global set
// here still directs skeleton events to the instance. The pending advance is added to the frame
// once and then zeroed.
bool CSkeletonInstance::UpdateForInstance(CInstance* instance) {
    if (!instance) return false;
    CInstance* saved = g_CurrentSkeletonInstance;
    g_CurrentSkeletonInstance = instance;
    float frame = instance->GetImageIndex() + instance->pendingImageAdvance;
    instance->pendingImageAdvance = 0;
    bool r = Pose(frame, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
                  instance->image_angle, nullptr, Sprite_GetByIndex(instance->sprite_index));
    g_CurrentSkeletonInstance = saved;
    return r;
}

void CSkeletonInstance::UpdateBounds() {
    if (!skeleton || !bounds) return;
    // The y direction is set before the world transforms are computed, as the polygons are built
    // from them.
    Bone_SetYDown(true);
    skeleton->UpdateWorldTransform();
    bounds->Update(*skeleton, true);
    // Negated because y points down: at 90 degrees a point 10 to the right of the skeleton
    // position ends up 10 above it.
    const double a = -double(lastAngle) * 3.14159265358979323846 / 180.0;
    if (a == 0) return;
    const double c = std::cos(a), s = std::sin(a);
    const double x = skeleton->x, y = skeleton->y;
    for (auto& poly : bounds->polygons) {
        for (size_t i = 0; i + 1 < poly.size(); i += 2) {
            double vx = poly[i] - x, vy = poly[i + 1] - y;
            poly[i] = float(c * vx - s * vy + x);
            poly[i + 1] = float(s * vx + c * vy + y);
        }
    }
    // The box from Update fits the unturned polygons, so it is taken again after the turn. At
    // angle 0 the early return keeps the first one.
    bounds->RecomputeAabb();
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance) {
    return SetAnimationExt(name, 0, loop, instance);
}

// The result is not a success flag. It is true only when track 0 starts with a mix; an unmixed
// start on track 0 returns false after rewinding lastFrame to 0 and setting dirty, and other
// tracks return false even when the animation was set.
bool CSkeletonInstance::SetAnimationExt(const char* name, int track, bool loop, CInstance* instance) {
    // The state keeps a table entry for every track up to the highest set, and steps and applies
    // them all each pose: a track number far beyond any rig's (say 1e9 from a script) would take
    // gigabytes and seconds per frame. Such tracks are out of range like negative ones.
    constexpr int kMaxTracks = 1024;
    if (!skeletonData || track < 0 || track >= kMaxTracks) return false;
    const CAnimation* anim = nullptr;
    // A null name means the first animation in the data, and only on track 0.
    if (name) anim = skeletonData->FindAnimation(name);
    else if (track == 0 && !skeletonData->animations.empty()) anim = skeletonData->animations[0];
    if (!anim) return false;
    if (const CTrackEntry* cur = state->GetCurrent(track)) {
        // With no mix time between the two animations, the old one is first replaced by an empty
        // animation. A stopped instance has no frame changes to move the state along, so it gets a
        // tiny step here.
        if (stateData->GetMix(cur->animation, anim) == 0) {
            state->SetEmptyAnimation(track, 0);
            if (instance && instance->image_speed == 0) state->Update(0.001f);
        }
    }
    CTrackEntry* e = state->SetAnimation(track, anim, loop);
    if (track != 0 || !e) return false;
    currentAnimation = anim;
    if (e->mixDuration == 0) {
        lastFrame = 0;
        dirty = true;
        return false;
    }
    return true;
}

// Works only on tracks already in the table. The mix duration counts only with toEmpty; otherwise
// the track is cleared at once.
void CSkeletonInstance::ClearTrack(int track, bool toEmpty, float mixDuration) {
    if (!state || track < 0 || size_t(track) >= state->tracks.size()) return;
    if (toEmpty) state->SetEmptyAnimation(track, mixDuration);
    else state->ClearTrack(track);
}

// The table can hold null entries between used tracks, so a number in range is not enough. Once
// this returns false, callers may use the state and the entry without further tests.
bool CSkeletonInstance::BadTrack(int track) const {
    return !state || track < 0 || size_t(track) >= state->tracks.size() || !state->tracks[size_t(track)];
}

std::string CSkeletonInstance::GetAnimationName(int track) const {
    if (BadTrack(track)) return "";
    const CAnimation* a = state->tracks[size_t(track)]->animation;
    // Looking the name up again and comparing pointers lets through only animations of this
    // skeleton's data. Something else on the track, such as the empty animation, gives an empty
    // name.
    return a && skeletonData->FindAnimation(a->name) == a ? a->name : "";
}

float CSkeletonInstance::GetAnimationFrames(const CSprite* spr, int track) const {
    if (BadTrack(track)) return 0;
    const CAnimation* a = state->tracks[size_t(track)]->animation;
    return a ? float(double(a->duration) / SecondsPerFrame(spr)) : 0.f;
}

float CSkeletonInstance::GetAnimationFrames() const { return GetAnimationFrames(Sprite_GetByIndex(sprite), 0); }

// Counts in game-speed frames, unlike GetAnimationFrames, which uses the sprite's speed. At 60
// frames per second, 2.5 seconds into a 2 second animation is frame 150, wrapped by a length of
// 120 to 30.
float CSkeletonInstance::GetAnimationFrame(int track) const {
    int32_t fps = SkeletonInstance_GameSpeed();
    if (BadTrack(track) || fps <= 0) return 0;
    const CTrackEntry* e = state->tracks[size_t(track)];
    float d = e->animation ? e->animation->duration : 0;
    return Math_WrapFloat(float(fps) * e->trackTime, float(fps) * d);
}

void CSkeletonInstance::SetAnimationFrame(int track, float frame) {
    int32_t fps = SkeletonInstance_GameSpeed();
    if (BadTrack(track) || fps <= 0) return;
    CTrackEntry* e = state->tracks[size_t(track)];
    float d = e->animation ? e->animation->duration : 0;
    e->trackTime = Math_WrapFloat(frame, float(fps) * d) / float(fps);
    // Both "last" times move to the new position, so the next apply fires no events for the
    // stretch jumped over. AnimationTime is read after trackTime is set because it has to reflect
    // the new time.
    e->nextTrackLast = e->trackTime;
    e->nextAnimationLast = e->AnimationTime();
    dirty = true;
}

// A looping track never counts as finished, however often it has played through.
bool CSkeletonInstance::IsFinished(int track) const {
    if (BadTrack(track)) return false;
    const CTrackEntry* e = state->tracks[size_t(track)];
    return !e->loop && e->animation && e->trackTime >= e->animation->duration;
}

bool CSkeletonInstance::IsLooping(int track) const { return !BadTrack(track) && state->tracks[size_t(track)]->loop; }

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    if (stateData && from && to) stateData->SetMixByName(from, to, duration);
}

bool CSkeletonInstance::GetEventFrames(const char* animation, const char* event, std::vector<float>* out) const {
    // The list is emptied before anything can fail, so a false result never leaves old frames in
    // it.
    out->clear();
    const CAnimation* a = skeletonData && animation ? skeletonData->FindAnimation(animation) : nullptr;
    if (!a) {
        KZ_DEBUG_PRINTF("WARNING: Could not find animation \"%s\"\n", animation ? animation : "");
        return false;
    }
    if (a->timelines.empty()) {
        KZ_DEBUG_PRINTF("WARNING: Animation \"%s\" has no timelines\n", animation);
        return false;
    }
    for (const CTimeline* t : a->timelines) {
        // The first event timeline found settles the answer: its matches are returned, or false
        // when none has the name. A null event name matches nothing.
        if (auto* et = dynamic_cast<const CEventTimeline*>(t)) {
            double fps = g_FrameTimer.GetFPS();
            for (const kzskel::CEvent* e : et->events)
                if (e->data && event && e->data->name == event) out->push_back(float(fps * e->time));
            if (out->empty())
                KZ_DEBUG_PRINTF("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n",
                                event ? event : "", animation);
            return !out->empty();
        }
    }
    KZ_DEBUG_PRINTF("WARNING: Could not find any events in animation \"%s\"\n", animation);
    return false;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const CAnimation* a = skeletonData && name ? skeletonData->FindAnimation(name) : nullptr;
    if (!a) {
        KZ_DEBUG_PRINTF("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrameCount(const char* name) const {
    const CAnimation* a = skeletonData && name ? skeletonData->FindAnimation(name) : nullptr;
    if (!a) {
        KZ_DEBUG_PRINTF("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Adding 0.5 rounds to the nearest frame: 1.01 seconds at 60 frames per second is 60.6, which
    // gives 61.
    return int32_t(float(SkeletonInstance_GameSpeed()) * a->duration + 0.5f);
}


// ---- bounds and collision --------------------------------------------------------------------

bool CSkeletonInstance::BoxChanged(float frame, float x, float y, float xs, float ys, float angle) const {
    // dirty is tested separately because a newly set animation does not raise poseSerial until the
    // next Pose.
    if (!boxKnown || boxSerial != poseSerial || dirty) return true;
    const float args[6] = {frame, x, y, xs, ys, angle};
    // Written as a negated equality so that a NaN argument counts as changed.
    for (int k = 0; k < 6; ++k)
        if (!(args[k] == boxArgs[k])) return true;
    return false;
}

bool CSkeletonInstance::GetBoundingBox(float frame, float x, float y, float xs, float ys, float angle, float out[4]) {
    // Frames last as long as when the instance is drawn: the playback speed of this state's
    // sprite. Posed at the game speed instead, a box computed before the draw would step the
    // animation by a different time, and the draw (same frame) would not correct it.
    // The box is often the first pose of a new frame (the draw then sees no change): the events
    // the animation fires on the way go to the instance, as in a draw.
    CInstance* saved = g_CurrentSkeletonInstance;
    if (owner) g_CurrentSkeletonInstance = owner;
    Pose(frame, x, y, xs, ys, angle, nullptr, Sprite_GetByIndex(sprite));
    g_CurrentSkeletonInstance = saved;
    // Stored after Pose, so that the serial includes the pose just made. It is also stored when
    // there are no polygons, in which case out is left untouched and the result is false.
    boxKnown = true;
    boxSerial = poseSerial;
    const float args[6] = {frame, x, y, xs, ys, angle};
    for (int k = 0; k < 6; ++k) boxArgs[k] = args[k];
    if (!bounds || bounds->polygons.empty()) return false;
    out[0] = bounds->minX;
    out[1] = bounds->minY;
    out[2] = bounds->maxX;
    out[3] = bounds->maxY;
    return true;
}

// Posing with no sprite measures frames at the game speed. If frame, position, scales and angle
// match the last pose and nothing is dirty, Pose returns at once and the existing polygons are
// tested.
bool CSkeletonInstance::CollidePoint(float frame, float x, float y, float xs, float ys, float angle, float px,
                                     float py) {
    Pose(frame, x, y, xs, ys, angle, nullptr, nullptr);
    return bounds && bounds->ContainsPoint(px, py) >= 0;
}

bool CSkeletonInstance::CollideLine(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1,
                                    float x2, float y2) {
    Pose(frame, x, y, xs, ys, angle, nullptr, nullptr);
    return bounds && bounds->IntersectsSegment(x1, y1, x2, y2) >= 0;
}

bool CSkeletonInstance::CollideRectangle(float frame, float x, float y, float xs, float ys, float angle, float x1,
                                         float y1, float x2, float y2) {
    Pose(frame, x, y, xs, ys, angle, nullptr, nullptr);
    if (!bounds) return false;
    // The diagonal is tried before the four edges: it can meet a polygon that lies inside the
    // rectangle and touches no edge.
    const float segs[5][4] = {{x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segs)
        if (bounds->IntersectsSegment(s[0], s[1], s[2], s[3]) >= 0) return true;
    return false;
}

bool CSkeletonInstance::CollideEllipse(float frame, float x, float y, float xs, float ys, float angle, float x1,
                                       float y1, float x2, float y2) {
    Pose(frame, x, y, xs, ys, angle, nullptr, nullptr);
    if (!bounds || bounds->polygons.empty()) return false;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    // A flat ellipse hits nothing, and the divisions by the radii below need both above 0.
    if (rx <= 0 || ry <= 0) return false;
    // Only whole-number points in the overlap of the ellipse's box and the skeleton's box are
    // tried, which bounds the cost of the double loop.
    const int i0 = int(std::max(bounds->minX, std::min(x1, x2))), i1 = int(std::min(bounds->maxX, std::max(x1, x2)));
    const int j0 = int(std::max(bounds->minY, std::min(y1, y2))), j1 = int(std::min(bounds->maxY, std::max(y1, y2)));
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            // Offsets are scaled by the radii, so the ellipse becomes a unit circle. For a box
            // from (0, 0) to (10, 6), the point (8, 5) gives 0.36 + 0.44 = 0.80 and lies inside;
            // it then also has to lie in a polygon.
            const float dx = (float(i) - cx) / rx, dy = (float(j) - cy) / ry;
            if (dx * dx + dy * dy <= 1 && bounds->ContainsPoint(float(i), float(j)) >= 0) return true;
        }
    }
    return false;
}
