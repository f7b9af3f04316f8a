// Evaluation nodes (object kind 18): what one track of a playing sequence means at the instance's
// play head. A sequence instance keeps one node tree that mirrors its track tree and persists from
// frame to frame (CSequenceInstance::rootNode): the n-th evaluated track of a list always gets the
// n-th node of that list, so nodes are bound by position and re-bound to whatever track is
// evaluated there.
//
// For drawing: walk the sequence's tracks and the node tree in parallel. Parameter tracks (types
// 3, 4, 5, 6, 19) and disabled tracks take no node; an enabled track takes the next node of the
// list (Sequence_TrackTakesNode). A node's `matrix` is the track's local transform (row vectors,
// translation in the fourth row); multiply it onto the transform of the list (the sequence
// instance's rootTransform at the top). Then draw by the track's type from the node's values and
// descend into firstChild for the track's sub-tracks (or, for a sequence track, the nested
// sequence's top-level tracks). Skip drawing a track that is invisible (CSequenceBaseTrack::IsVisible)
// but still consume its node.
//
// Main thread only.
#pragma once
#include "runner/graphics/Matrix.h"
#include "runner/sequence/SequenceBase.h"

class CSequence;
class CSequenceBaseTrack;

// The text-effect values of a text track's node.
struct SequenceTextEffects {
    bool effectsEnabled = false;
    float thickness = 0.0f;
    uint32_t coreColour = 0xFFFFFFFFu; // alpha in bits 24-31
    float coreColourAlpha = 1.0f;
    bool glowEnabled = false;
    float glowStart = 0.0f;
    float glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowColourAlpha = 1.0f;
    bool outlineEnabled = false;
    float outlineDist = 1.0f;
    uint32_t outlineColour = 0xFF000000u;
    float outlineColourAlpha = 1.0f;
    bool dropShadowEnabled = false;
    float shadowSoftness = 0.0f;
    float shadowOffsetX = 0.0f, shadowOffsetY = 0.0f;
    uint32_t shadowColour = 0xFF000000u;
    float shadowColourAlpha = 1.0f;
};

// Bits of changedFlags.
constexpr uint8_t kNodeXOriginSet = 1;
constexpr uint8_t kNodeYOriginSet = 2;
constexpr uint8_t kNodeImageSpeedSet = 4;
constexpr uint8_t kNodeImageIndexSet = 8;

// Parameter kinds: a parameter track's subType; bit (1 << kind) of a node's setMask says the node
// has a value of that kind.
enum SequenceParamKind : int32_t {
    PARAM_GAIN = 5,
    PARAM_PITCH = 6,
    PARAM_FALLOFF = 7,
    PARAM_ROTATION = 8,
    PARAM_BLEND_ADD = 9,
    PARAM_BLEND_MULTIPLY = 10,
    PARAM_MASK = 12,
    PARAM_SUBJECT = 13,
    PARAM_POSITION = 14,
    PARAM_SCALE = 15,
    PARAM_ORIGIN = 16,
    PARAM_IMAGE_SPEED = 17,
    PARAM_IMAGE_INDEX = 18,
    PARAM_FRAME_SIZE = 20,
    PARAM_CHARACTER_SPACING = 21,
    PARAM_LINE_SPACING = 22,
    PARAM_PARAGRAPH_SPACING = 23,
    PARAM_TEXT_THICKNESS = 24,
    PARAM_TEXT_CORE_COLOUR = 25,
    PARAM_TEXT_GLOW_START = 26,
    PARAM_TEXT_GLOW_END = 27,
    PARAM_TEXT_GLOW_COLOUR = 28,
    PARAM_TEXT_OUTLINE_DIST = 29,
    PARAM_TEXT_OUTLINE_COLOUR = 30,
    PARAM_TEXT_SHADOW_SOFTNESS = 31,
    PARAM_TEXT_SHADOW_OFFSET = 32,
    PARAM_TEXT_SHADOW_COLOUR = 33,
    PARAM_AUDIO_BUS = 34,
    PARAM_AUDIO_EFFECT_FIRST = 35,
    PARAM_AUDIO_EFFECT_LAST = 45,
};
constexpr uint64_t SequenceParamBit(int32_t kind) { return kind >= 0 && kind < 64 ? uint64_t(1) << kind : 0; }

class TrackEvalNode : public CSequenceBaseClass {
public:
    CSequenceBaseTrack* track = nullptr; // re-bound on every evaluation
    Matrix4x4 matrix{};                  // local transform; all zero until the first evaluation
    float lastHeadPosition = -1.0f;
    uint8_t changedFlags = 0;
    uint64_t appliedMask = 0;
    uint64_t setMask = 0;
    float posx = 0.0f, posy = 0.0f;
    float rotation = 0.0f; // degrees
    float scalex = 1.0f, scaley = 1.0f;
    float colormultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha in 0..1
    float coloradd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float xorigin = 0.0f, yorigin = 0.0f;
    float gain = 1.0f, pitch = 1.0f;
    float falloffRef = 100.0f, falloffMax = 10000.0f, falloffFactor = 1.0f;
    float imageindex = 0.0f, imagespeed = 1.0f;
    // The integral of the image speed from the start of the active graphic or instance key to the
    // head; -1 when that track has no active key.
    float frameOffset = 0.0f;
    SequenceTextEffects* textEffects = nullptr; // owned; made on first need (TextEffects())

    // Per track type.
    int32_t spriteIndex = 0;      // graphic: -1 without an active sprite
    int32_t emitterIndex = 0;     // audio
    int32_t soundIndex = 0;       // audio
    int32_t instanceID = 0;       // instance: -4 without an active instance
    int32_t particleSystemID = 0; // particle: -1 without a system
    CSequence* sequence = nullptr; // sequence: the nested sequence shown, or null
    int32_t sequenceID = 0;        // sequence: its index, or -1
    float frameSizeX = 0.0f, frameSizeY = 0.0f; // text
    float characterSpacing = 0.0f, lineSpacing = 0.0f, paragraphSpacing = 0.0f;

    TrackEvalNode* next = nullptr;       // the node of the next evaluated track of the same list
    TrackEvalNode* parent = nullptr;     // null for a sequence's top-level tracks
    TrackEvalNode* firstChild = nullptr; // sub-tracks, or a nested sequence's tracks

    TrackEvalNode();
    ~TrackEvalNode() override;

    // The text-effect block (made with its defaults on first call).
    SequenceTextEffects* TextEffects();

    // matrix = matrix . T(-xorigin, -yorigin) . S(scalex, scaley) . Rz(rotation) . T(posx, posy).
    static void ComposeMatrix(Matrix4x4* matrix, float posx, float posy, float scalex, float scaley, float rotation,
                              float xorigin, float yorigin);

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

// Whether a track takes a node of its list in evaluation and drawing: not a parameter track, and
// enabled.
bool Sequence_TrackTakesNode(const CSequenceBaseTrack* track);
