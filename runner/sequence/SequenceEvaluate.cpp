// The evaluation walk, evaluation nodes, parameter application and the shared track operations.
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceAudio.h"
#include "runner/sequence/SequenceEvents.h"
#include "runner/sequence/SequenceProperties.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include <cctype>
#include <cmath>

// ---- nodes ---------------------------------------------------------------------------------------

TrackEvalNode::TrackEvalNode() : CSequenceBaseClass(OBJECT_KIND_TRACK_EVAL_NODE)
{
    SequenceProperties_Setup(this, SEQ_ROW_EVAL_NODE);
}

// The text effects are plain heap memory owned by the node, not a collected object, so they are
// deleted here and do not appear in VisitChildren.
TrackEvalNode::~TrackEvalNode() { delete textEffects; }

// The block is made on first use, so nodes without text-effect tracks carry only a null pointer.
SequenceTextEffects* TrackEvalNode::TextEffects()
{
    if (!textEffects) textEffects = new SequenceTextEffects();
    return textEffects;
}

void TrackEvalNode::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    Visit(fn, ctx, track);
    // The sequence reference counts as kept alive only while the node stands for a sequence track.
    if (track && track->type == TRACK_TYPE_SEQUENCE) Visit(fn, ctx, sequence);
    Visit(fn, ctx, next);
    Visit(fn, ctx, parent);
    Visit(fn, ctx, firstChild);
}

namespace {
// The comparison is exact. A matrix that is merely close to identity takes the full multiplication
// in ComposeMatrix, which costs time but gives the right result.
bool IsIdentity(const Matrix4x4& m)
{
    static const Matrix4x4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != kIdentity.m[i]) return false;
    return true;
}

// out = a . b where a is a plane transform (rows (a0 a1 0 0), (a4 a5 0 0), (0 0 1 0), (a12 a13 0 1)):
// exact for any b, and a fraction of a full product.
void MultiplyPlane(Matrix4x4* out, const Matrix4x4& a, const Matrix4x4& b)
{
    const float* B = b.m;
    // The product is built in a local array, so out may be the same matrix as a or b.
    float r[16];
    for (int c = 0; c < 4; ++c) {
        r[c] = a.m[0] * B[c] + a.m[1] * B[4 + c];
        r[4 + c] = a.m[4] * B[c] + a.m[5] * B[4 + c];
        r[8 + c] = B[8 + c];
        // The translation of a goes through b's first two rows and then gains b's own translation;
        // the third row of a is (0 0 1 0), so b's third row passes through unchanged above.
        r[12 + c] = a.m[12] * B[c] + a.m[13] * B[4 + c] + B[12 + c];
    }
    std::copy(r, r + 16, out->m);
}
} // namespace

// Multiplies the matrix by a local transform that scales and rotates around the origin and then
// moves that origin to the position. Example: origin (8, 8), scale 2, no rotation and position
// (100, 50) give the translation (84, 34), so the point (8, 8) lands on 2 * 8 + 84 = 100 and 2 * 8
// + 34 = 50.
void TrackEvalNode::ComposeMatrix(Matrix4x4* matrix, float posx, float posy, float scalex, float scaley, float rotation,
                                  float xorigin, float yorigin)
{
    // T(-origin) . S . Rz . T(pos) in closed form; Rz's rows are (c, -s), (s, c).
    Matrix4x4 local;
    Matrix_BuildRotationZ(&local, rotation);
    // Cosine and sine are read before the entries are overwritten, and taking them from the built
    // matrix keeps its sign convention.
    const float c = local.m[0], s = local.m[4];
    local.m[0] = scalex * c;
    local.m[1] = -scalex * s;
    local.m[4] = scaley * s;
    local.m[5] = scaley * c;
    local.m[12] = -xorigin * scalex * c - yorigin * scaley * s + posx;
    local.m[13] = xorigin * scalex * s - yorigin * scaley * c + posy;
    // EvaluateTracks sets the matrix to identity just before the call and so takes this short way.
    if (IsIdentity(*matrix)) {
        *matrix = local;
        return;
    }
    Matrix4x4 out;
    Matrix_Multiply(&out, matrix, &local);
    *matrix = out;
}

namespace {
// Tracks of these types feed values to their parent's node and get no node of their own.
bool IsParameterType(int32_t type)
{
    return type == TRACK_TYPE_REAL || type == TRACK_TYPE_COLOUR || type == TRACK_TYPE_BOOL ||
           type == TRACK_TYPE_STRING || type == TRACK_TYPE_AUDIO_EFFECT;
}
// The parameter tracks are the classes with channel rows.
bool HasRows(const CSequenceBaseTrack* t)
{
    return t && (t->type == TRACK_TYPE_REAL || t->type == TRACK_TYPE_COLOUR || t->type == TRACK_TYPE_AUDIO_EFFECT);
}
} // namespace

// ApplyParameterTracks uses the same type test the other way round, so an enabled child either
// writes fields of its parent's node or takes a node in the walk, never both.
bool Sequence_TrackTakesNode(const CSequenceBaseTrack* track)
{
    return track && !IsParameterType(track->type) && track->IsEnabled();
}

// ---- subTypes ------------------------------------------------------------------------------------

namespace {
struct SubTypeName {
    const char* name;
    int32_t subType;
};
// Several names can share a number, as rotation and image_angle share 8. Numbers 35 to 45 also
// index the effect type table of the audio tracks, so the two must change together.
const SubTypeName kSubTypeNames[] = {
    {"position", 14},
    {"scale", 15},
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"image_angle", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"image_blend", 10},
    {"mask", 12},
    {"subject", 13},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"frameSize", 20},
    {"frame_size", 20},
    {"characterSpacing", 21},
    {"character_spacing", 21},
    {"lineSpacing", 22},
    {"line_spacing", 22},
    {"paragraphSpacing", 23},
    {"paragraph_spacing", 23},
    {"texteffect_thickness", 24},
    {"texteffect_coreColour", 25},
    {"texteffect_glowStart", 26},
    {"texteffect_glowEnd", 27},
    {"texteffect_glowColour", 28},
    {"texteffect_outlineDist", 29},
    {"texteffect_outlineColour", 30},
    {"textEffect_shadowSoftness", 31},
    {"textEffect_shadowOffset", 32},
    {"textEffect_shadowColour", 33},
    {"audioEffect_bus", 34},
    {"audioEffect_bitcrusher", 35},
    {"audioEffect_compressor", 36},
    {"audioEffect_delay", 37},
    {"audioEffect_gain", 38},
    {"audioEffect_hishelf", 39},
    {"audioEffect_hpf2", 40},
    {"audioEffect_loshelf", 41},
    {"audioEffect_lpf2", 42},
    {"audioEffect_peakeq", 43},
    {"audioEffect_reverb1", 44},
    {"audioEffect_tremolo", 45},
};

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // True only if both strings ended together, so scale does not match a longer name that begins
    // with it.
    return *a == *b;
}
} // namespace

// Both a null name and an unknown one give 0.
int32_t Sequence_SubTypeFromName(const char* name)
{
    if (!name) return 0;
    for (const SubTypeName& n : kSubTypeNames)
        if (EqualNoCase(name, n.name)) return n.subType;
    return 0;
}

void SetSubTypeFromName(CSequenceBaseTrack* track)
{
    if (track) track->subType = Sequence_SubTypeFromName(track->name);
}

// ---- channels ------------------------------------------------------------------------------------

namespace {
// The end of a track's link chain; the track itself for a chain that loops (two cursors).
CSequenceBaseTrack* LinkChainEnd(CSequenceBaseTrack* track)
{
    CSequenceBaseTrack* slow = track;
    CSequenceBaseTrack* fast = track;
    for (;;) {
        CSequenceBaseTrack* a = fast->GetLinkedTrack();
        if (!a) return fast;
        CSequenceBaseTrack* b = a->GetLinkedTrack();
        if (!b) return a;
        fast = b;
        // Cannot become null: the fast cursor has already passed over this link.
        slow = slow->GetLinkedTrack();
        if (slow == fast) return track;
    }
}

// The value of a parameter child: its own source, or for a linked child the source at the end of
// its chain. out keeps what it held when there is no value.
bool ChildSource(CSequenceBaseTrack* child, int32_t row, float head, float length, SequenceChannelValue* out)
{
    CSequenceBaseTrack* source = child->GetLinkedTrack() ? LinkChainEnd(child) : child;
    // The end of a chain may be a track of another type, so this test has to come before the cast.
    if (!HasRows(source)) return false;
    return static_cast<CSequenceParameterTrack*>(source)->GetChannelSource(row, head, length, out);
}
} // namespace

// The result is both input and output: its old value is the starting value for the channel, and it
// is replaced only when the source yields a value.
bool Sequence_EvaluateLinkedChannel(CSequenceBaseTrack* track, int32_t channel, float time, float length, float& result)
{
    if (!track) return false;
    CSequenceBaseTrack* source = LinkChainEnd(track);
    if (!HasRows(source)) return false;
    SequenceChannelValue v;
    v.value = result;
    if (!static_cast<CSequenceParameterTrack*>(source)->GetChannelSource(channel, time, length, &v)) return false;
    result = v.value;
    return true;
}

// Sums the area under a channel between two times. Before the first sample and after the last, the
// nearest sample's value is held. A negative total comes out as 0. False means that nothing was
// written, because the track has no rows, is disabled, or has no keyframes or samples.
bool Sequence_IntegrateChannel(CSequenceBaseTrack* track, int32_t channel, float from, float to, float* result)
{
    if (!result || !HasRows(track) || !track->IsEnabled()) return false;
    IKeyframeStore* store = track->GetEffectiveKeyframeStore();
    if (!store || store->count == 0) return false;
    auto* p = static_cast<CSequenceParameterTrack*>(track);
    const int32_t n = p->RowSampleCount(channel);
    const SequenceSample* s = p->RowSamples(channel);
    if (n <= 0 || !s) return false;
    // An empty or backward range has area 0 and counts as success. Written as a negation, the test
    // also catches NaN.
    if (!(to - from > 0.0f)) {
        *result = 0.0f;
        return true;
    }
    double sum = 0.0;
    if (n == 1) {
        sum = double(to - from) * s[0].y;
    } else {
        // The part of the range that lies before the first sample, cut off at the end of the range
        // if that comes first.
        if (from < s[0].x) sum += double(std::min(to, s[0].x) - from) * s[0].y;
        for (int32_t i = 0; i + 1 < n; ++i) {
            // The overlap of the range with the stretch between two samples; the test below skips
            // stretches the range does not touch.
            const float a = std::max(from, s[i].x), b = std::min(to, s[i + 1].x);
            if (!(b > a)) continue;
            const double w = double(b) - a;
            // The interpolated area is that of a line over width w. Example: samples (0, 1) and
            // (10, 3) over 0 to 5 give slope 0.2 and ystart 1, so 0.1 * 25 + 1 * 5 = 7.5. Without
            // interpolation the first value is held and the area is 5.
            if (p->interpolation) {
                const double span = double(s[i + 1].x) - s[i].x;
                const double slope = span > 0.0 ? (double(s[i + 1].y) - s[i].y) / span : 0.0;
                const double ystart = s[i].y + slope * (double(a) - s[i].x);
                sum += slope / 2.0 * w * w + ystart * w;
            } else {
                sum += double(s[i].y) * w;
            }
        }
        // If the whole range lies after the last sample, max picks from, and only the range itself
        // is counted.
        if (to > s[n - 1].x) sum += (double(to) - std::max(from, s[n - 1].x)) * s[n - 1].y;
    }
    *result = sum > 0.0 ? float(sum) : 0.0f;
    return true;
}

// Gives a fractional sprite frame for a position, blending from the covering keyframe towards the
// next one. The result is -1 if the store is of another class or empty, or if no usable key is
// found. Keyframes must be in ascending order of frame, since the scans rely on it.
float CSequenceBaseTrack::GetSpriteFrameAt(float x)
{
    IKeyframeStore* store = GetEffectiveKeyframeStore();
    if (!store || store->keyClass != KEY_CLASS_SPRITE_FRAMES || store->count == 0) return -1.0f;
    // The keyframe that covers x (no end rule), and the keyframe after it.
    int32_t at = -1;
    for (int32_t i = 0; i < store->count; ++i) {
        const KeyframeBase* k = store->items[i];
        if (x < k->frame) break;
        // A stretched keyframe covers everything up to the start of the next, or without end if it
        // is the last. Others cover a half-open span: frame 10 with length 5 covers 14.9 but not
        // 15.
        const bool covers = k->stretch ? (i == store->count - 1 || x < store->items[i + 1]->frame) : x < k->frame + k->length;
        if (covers) {
            at = i;
            break;
        }
    }
    auto frameOf = [](const KeyframeBase* k, float* out) {
        auto* key = static_cast<const CSpriteFramesTrackKey*>(k->FirstChannelEntry());
        if (!key) return false;
        *out = float(key->imageIndex);
        return true;
    };
    int32_t after = -1;
    if (at >= 0) {
        after = at + 1 < store->count ? at + 1 : -1;
    } else {
        // No keyframe covers x, so the first one that starts later stands in.
        for (int32_t i = 0; i < store->count; ++i)
            if (store->items[i]->frame > x) {
                after = i;
                break;
            }
    }
    float here = 0.0f, there = 0.0f;
    const bool hasHere = at >= 0 && frameOf(store->items[at], &here);
    const bool hasThere = after >= 0 && frameOf(store->items[after], &there);
    if (hasHere && hasThere) {
        const float p0 = store->items[at]->frame, p1 = store->items[after]->frame;
        // Example: image 2 at frame 0 and image 4 at frame 10 give 3 at x = 5. Two keyframes on
        // the same frame would divide by zero, so g is then 0.
        const float g = p1 > p0 ? (x - p0) / (p1 - p0) : 0.0f;
        return here + (there - here) * g;
    }
    if (hasHere) {
        const float len = store->items[at]->length;
        // With nothing to blend towards, the frame advances by one over the keyframe's length:
        // image 3 at frame 20 with length 10 gives 3.5 at x = 25. A zero length divides by 1
        // instead.
        return here + (x - store->items[at]->frame) / (len != 0.0f ? len : 1.0f);
    }
    if (hasThere) return there;
    return -1.0f;
}

// A stretched keyframe is shown up to the frame before the next one starts: frame 10 with the next
// at 30 gives 19. For the last keyframe, end takes the place of the next start. An index out of
// range gives 0.
float IKeyframeStore::GetDisplayLength(int32_t index, float end) const
{
    if (index < 0 || index >= count) return 0.0f;
    const KeyframeBase* k = items[index];
    if (!k->stretch) return k->length;
    const float until = index + 1 < count ? items[index + 1]->frame : end;
    return until - k->frame - 1.0f;
}

// ---- parameter application -----------------------------------------------------------------------

namespace {
// The lowest byte comes first, so 0x80FF0000 becomes 0, 0, 1 and about 0.502.
void ColourToFloats(uint32_t c, float out[4])
{
    for (int32_t i = 0; i < 4; ++i) out[i] = float((c >> (8 * i)) & 0xFFu) / 255.0f;
}
} // namespace

// Writes the values of a track's parameter children into its node. setMask collects the kinds
// handled in this pass; appliedMask remembers inheriting kinds that were already evaluated, so
// that they are left alone later. Apart from the origin, fields are not reset, and a kind with no
// value now keeps its earlier one.
void ApplyParameterTracks(CSequenceBaseTrack* track, float head, float sequenceLength, TrackEvalNode* node,
                          uint32_t inheritMask)
{
    if (!track || !node) return;
    // The origin is taken out because the next line clears it at each pass; if it were remembered
    // as applied, the second pass would skip it and leave it at zero. Widening a 32-bit mask
    // leaves the upper half zero, so kinds up there are never remembered.
    const uint64_t inherit = uint64_t(inheritMask) & ~SequenceParamBit(PARAM_ORIGIN);
    node->xorigin = node->yorigin = 0.0f;
    node->setMask = 0;
    node->changedFlags = 0;
    node->appliedMask &= inherit;
    for (CSequenceBaseTrack* child = track->firstSubTrack; child; child = child->next) {
        if (!IsParameterType(child->type) || !child->IsEnabled()) continue;
        const int32_t st = child->subType;
        // The bus and effect kinds drive the audio layer, at every evaluation whatever the
        // inherit flag, and set nothing on the node.
        if (child->type == TRACK_TYPE_AUDIO_EFFECT && st >= 32) {
            Sequence_ApplyAudioEffectTrack(track, child, head, sequenceLength);
            continue;
        }
        const uint64_t bit = SequenceParamBit(st);
        if (!child->inheritFlag) {
            // A child that does not inherit is evaluated every time, so an old mark for its kind
            // must not hold back a later sibling.
            node->appliedMask &= ~bit;
        } else {
            // The value was already written in an earlier pass or by an earlier inheriting
            // sibling, and the field still holds it.
            if (node->appliedMask & bit) continue;
            const bool alreadySet = (node->setMask & bit) != 0;
            if (!alreadySet) node->appliedMask |= bit;
            // Here a sibling that does not inherit has already written the kind in this pass, and
            // its value wins.
            if (alreadySet) continue;
        }
        const bool real = child->type == TRACK_TYPE_REAL;
        const bool colour = child->type == TRACK_TYPE_COLOUR;
        // Transform and blend kinds take any kind of parameter track that has rows; a bool or
        // string track has no value for them.
        const bool any = HasRows(child);
        // Writes row `row` into the field: a failed evaluation leaves it as it was.
        auto field = [&](int32_t row, float& f) {
            SequenceChannelValue v;
            v.value = f;
            if (ChildSource(child, row, head, sequenceLength, &v)) f = v.value;
        };
        auto colourOf = [&](uint32_t fallback) {
            SequenceChannelValue v;
            v.colour = fallback;
            if (!ChildSource(child, 0, head, sequenceLength, &v)) return fallback;
            return v.colour;
        };
        auto effectColour = [&](uint32_t& c, float& alpha) {
            SequenceChannelValue v;
            v.colour = c;
            if (ChildSource(child, 0, head, sequenceLength, &v)) c = v.colour;
            // Computed from whatever colour is left in c, so the alpha agrees with the colour even
            // when the source gave no value.
            alpha = float(c >> 24) / 255.0f;
        };
        bool applied = true;
        // Each case either writes its fields or clears applied. A track of a suitable type counts
        // as applied even if its channels had no value at this head, and CombineWithParent then
        // treats the kind as the node's own.
        switch (st) {
        // The cast to void gives both arms of the conditional the same type, since field returns
        // nothing.
        case PARAM_GAIN: real ? field(0, node->gain) : void(applied = false); break;
        case PARAM_PITCH: real ? field(0, node->pitch) : void(applied = false); break;
        case PARAM_FALLOFF:
            if (!real) {
                applied = false;
                break;
            }
            field(0, node->falloffRef);
            field(1, node->falloffMax);
            field(2, node->falloffFactor);
            break;
        case PARAM_ROTATION: any ? field(0, node->rotation) : void(applied = false); break;
        case PARAM_BLEND_ADD:
            // A parameter track that is not a colour track sets the neutral value: 0 for adding
            // here, and white, which is 1 in each part, for multiplying below.
            if (any) ColourToFloats(colour ? colourOf(0) : 0u, node->coloradd);
            else applied = false;
            break;
        case PARAM_BLEND_MULTIPLY:
            if (any) ColourToFloats(colour ? colourOf(0xFFFFFFFFu) : 0xFFFFFFFFu, node->colormultiply);
            else applied = false;
            break;
        case PARAM_POSITION:
            if (!any) {
                applied = false;
                break;
            }
            field(0, node->posx);
            field(1, node->posy);
            break;
        case PARAM_SCALE:
            if (!any) {
                applied = false;
                break;
            }
            field(0, node->scalex);
            field(1, node->scaley);
            break;
        case PARAM_ORIGIN:
            if (!any) {
                applied = false;
                break;
            }
            field(0, node->xorigin);
            field(1, node->yorigin);
            break;
        case PARAM_IMAGE_SPEED: {
            if (!real) {
                applied = false;
                break;
            }
            field(0, node->imagespeed);
            node->changedFlags |= kNodeImageSpeedSet;
            // Stays at -1 unless the integration below succeeds, so a reader can tell that no
            // offset is known.
            node->frameOffset = -1.0f;
            if (track->type == TRACK_TYPE_GRAPHIC || track->type == TRACK_TYPE_INSTANCE) {
                IKeyframeStore* store = track->GetEffectiveKeyframeStore();
                const int32_t k = store ? store->FindKeyframeAt(head, sequenceLength) : -1;
                if (k >= 0) {
                    CSequenceBaseTrack* source = child->GetLinkedTrack() ? LinkChainEnd(child) : child;
                    // Changing speeds must be summed over time, not just multiplied by the current
                    // one. Example: a steady speed of 2 from a keyframe at 10 to a head at 25
                    // gives an offset of 30.
                    Sequence_IntegrateChannel(source, 0, store->items[k]->frame, head, &node->frameOffset);
                }
            }
            break;
        }
        case PARAM_IMAGE_INDEX:
            if (!real) {
                applied = false;
                break;
            }
            field(0, node->imageindex);
            node->changedFlags |= kNodeImageIndexSet;
            break;
        case PARAM_FRAME_SIZE:
            if (!real) {
                applied = false;
                break;
            }
            field(0, node->frameSizeX);
            field(1, node->frameSizeY);
            break;
        case PARAM_CHARACTER_SPACING: real ? field(0, node->characterSpacing) : void(applied = false); break;
        case PARAM_LINE_SPACING: real ? field(0, node->lineSpacing) : void(applied = false); break;
        case PARAM_PARAGRAPH_SPACING: real ? field(0, node->paragraphSpacing) : void(applied = false); break;
        // TextEffects is called only in the arm that writes, so a track of the wrong type does not
        // allocate the block.
        case PARAM_TEXT_THICKNESS: real ? field(0, node->TextEffects()->thickness) : void(applied = false); break;
        case PARAM_TEXT_GLOW_START: real ? field(0, node->TextEffects()->glowStart) : void(applied = false); break;
        case PARAM_TEXT_GLOW_END: real ? field(0, node->TextEffects()->glowEnd) : void(applied = false); break;
        case PARAM_TEXT_OUTLINE_DIST: real ? field(0, node->TextEffects()->outlineDist) : void(applied = false); break;
        case PARAM_TEXT_SHADOW_SOFTNESS:
            real ? field(0, node->TextEffects()->shadowSoftness) : void(applied = false);
            break;
        case PARAM_TEXT_SHADOW_OFFSET:
            if (!real) {
                applied = false;
                break;
            }
            field(0, node->TextEffects()->shadowOffsetX);
            field(1, node->TextEffects()->shadowOffsetY);
            break;
        case PARAM_TEXT_CORE_COLOUR:
        case PARAM_TEXT_GLOW_COLOUR:
        case PARAM_TEXT_OUTLINE_COLOUR:
        case PARAM_TEXT_SHADOW_COLOUR: {
            if (!colour) {
                applied = false;
                break;
            }
            SequenceTextEffects* fx = node->TextEffects();
            if (st == PARAM_TEXT_CORE_COLOUR) effectColour(fx->coreColour, fx->coreColourAlpha);
            else if (st == PARAM_TEXT_GLOW_COLOUR) effectColour(fx->glowColour, fx->glowColourAlpha);
            else if (st == PARAM_TEXT_OUTLINE_COLOUR) effectColour(fx->outlineColour, fx->outlineColourAlpha);
            else effectColour(fx->shadowColour, fx->shadowColourAlpha);
            break;
        }
        default:
            // Audio-effect kinds (the audio tracks' bus and effects) and kinds outside the table
            // set nothing on the node.
            applied = false;
            break;
        }
        // Only kinds that were really handled get their bit; a skipped or unsuitable child leaves
        // the choice to the parent's value.
        if (applied) node->setMask |= bit;
    }
    // The loop may have marked kinds outside the inherit mask. Dropping them makes the next pass
    // evaluate them anew.
    node->appliedMask &= inherit;
}

// ---- the walk ------------------------------------------------------------------------------------

namespace {
// Brings the parent's blend, sound and image values into the node, in place. It must therefore
// follow ApplyParameterTracks, which rebuilds setMask. Position, scale, rotation and origin are
// left out because they reach the child through the matrices.
void CombineWithParent(TrackEvalNode* node, const TrackEvalNode* parent)
{
    const uint64_t both = parent->setMask | node->setMask;
    // Kinds that only the parent set are copied; the others are combined. With a parent gain of
    // 0.5, a node that set 0.8 ends at 0.4 and a node that set nothing takes 0.5. If only the node
    // set the kind, the parent's current field value still enters the product or sum.
    const uint64_t parentOnly = parent->setMask & ~node->setMask;
    // The union is stored so that the node's own children see the kinds of all levels above them.
    node->setMask = both;
    auto kind = [&](int32_t k, auto&& take, auto&& combine) {
        const uint64_t bit = SequenceParamBit(k);
        if (!(both & bit)) return;
        if (parentOnly & bit) take();
        else combine();
    };
    kind(
        PARAM_BLEND_MULTIPLY, [&] { std::copy(parent->colormultiply, parent->colormultiply + 4, node->colormultiply); },
        [&] {
            for (int32_t i = 0; i < 4; ++i) node->colormultiply[i] *= parent->colormultiply[i];
        });
    kind(
        PARAM_BLEND_ADD, [&] { std::copy(parent->coloradd, parent->coloradd + 4, node->coloradd); },
        [&] {
            for (int32_t i = 0; i < 4; ++i) node->coloradd[i] += parent->coloradd[i];
        });
    kind(PARAM_GAIN, [&] { node->gain = parent->gain; }, [&] { node->gain *= parent->gain; });
    kind(PARAM_PITCH, [&] { node->pitch = parent->pitch; }, [&] { node->pitch *= parent->pitch; });
    kind(
        PARAM_FALLOFF,
        [&] {
            node->falloffRef = parent->falloffRef;
            node->falloffMax = parent->falloffMax;
            node->falloffFactor = parent->falloffFactor;
        },
        [&] {
            node->falloffRef *= parent->falloffRef;
            node->falloffMax *= parent->falloffMax;
            node->falloffFactor *= parent->falloffFactor;
        });
    kind(PARAM_IMAGE_SPEED, [&] { node->imagespeed = parent->imagespeed; }, [&] { node->imagespeed *= parent->imagespeed; });
    kind(PARAM_IMAGE_INDEX, [&] { node->imageindex = parent->imageindex; }, [&] { node->imageindex += parent->imageindex; });
}
} // namespace

// Walks sibling tracks and keeps a matching list of nodes, linked by next, with firstChild leading
// to the level below. Nodes are made on demand and reused by position in the list, not looked up
// by track. Each track gets its parameters, then its matrix, then the work of its type, and last
// its subtracks, which need the finished node and world matrix.
void SequenceManager::EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                     TrackEvalNode** nodeSlot, CSequenceBaseClass* parentObject, const Matrix4x4& world,
                                     CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* tracks, float head,
                                     float previousHead, float direction, bool forced)
{
    if (!nodeSlot || !sequence) return;
    TrackEvalNode* parentNode = parentObject && parentObject->objectKind == OBJECT_KIND_TRACK_EVAL_NODE
                                    ? static_cast<TrackEvalNode*>(parentObject)
                                    : nullptr;
    // The object that holds *nodeSlot: the parent object first, then the previous node.
    KZObjectBase* slotOwner = parentObject;
    const float length = sequence->length;
    for (CSequenceBaseTrack* t = tracks; t; t = t->next) {
        // A skipped track does not move nodeSlot on, so the node in that place goes to the next
        // track that takes one.
        if (!Sequence_TrackTakesNode(t)) continue;
        // Keeps the track on the path stack during its evaluation and that of its subtracks; the
        // audio cache lookup depends on this path.
        SequencePathScope trackScope(t);
        TrackEvalNode* node = *nodeSlot;
        if (!node) {
            node = new TrackEvalNode();
            node->parent = parentNode;
            if (parentNode) GC_WriteBarrier(node, parentNode);
            *nodeSlot = node;
            if (slotOwner) GC_WriteBarrier(slotOwner, node);
        }
        // Happens for a new node and whenever enabling, disabling or reordering tracks shifts the
        // list.
        if (node->track != t) {
            node->track = t;
            GC_WriteBarrier(node, t);
        }
        // At an unchanged head the fields and the matrix are kept. A recomputed parent forces its
        // children, since they combine its values into their own.
        const bool dirty = forced || node->lastHeadPosition != head;
        if (dirty) {
            // A kind may stay applied in the child if the parent did not set it in its latest pass
            // or holds it as applied itself. Any other kind is evaluated afresh, because
            // CombineWithParent changes the child's value in place and a second pass over the old
            // result would count the parent twice.
            const uint32_t mask =
                parentNode ? uint32_t(~parentNode->setMask | parentNode->appliedMask) : 0xFFFFFFFFu;
            ApplyParameterTracks(t, head, length, node, mask);
            node->lastHeadPosition = head;
        }
        if (t->type == TRACK_TYPE_GRAPHIC) {
            // Both graphic calls run even when the head has not moved; the first is told so
            // through dirty.
            Sequence_EvaluateGraphicTrack(node, instance, t, head, length, dirty);
            Sequence_GraphicTrackSpriteMessages(node, sequence, instance, t, head, previousHead, direction);
        }
        else if (t->type == TRACK_TYPE_SEQUENCE)
            Sequence_EvaluateSequenceTrack(element, sequence, instance, node, world, t, head, previousHead, direction,
                                           0, dirty);
        if (dirty) {
            // ComposeMatrix multiplies onto what it is given, so without this reset each pass
            // would pile onto the last.
            Matrix_Identity(&node->matrix);
            TrackEvalNode::ComposeMatrix(&node->matrix, node->posx, node->posy, node->scalex, node->scaley,
                                         node->rotation, node->xorigin, node->yorigin);
            if (parentNode) {
                if (!(parentTrack && (parentTrack->traits & 1))) {
                    // A child is placed relative to its parent's pivot: matrix . T(parent origin),
                    // a shift of the translation row of this plane transform.
                    node->matrix.m[12] += parentNode->xorigin;
                    node->matrix.m[13] += parentNode->yorigin;
                }
                CombineWithParent(node, parentNode);
            }
        }
        Matrix4x4 trackWorld;
        // Done at every call, even when the node is not dirty, because the world matrix handed in
        // may have changed while the head stood still.
        MultiplyPlane(&trackWorld, node->matrix, world);
        switch (t->type) {
        case TRACK_TYPE_SEQUENCE:
            // The second call for a sequence track, marked by 1 instead of 0: this one gets the
            // finished track matrix, while the first came before it was built and got the world of
            // the level above.
            Sequence_EvaluateSequenceTrack(element, sequence, instance, node, trackWorld, t, head, previousHead,
                                           direction, 1, dirty);
            break;
        case TRACK_TYPE_INSTANCE: Sequence_EvaluateInstanceTrack(element, sequence, instance, node, trackWorld, t, head); break;
        case TRACK_TYPE_TEXT: Sequence_EvaluateTextTrack(node, t, head, length); break;
        case TRACK_TYPE_AUDIO:
            EvaluateAudioTrack(sequence, instance, node, trackWorld, t, head, previousHead, direction);
            break;
        case TRACK_TYPE_PARTICLE: Sequence_EvaluateParticleTrack(sequence, instance, node, trackWorld, t, head); break;
        default: break;
        }
        // The node's child slot starts the list of the level below, and dirty is handed down as
        // forced.
        if (t->firstSubTrack)
            SequenceManager::EvaluateTracks(element, sequence, instance, &node->firstChild, node, trackWorld, t,
                                            t->firstSubTrack, head, previousHead, direction, dirty);
        // From here on the slot lies inside this node, so the node becomes the owner named in the
        // write barrier for the next one.
        nodeSlot = &node->next;
        slotOwner = node;
    }
}
