// Track evaluation: the walk that turns a sequence's tracks at a play head into the instance's
// node tree (TrackEvalNode.h), the parameter tracks' application to a node, and the work of the
// track kinds that drive room objects (graphic, instance, sequence, particle and text tracks).
//
// A node's parameters and local matrix are recomputed only when the head moved since its last
// evaluation (or its parent was recomputed); the work that moves room objects (instances,
// particle systems) runs on every evaluation, so they follow the element while the head stands.
//
// Main thread only, inside the sequence step and the drawing pass's update of an element.
#pragma once
#include "runner/graphics/Matrix.h"
#include "runner/sequence/TrackEvalNode.h"

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class IKeyframeStore;
struct CLayerSequenceElement;

// Writes the values of a track's parameter children (types 3, 4, 5, 6, 19) at head into the node
// and maintains its setMask / appliedMask (inheritMask: see the evaluation's parent mask).
void ApplyParameterTracks(CSequenceBaseTrack* track, float head, float sequenceLength, TrackEvalNode* node,
                          uint32_t inheritMask);

// A track's subType from its name (compared without case; 0 for no match or no name).
int32_t Sequence_SubTypeFromName(const char* name);
void SetSubTypeFromName(CSequenceBaseTrack* track);

// The channel row of the track at the end of a track's link chain (the track itself when it is
// not linked; a looping chain ends at the track). False when that track is not a parameter track
// or has no value.
bool Sequence_EvaluateLinkedChannel(CSequenceBaseTrack* track, int32_t channel, float time, float length,
                                    float& result);

// The integral of a real track's baked row over [from, to] (held or linear pieces; the first and
// last values extend outwards), clamped to at least 0; 0 for an empty or reversed window. False
// for a null result, a disabled track, a missing or empty store, or a row never baked.
bool Sequence_IntegrateChannel(CSequenceBaseTrack* track, int32_t channel, float from, float to, float* result);

// The per-kind work (called by SequenceManager::EvaluateTracks). addOrigin: the node is dirty, so the
// sprite's / nested sequence's origin is added to the node's origin.
void Sequence_EvaluateGraphicTrack(TrackEvalNode* node, CSequenceInstance* instance, CSequenceBaseTrack* track,
                                   float head, float sequenceLength, bool addOrigin);
void Sequence_EvaluateInstanceTrack(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalNode* node, const Matrix4x4& world, CSequenceBaseTrack* track, float head);
void Sequence_EvaluateSequenceTrack(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalNode* node, const Matrix4x4& world, CSequenceBaseTrack* track, float head,
                                    float previousHead, float direction, int32_t pass, bool forced);
void Sequence_EvaluateParticleTrack(CSequence* sequence, CSequenceInstance* instance, TrackEvalNode* node,
                                    const Matrix4x4& world, CSequenceBaseTrack* track, float head);
void Sequence_EvaluateTextTrack(TrackEvalNode* node, CSequenceBaseTrack* track, float head, float sequenceLength);

// The world transform decomposed for an instance: angle (degrees), scales and translation. A
// mirrored transform keeps the node's rotation when it matches (negative y scale), else turns by
// -180 with a negative x scale.
struct SequenceDecomposed {
    float angle, sx, sy, x, y;
};
SequenceDecomposed Sequence_DecomposeWorld(const Matrix4x4& world, float nodeRotation);

// The rate of a sprite's own sequence against the sequence that shows it, and a position brought
// into a sequence's range by its loop mode (clamp, wrap or reflect).
float Sequence_SpriteSequenceRate(const CSequence* spriteSequence, const CSequence* shown, double gameSpeed);
float Sequence_FoldPosition(const CSequence* sequence, float position, float* direction);
