// Sequence element drawing (see Layer_SequenceDraw.h).
#include "runner/layer/Layer_SequenceDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Draw.h"
#include "runner/object/Object.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/run/RunDraw.h"
#include "runner/run/EventPasses.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// Render-state values (comparison and stencil-op numbers).
constexpr uint32_t kSequenceDrawCmpEqual = 3, kSequenceDrawCmpGreater = 5;
constexpr uint32_t kSequenceDrawOpKeep = 1, kOpIncr = 7, kOpDecr = 8;

// Depth of mask drawing in progress. drawMask raises it around the mask's tracks, so a clip mask
// inside a mask takes the next stencil value as its reference. Render state is pushed and popped
// by a clip mask that starts at zero.
int32_t s_clipLevel = 0;
SequenceDrawObserver s_observer = nullptr;

// Reports the world matrix as it stands at the call, so callers must set the transform for the
// item first.
void Observe(int32_t type, uint32_t colour, float alpha, double value)
{
    if (!s_observer) return;
    Matrix4x4 w;
    Graphics_GetMatrix(MATRIX_WORLD, &w);
    s_observer(type, w, colour, alpha, value);
}

// Passed unchanged down the whole recursion: tracks of nested sequences still take their blend,
// alpha and instance cache from the outermost element.
struct DrawContext {
    CLayer* layer;
    CLayerSequenceElement* element;
    CSequenceInstance* instance;
};

// Parameter tracks hold values and have no draw node. The tree builders and the walkers must all
// skip by this same test, or nodes and tracks fall out of step. The range test relies on the enum
// values from REAL to STRING being contiguous.
bool IsParameterTrack(int32_t type)
{
    return (type >= TRACK_TYPE_REAL && type <= TRACK_TYPE_STRING) || type == TRACK_TYPE_AUDIO_EFFECT;
}

// A stretched keyframe lasts until the next one starts: keys at 10 and 25 give 15. The last
// stretched key has no end, hence INFINITY.
float Extent(IKeyframeStore* store, int32_t k)
{
    KeyframeBase* kf = store->items[k];
    if (!kf->stretch) return kf->length;
    return k + 1 < store->count ? store->items[k + 1]->frame - kf->frame : INFINITY;
}

// The node colour: each channel of the element's blend times (multiplier + adder), clamped and
// truncated; alpha times the element's alpha, at most 1 (and at least 0 when asked).
uint32_t NodeColour(const CLayerSequenceElement* e, const SequenceDrawNode* n)
{
    const uint32_t blend = uint32_t(e->image_blend);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        // The adder is scaled by the channel too: 200 with multiply 0.5 and add 0.25 gives 150,
        // and a zero channel stays zero. The clamp must come before the integer conversion, since
        // a value above 255 would spill into the next channel.
        float v = float((blend >> (8 * c)) & 0xFF) * (n->multiply[c] + n->add[c]);
        v = std::clamp(v, 0.0f, 255.0f);
        out |= uint32_t(v) << (8 * c);
    }
    return out;
}

// Graphics and particles ask for the floor at zero; text passes false, so a negative product
// reaches the text call as it is.
float NodeAlpha(const CLayerSequenceElement* e, const SequenceDrawNode* n, bool atLeastZero)
{
    float a = std::min((n->multiply[3] + n->add[3]) * e->image_alpha, 1.0f);
    return atLeastZero ? std::max(a, 0.0f) : a;
}

// The class check is what makes the static_cast valid. On a missing or mismatched store the index
// is left untouched, so callers initialise it; a null result can also mean that no keyframe is
// active.
template <class K> K* ActiveKey(CSequenceBaseTrack* t, float h, float length, int32_t* index = nullptr)
{
    IKeyframeStore* store = t->GetEffectiveKeyframeStore();
    if (!store || store->keyClass != K::kClass) return nullptr;
    int32_t k = Layer_SequenceActiveKeyframe(store, h, length);
    if (index) *index = k;
    return k >= 0 ? static_cast<K*>(store->items[k]->FirstChannelEntry()) : nullptr;
}

// Declared early because nested sequences and clip masks recurse back into it.
void DrawTracks(const DrawContext& cx, SequenceDrawNode* node, float h, float prev, float dir,
                CSequenceBaseTrack* tracks, CSequence* seq);

void DrawInstanceOf(const DrawContext& cx, SequenceDrawNode* node, float h, float prev, float dir, CSequence* seq,
                    bool nested)
{
    if (!seq) return;
    Matrix4x4 saved;
    const bool origin = !nested && (seq->xorigin != 0 || seq->yorigin != 0);
    // The origin applies to the outermost sequence alone. The shift is multiplied on the left, so
    // it acts before the element's scale and rotation: with origin (32, 32), local point (32, 32)
    // lands exactly on the element's position.
    if (origin) {
        Graphics_GetMatrix(MATRIX_WORLD, &saved);
        Matrix4x4 t, m;
        Matrix_Identity(&t);
        t.m[12] = -seq->xorigin;
        t.m[13] = -seq->yorigin;
        Matrix_Multiply(&m, &t, &saved);
        Graphics_SetMatrix(MATRIX_WORLD, m);
    }
    DrawTracks(cx, node, h, prev, dir, seq->firstTrack, seq);
    if (origin) Graphics_SetMatrix(MATRIX_WORLD, saved);
}

// The frame a graphic track shows at head h.
double GraphicFrame(CSprite* s, const SequenceDrawNode* n, float h, float prev, const KeyframeBase* kf, float extent,
                    const CSequence* outer)
{
    // An index set on the node overrides all timing. The upper bound is at least 0, so a sprite
    // without frames yields 0 and the clamp range stays valid.
    if (n->flags & kSeqNodeImageIndexSet) return std::clamp(double(n->imageIndex), 0.0, double(std::max(0, s->frameCount - 1)));
    if (s->frameCount <= 1 && !s->sequence) return 0;
    // Frames of the outer sequence since the keyframe began, held within the keyframe's extent.
    const float t = std::clamp(h, kf->frame, kf->frame + extent) - kf->frame;
    const float outerSpeed = outer->playbackSpeed;
    float factor;
    if (s->sequence) {
        const CSequence* own = s->sequence;
        // Sprite frames per outer frame. For type 0 the speeds divide directly: 15 against 60
        // gives 0.25. Otherwise the sprite's speed is first scaled by the game speed: 0.5 * 60 /
        // 30 gives 1. A stopped outer sequence gives 0, which keeps the sprite at its start.
        factor = own->playbackSpeedType == 0 ? (outerSpeed != 0 ? own->playbackSpeed / outerSpeed : 0)
                                             : own->playbackSpeed * (outerSpeed != 0 ? float(Sequence_RunServices().gameSpeed
                                                                                            ? Sequence_RunServices().gameSpeed()
                                                                                            : 60.0) / outerSpeed
                                                                                    : 0);
    } else if (s->speed == 0) {
        factor = 1;
    } else {
        // With type 0, speed 30 in a sequence at 60 gives 0.5, so five frames into the key the
        // position is 2.5 and frame 2 shows. Other types use the speed as frames per outer frame.
        factor = s->speedType == 0 ? (outerSpeed != 0 ? s->speed / outerSpeed : 1) : s->speed;
    }
    float pos = t * factor;
    if (s->sequence) {
        float d = h < prev ? -1.0f : 1.0f;
        bool finished = false, wrapped = false;
        Sequence_WrapHeadPosition(s->sequence, pos, d, finished, wrapped);
        CSequenceBaseTrack* ft = s->sequence->firstTrack;
        // When the sprite's first track is a frame track, the position is only a time and must be
        // looked up there; -1 reports that no key covers it.
        if (!ft || ft->type != TRACK_TYPE_SPRITE_FRAMES) return pos;
        auto* key = ActiveKey<CSpriteFramesTrackKey>(ft, pos, s->sequence->length);
        return key ? key->imageIndex : -1;
    }
    // Converting an infinite or NaN position to an integer is undefined, so it is replaced by
    // frame 0.
    if (!std::isfinite(pos)) return 0;
    // frameCount is at least 2 here because of the early return above, so the modulo never divides
    // by zero. Position 9.7 with 4 frames gives 9 % 4 = 1; a remainder of -1 from backward play
    // becomes 3.
    int64_t f = int64_t(std::trunc(pos)) % s->frameCount;
    return double(f < 0 ? f + s->frameCount : f);
}

void DrawGraphic(const DrawContext& cx, CSequenceBaseTrack* t, SequenceDrawNode* n, float h, float prev, CSequence* seq)
{
    int32_t k = -1;
    // k is a valid index whenever key is non-null, which the later access to store->items[k]
    // depends on.
    auto* key = ActiveKey<CGraphicTrackKey>(t, h, seq->length, &k);
    CSprite* s = key ? Sprite_GetByIndex(key->spriteIndex) : nullptr;
    if (!s) return;
    IKeyframeStore* store = t->GetEffectiveKeyframeStore();
    const double frame = GraphicFrame(s, n, h, prev, store->items[k], Extent(store, k), seq);
    float sx = 1, sy = 1;
    Matrix4x4 saved;
    bool changed = false;
    if (s->NineSliceEnabled()) {
        // The lengths of the node's axis rows are its scale. That scale is taken out of the world
        // matrix and given to Draw instead, so the nine-slice code sees the real target size.
        // Lengths are never negative, so mirroring stays in the matrix, as does any parent scale.
        // A zero axis is not divided.
        const float fx = std::hypot(n->matrix.m[0], n->matrix.m[1]), fy = std::hypot(n->matrix.m[4], n->matrix.m[5]);
        if (fx < 0.999f || fx > 1.001f || fy < 0.999f || fy > 1.001f) {
            Graphics_GetMatrix(MATRIX_WORLD, &saved);
            Matrix4x4 w = saved;
            for (int c = 0; c < 4; ++c) {
                if (fx != 0) w.m[c] /= fx;
                if (fy != 0) w.m[4 + c] /= fy;
            }
            Graphics_SetMatrix(MATRIX_WORLD, w);
            sx = fx;
            sy = fy;
            changed = true;
        }
    }
    Observe(TRACK_TYPE_GRAPHIC, NodeColour(cx.element, n), NodeAlpha(cx.element, n, true), frame);
    // The origin is multiplied by the same factors as the sprite because the matrix no longer
    // holds them: origin 16 with sx 3 gives 48. Without nine-slice scaling both factors are 1.
    s->Draw(frame, float(s->xOrigin) * sx + cx.layer->xoffset, float(s->yOrigin) * sy + cx.layer->yoffset, sx, sy, 0,
            NodeColour(cx.element, n), NodeAlpha(cx.element, n, true));
    if (changed) Graphics_SetMatrix(MATRIX_WORLD, saved);
}

// The driven instances carry room positions: they draw under the identity.
void DrawInstances(const DrawContext& cx, CSequenceBaseTrack* t, float h, CSequence* seq)
{
    IKeyframeStore* store = t->GetEffectiveKeyframeStore();
    int32_t k = store ? Layer_SequenceActiveKeyframe(store, h, seq->length) : -1;
    if (k < 0) return;
    KeyframeBase* kf = store->items[k];
    // The cache is searched by the full path of sequence, track, keyframe and key. Each scope must
    // stay open until the lookup, or the path does not match the cached one.
    SequencePathScope keyframeScope(kf);
    if (!cx.instance) return;
    Matrix4x4 saved, id;
    Graphics_GetMatrix(MATRIX_WORLD, &saved);
    Matrix_Identity(&id);
    Graphics_SetMatrix(MATRIX_WORLD, id);
    // Keys are copied out first, so the loop that runs draw events does not iterate over the
    // channel map itself.
    std::vector<CTrackKeyBase*> keys;
    kf->channels->ForEach([&](auto& e) {
        if (e.value) keys.push_back(e.value);
    });
    for (CTrackKeyBase* key : keys) {
        SequencePathScope keyScope(key);
        int32_t slot = cx.instance->instanceCache.Find(SequencePathStack::View());
        if (slot < 0) continue;
        CInstance* i = Instance_FindById(cx.instance->instanceCache.ValueAt(slot).instanceId);
        // An id can outlive its instance, and the flags can change between steps, so each instance
        // is checked again at draw time.
        if (!i || !(i->instFlags & kInstDrawnBySequence) || !(i->instFlags & kInstVisible) ||
            (i->instFlags & kInstInactive) || !i->object)
            continue;
        if (i->object->HasEvent(8, 0)) {
            // The previous drawing instance is put back afterwards, because this element may
            // itself be drawn from within another instance's event.
            CInstance* before = Run_GetDrawingInstance();
            Run_SetDrawingInstance(i);
            Run_PerformEvent(i, 8, 0);
            Run_SetDrawingInstance(before);
        } else {
            Run_DrawInstanceDefault(i);
        }
    }
    Graphics_SetMatrix(MATRIX_WORLD, saved);
}

void DrawText(const DrawContext& cx, CSequenceBaseTrack* t, SequenceDrawNode* n, float h, CSequence* seq)
{
    auto* key = ActiveKey<CTextTrackKey>(t, h, seq->length);
    if (!key || !key->text) return;
    const bool frame = n->flags & kSeqNodeFrameSizeSet;
    // Values whose flag is not set on the node are replaced by defaults: -1 for the frame size and
    // 0 for the spacings.
    DrawTextInFrame(key->text, key->fontIndex, NodeColour(cx.element, n), NodeAlpha(cx.element, n, false),
                    frame ? int32_t(n->frameSizeX) : -1, frame ? int32_t(n->frameSizeY) : -1,
                    uint32_t(key->alignment), key->wrap, (n->flags & kSeqNodeCharSpacingSet) ? n->charSpacing : 0,
                    (n->flags & kSeqNodeLineSpacingSet) ? n->lineSpacing : 0,
                    (n->flags & kSeqNodeParagraphSpacingSet) ? n->paragraphSpacing : 0, n->effects, true);
}

// A keyframe shorter than one frame has no room below p + e - 1: the upper bound is never below p.
void DrawNested(const DrawContext& cx, CSequenceBaseTrack* t, SequenceDrawNode* n, float h, float prev, CSequence* seq)
{
    IKeyframeStore* store = t->GetEffectiveKeyframeStore();
    if (!store || store->keyClass != KEY_CLASS_SEQUENCE) return;
    int32_t k = Layer_SequenceActiveKeyframe(store, h, seq->length);
    if (k < 0) return;
    KeyframeBase* kf = store->items[k];
    auto* key = static_cast<CSequenceTrackKey*>(kf->FirstChannelEntry());
    CSequence* nested = key ? SequenceManager::GetSequenceFromID(key->sequence) : nullptr;
    if (!nested) return;
    // The nested sequence's tracks extend this path, so their own cache lookups depend on these
    // three entries and on their order.
    SequencePathScope a(kf), b(key), c(nested);
    const float p = kf->frame;
    // Unlike Extent, a last stretched key ends with the sequence: a key at 20 in a length of 60
    // lasts 40.
    float e = kf->stretch ? (k + 1 < store->count ? store->items[k + 1]->frame - p : seq->length - p) : kf->length;
    // The key search also accepts the exact end position. This half-open test rejects it: with
    // that key, head 60 draws nothing.
    if (!(p <= h && h < p + e)) return;
    float factor = 1;
    if (seq->playbackSpeed != 0) {
        factor = nested->playbackSpeed;
        // Nested frames per outer frame: type 0 divides the speeds, so 30 inside 60 gives 0.5;
        // other types use the nested speed directly. A stopped outer sequence leaves the factor at
        // 1.
        if (seq->playbackSpeedType == 0) factor /= seq->playbackSpeed;
    }
    if (n->flags & kSeqNodeImageSpeedSet) factor *= n->imageSpeed;
    const float hi = std::max(p, p + e - 1);
    // With a key at 10 lasting 20, hi is 29, so head 29.5 gives 19 before the factor. A previous
    // head from before the key clamps to 0.
    float local = (std::clamp(h, p, hi) - p) * factor;
    float localPrev = (std::clamp(prev, p, hi) - p) * factor;
    float dir = h < prev ? -1.0f : 1.0f;
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(nested, local, dir, finished, wrapped);
    Observe(TRACK_TYPE_SEQUENCE, 0, 0, local);
    DrawInstanceOf(cx, n->firstChild, local, localPrev, dir, nested, true);
}

void SetState(int id, uint32_t v) { g_RenderStateManager.SetState(id, v); }

// Reads what the last PushState saved, so it needs a push still in effect.
void RestoreSaved(int id) { SetState(id, g_RenderStateManager.PeekPrevState(id)); }

// Clips with the stencil buffer in three passes: the mask raises the stencil value where it
// covers, the subject draws where the value was raised, and the mask is drawn again to lower it.
// Both mask passes must cover the same pixels, or leftover counts would affect later clipping.
void DrawClipMask(const DrawContext& cx, CSequenceBaseTrack* t, SequenceDrawNode* n, float h, float prev, float dir,
                  CSequence* seq)
{
    CSequenceBaseTrack *mask = nullptr, *subject = nullptr;
    SequenceDrawNode *maskNode = nullptr, *subjectNode = nullptr;
    SequenceDrawNode* child = n->firstChild;
    for (CSequenceBaseTrack* s = t->firstSubTrack; s; s = s->next) {
        if (IsParameterTrack(s->type) || !s->IsEnabled()) continue;
        if (s->type == TRACK_TYPE_CLIP_MASK_MASK) {
            mask = s;
            maskNode = child;
        } else if (s->type == TRACK_TYPE_CLIP_MASK_SUBJECT) {
            subject = s;
            subjectNode = child;
        }
        // Nodes exist for enabled non-parameter tracks, so the node advances for those of other
        // types as well. If there are several masks or subjects, the last one is used.
        if (child) child = child->next;
    }
    // Vertices batched so far belong to the old render state and must go out before it changes.
    VertexBuilder_Flush();
    if (s_clipLevel == 0) g_RenderStateManager.PushState();
    auto drawMask = [&] {
        ++s_clipLevel;
        if (mask && maskNode) DrawTracks(cx, maskNode->firstChild, h, prev, dir, mask->firstSubTrack, seq);
        // The flush sits inside the lambda so that the mask's batch is drawn under the states set
        // just before the call.
        VertexBuilder_Flush();
        --s_clipLevel;
    };
    // Stencil values change only for pixels that pass the alpha test, so fully transparent parts
    // of the mask's sprites do not count as coverage.
    SetState(RS_ALPHATESTENABLE, 1);
    SetState(RS_ALPHAREF, 0);
    SetState(RS_ALPHAFUNC, kSequenceDrawCmpGreater);
    SetState(RS_STENCILENABLE, 1);
    // Testing for equality makes overlapping mask shapes count once: after the first shape raises
    // a pixel from 0 to 1, the second no longer matches reference 0.
    SetState(RS_STENCILFUNC, kSequenceDrawCmpEqual);
    SetState(RS_COLORWRITEENABLE, 0);
    SetState(RS_ZWRITEENABLE, 0);
    SetState(RS_STENCILREF, uint32_t(s_clipLevel));
    SetState(RS_STENCILPASS, kOpIncr);
    drawMask();
    // The subject needs colour and depth writes back. At deeper levels they stay off, because
    // everything drawn there is part of an enclosing mask.
    if (s_clipLevel == 0)
        for (int id : {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHAREF, RS_ALPHAFUNC}) RestoreSaved(id);
    // From here pixels must hold the raised value, so the subject shows only inside the mask. The
    // same reference serves the final pass, which lowers matching pixels once each.
    SetState(RS_STENCILREF, uint32_t(s_clipLevel + 1));
    SetState(RS_STENCILPASS, kSequenceDrawOpKeep);
    if (subject && subjectNode) DrawTracks(cx, subjectNode->firstChild, h, prev, dir, subject->firstSubTrack, seq);
    VertexBuilder_Flush();
    SetState(RS_STENCILPASS, kOpDecr);
    SetState(RS_COLORWRITEENABLE, 0);
    SetState(RS_ZWRITEENABLE, 0);
    SetState(RS_ALPHATESTENABLE, 1);
    SetState(RS_ALPHAREF, 0);
    SetState(RS_ALPHAFUNC, kSequenceDrawCmpGreater);
    drawMask();
    // Pairs with the push above: drawMask has restored the level, so both tests give the same
    // answer.
    if (s_clipLevel == 0) g_RenderStateManager.PopState(false);
}

// Walks tracks and sibling nodes in parallel and leaves the world matrix as it found it. Each
// node's matrix is combined with its parent's, so subtracks inherit the transform.
void DrawTracks(const DrawContext& cx, SequenceDrawNode* node, float h, float prev, float dir,
                CSequenceBaseTrack* tracks, CSequence* seq)
{
    for (CSequenceBaseTrack* t = tracks; t; t = t->next) {
        if (IsParameterTrack(t->type) || !t->IsEnabled()) continue;
        SequenceDrawNode* n = node;
        // The node must advance before the visibility test, since a hidden track still owns one.
        // For tracks A, disabled B, hidden C and D, the nodes are those of A, C and D.
        if (node) node = node->next;
        if (!t->IsVisible()) continue;
        SequencePathScope trackScope(t);
        // Mask and subject tracks are drawn by DrawClipMask, which reads their subtracks directly.
        // A track without a node has no transform and is skipped.
        if (t->type == TRACK_TYPE_CLIP_MASK_MASK || t->type == TRACK_TYPE_CLIP_MASK_SUBJECT || !n) continue;
        Matrix4x4 saved, m;
        Graphics_GetMatrix(MATRIX_WORLD, &saved);
        Matrix_Multiply(&m, &n->matrix, &saved);
        Graphics_SetMatrix(MATRIX_WORLD, m);
        switch (t->type) {
        case TRACK_TYPE_GRAPHIC: DrawGraphic(cx, t, n, h, prev, seq); break;
        case TRACK_TYPE_SEQUENCE: DrawNested(cx, t, n, h, prev, seq); break;
        case TRACK_TYPE_CLIP_MASK: DrawClipMask(cx, t, n, h, prev, dir, seq); break;
        case TRACK_TYPE_INSTANCE: DrawInstances(cx, t, h, seq); break;
        case TRACK_TYPE_TEXT: DrawText(cx, t, n, h, seq); break;
        case TRACK_TYPE_PARTICLE: {
            // The evaluation made the track's system and names it in the node; the sequence draws
            // it (its automatic drawing is off) at the track's world transform.
            if (!cx.instance || n->particleSystem < 0 || !ParticleSystem_Exists(n->particleSystem)) break;
            ParticleSystem_SetMatrix(n->particleSystem, m.m);
            Observe(TRACK_TYPE_PARTICLE, NodeColour(cx.element, n), NodeAlpha(cx.element, n, true), n->particleSystem);
            ParticleSystem_Draw(n->particleSystem, NodeColour(cx.element, n), NodeAlpha(cx.element, n, true));
            break;
        }
        default: break;
        }
        // A clip mask has already drawn its subtracks through the stencil passes; drawing them
        // here would show them unclipped.
        if (t->firstSubTrack && t->type != TRACK_TYPE_CLIP_MASK)
            DrawTracks(cx, n->firstChild, h, prev, dir, t->firstSubTrack, seq);
        Graphics_SetMatrix(MATRIX_WORLD, saved);
    }
}

// The neutral tree: one identity node per enabled drawable track, in track order.
std::vector<SequenceDrawNode> s_neutral;

// Must filter exactly as BuildNodes does, since the result is the size of the array it fills. A
// disabled track drops its whole subtree.
int32_t CountNodes(CSequenceBaseTrack* t)
{
    int32_t n = 0;
    for (; t; t = t->next)
        if (!IsParameterTrack(t->type) && t->IsEnabled()) n += 1 + CountNodes(t->firstSubTrack);
    return n;
}

// Takes nodes from s_neutral in depth-first order through the shared counter and links siblings
// with next. It returns null for a list with no drawable track.
SequenceDrawNode* BuildNodes(CSequenceBaseTrack* t, size_t& at)
{
    SequenceDrawNode *first = nullptr, *last = nullptr;
    for (; t; t = t->next) {
        if (IsParameterTrack(t->type) || !t->IsEnabled()) continue;
        SequenceDrawNode* n = &s_neutral[at++];
        *n = SequenceDrawNode();
        n->firstChild = BuildNodes(t->firstSubTrack, at);
        if (last) last->next = n;
        else first = n;
        last = n;
    }
    return first;
}

}  // namespace

// Returns the index of the keyframe covering h, or -1 in a gap. Keyframes must be sorted by frame
// for the binary search. With keys at 0 and 20, each 10 long, in a length of 60: head 5 gives 0,
// head 15 gives -1.
int32_t Layer_SequenceActiveKeyframe(IKeyframeStore* store, float h, float length)
{
    if (!store || store->count == 0) return -1;
    // The last keyframe at or before h.
    int32_t lo = 0, hi = store->count - 1, found = -1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        if (store->items[mid]->frame <= h) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found >= 0 && h < store->items[found]->frame + Extent(store, found)) return found;
    const int32_t last = store->count - 1;
    // Ranges exclude their end, except here: the exact end of the last key, or of the sequence,
    // still selects the last key. Otherwise a head resting on its final position would show
    // nothing.
    if (h == length || h == store->items[last]->frame + Extent(store, last)) return last;
    return -1;
}

int32_t Layer_SequenceClipLevel() { return s_clipLevel; }

// Passing null turns observation off.
void Layer_SetSequenceDrawObserver(SequenceDrawObserver observer) { s_observer = observer; }

void DrawSequenceElement(CLayer* layer, CLayerSequenceElement* e, SequenceDrawNode* root)
{
    // Properties a script changed since the last step are applied before drawing (no head advance).
    if (e->changedMask) SequenceManager::UpdateInstance(e, true);
    CSequenceInstance* inst = e->instanceIndex >= 0 ? SequenceManager::GetInstanceFromID(e->instanceIndex) : nullptr;
    CSequence* seq = inst ? SequenceManager::GetSequenceFromID(inst->sequenceIndex) : nullptr;
    if (!inst || !seq) return;
    // The caller's tree comes first, then the one from the layer service, and last a neutral tree
    // that draws the tracks without animated values.
    if (!root && g_LayerServices.sequenceNodes) root = g_LayerServices.sequenceNodes(e);
    if (!root) {
        // The array must reach full size before the build, because the nodes point at each other
        // inside it and a later resize could move them. It is shared by all elements and rebuilt
        // for each draw that needs it.
        s_neutral.resize(size_t(CountNodes(seq->firstTrack)));
        size_t at = 0;
        root = BuildNodes(seq->firstTrack, at);
    }
    Matrix4x4 saved;
    const bool transform = e->x != 0 || e->y != 0 || e->image_angle != 0 || e->image_xscale != 1 || e->image_yscale != 1;
    if (transform) {
        Graphics_GetMatrix(MATRIX_WORLD, &saved);
        Matrix4x4 s, r, l, w;
        Matrix_Identity(&s);
        s.m[0] = e->image_xscale;
        s.m[5] = e->image_yscale;
        Matrix_BuildRotationZ(&r, e->image_angle);
        // Scale comes first, then rotation, then the position written into the translation row.
        // With xscale 2 and angle 90, point (10, 0) becomes 20 long, turns onto the vertical axis
        // and is then moved by x and y.
        Matrix_Multiply(&l, &s, &r);
        l.m[12] = e->x;
        l.m[13] = e->y;
        Matrix_Multiply(&w, &l, &saved);
        Graphics_SetMatrix(MATRIX_WORLD, w);
    }
    const DrawContext cx{layer, e, inst};
    {
        // Opens the path with the outermost sequence; track, keyframe and key entries are added
        // below it during the walk.
        SequencePathScope scope(seq);
        DrawInstanceOf(cx, root, inst->headPosition, inst->previousHeadPosition, inst->headDirection, seq, false);
    }
    if (transform) Graphics_SetMatrix(MATRIX_WORLD, saved);
}
