// Drawing sequence elements: the element's own transform and the sequence's origin, then the tracks
// walked together with their evaluated nodes (one per enabled drawable track, siblings in track
// order, sub-tracks as children), each drawn by its type: graphic tracks (a sprite frame), instance
// tracks (the instances the sequence drives), particle tracks, text tracks (framed text), nested
// sequences and clip masks (a subject drawn only where its mask drew).
//
// The nodes come from the sequence module's evaluation (the layer service `sequenceNodes`); without
// it every enabled track gets a node of the identity matrix and neutral colour.
//
// Main thread only: the clip level and the track path stack are global.
#pragma once
#include <cstdint>

#include "runner/graphics/Matrix.h"

struct CLayer;
struct CLayerSequenceElement;
struct FontEffectParams;
class CSequence;
class IKeyframeStore;

// Flags of a node: values a script set, and which text values the node supplies.
constexpr uint32_t kSeqNodeImageIndexSet = 0x1;
constexpr uint32_t kSeqNodeImageSpeedSet = 0x2;
constexpr uint32_t kSeqNodeFrameSizeSet = 0x4;
constexpr uint32_t kSeqNodeCharSpacingSet = 0x8;
constexpr uint32_t kSeqNodeLineSpacingSet = 0x10;
constexpr uint32_t kSeqNodeParagraphSpacingSet = 0x20;

// A track evaluated at the head: its local matrix, its colour (multiplier and adder per channel:
// red, green, blue, alpha) and the per-kind values.
struct SequenceDrawNode {
    Matrix4x4 matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    float multiply[4] = {1, 1, 1, 1};
    float add[4] = {0, 0, 0, 0};
    uint32_t flags = 0;
    float imageIndex = 0;
    float imageSpeed = 1;
    float frameSizeX = 0, frameSizeY = 0;
    float charSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
    const FontEffectParams* effects = nullptr;
    int32_t particleSystem = -1;  // a particle track's system, -1 for none
    SequenceDrawNode* next = nullptr;
    SequenceDrawNode* firstChild = nullptr;
};

// Draws a sequence element with the given evaluated tree (null: the element's instance's own, or
// the neutral tree when no evaluation is installed). Nothing without a live instance or sequence.
void DrawSequenceElement(CLayer* layer, CLayerSequenceElement* element, SequenceDrawNode* root);

// The index of the keyframe covering head h (a stretching keyframe reaches the next one; the last
// keyframe also covers the sequence's end), or -1.
int32_t Layer_SequenceActiveKeyframe(IKeyframeStore* store, float h, float sequenceLength);
// The clip-mask nesting level (0 outside clip masks).
int32_t Layer_SequenceClipLevel();
// Tests: told of every graphic track about to draw (its frame) and every nested sequence about to
// play (its local head), with the world matrix, colour and alpha of the draw. Null: nothing told.
using SequenceDrawObserver = void (*)(int32_t trackType, const Matrix4x4& world, uint32_t colour, float alpha,
                                      double value);
void Layer_SetSequenceDrawObserver(SequenceDrawObserver observer);
