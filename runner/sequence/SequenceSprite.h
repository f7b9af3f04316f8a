// A sprite's own sequence: the image of an instance whose sprite has a sequence follows that
// sequence's frames track (the sequence's first track, of type sprite frames) at the instance's
// sequence position. Sequence_Init installs the instance and sprite hooks.
//
// Main thread only.
#pragma once
#include <cstdint>

class CInstance;
class CSequence;
class CSequenceBaseTrack;
struct CLayerSpriteElement;

// The frames track of a sprite's sequence, or null.
CSequenceBaseTrack* Sequence_SpriteFramesTrack(const CSequence* sequence);
// The start of the first keyframe of a sprite's frames track; false without one.
bool Sequence_SpriteFirstKeyframe(int32_t sprite, float* start);
// The sprite record's sequence (offset after its first word), or null when it does not check.
CSequence* Sequence_ReadSpriteSequence(uint32_t offset);
// CInstance::SetSequencePosition: the loop mode of the sprite's sequence wraps or finishes the
// position; image_index = the frames track's value there; a finished sequence raises animation
// end (other event 7).
void Sequence_SetInstanceSequencePosition(CInstance* instance, float position, bool setByGame);
// The image step of an instance whose sprite has a sequence (false, with nothing done, otherwise):
// an image_index the game set moves the position to that frame's keyframe; then the position
// advances by image_speed x the instance's speed factor x the sequence's speed (per second at the
// game speed for a sequence timed in seconds).
bool Sequence_StepSpriteAnimation(CInstance* instance, double gameSpeed);
// One step of a room layer's sprite element whose sprite has a sequence (false, with nothing
// done, otherwise): the element's head moves by the sprite's playback speed (per game frame when
// its speed type is not 0, else per second at fps) x the head's direction x the element's image
// speed; the sequence's loop mode folds it; the image becomes the frame of the frames track's
// keyframe at the head (-1 where none is), and the sequence's messages crossed on the way are
// collected for the element.
bool Sequence_StepLayerSpriteElement(CLayerSpriteElement* element, float fps);
