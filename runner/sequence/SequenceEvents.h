// Sequence events: the event methods of sequences (a method value stored in a sequence's variable
// "event_create" ... "event_broadcast_message", run with the sequence instance as self), the moment
// keyframes (a function run when the head passes the keyframe) and the message keyframes (texts
// broadcast to the room when the head passes them).
//
// Crossed keyframes are collected while the instances are updated and delivered afterwards, so
// every script sees a fully updated room. Four lists hold them: the sequences' messages and
// moments (emptied at the start of each sequence step and delivered at its end), and the messages
// and moments of sprites' own sequences (delivered and emptied by the update right after the step
// events; only layer sprite elements raise the moments, with the sprite's sequence as self).
//
// A message delivery puts a map {"event_type", "element_id", "message"} into event_data, runs the
// broadcast-message method of every playing sequence of the room, then the broadcast-message event
// (other, 76) of every instance that existed when the delivery began; the map is destroyed and
// event_data is -1 again afterwards.
//
// The keyframes in the lists are reached from their sequences; the collector runs only between
// frames, and every list is empty by then (the drawing's updates collect nothing).
//
// Main thread only.
#pragma once
#include <cstdint>

class CSequence;
class CSequenceInstance;
class KZObjectBase;

// Event kinds of a sequence's event map, and the name of each kind's variable (null outside 0-6).
const char* Sequence_EventVariableName(int32_t kind);

// After the game's code is loaded: every sequence's event map becomes methods in its event
// variables, and every moment key's function name a method in its variable "event" (the names are
// freed, so this happens once; a name that resolves to nothing leaves no method).
void Sequence_LinkEventFunctions();

// Calls the method held by `holder`'s variable `name` (a sequence or a moment key) with the sequence
// instance as self and other; nothing when the variable is absent or holds no method.
void Sequence_CallEventMethod(KZObjectBase* holder, const char* name, CSequenceInstance* instance);

// The keyframes the head of `instance` crossed in its last advance, appended to the message list
// (with the element id) or the moment list (with the instance).
void Sequence_CollectMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double gameSpeed);
void Sequence_CollectMomentEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double gameSpeed);
// The message keyframes of a sprite's own sequence crossed between from and to.
void Sequence_CollectSpriteMessageEvents(CSequence* spriteSequence, int32_t elementId, double gameSpeed,
                                         float speedScale, float direction, float from, float to);
// The moment keyframes of a sprite's own sequence crossed between from and to by a layer sprite
// element; each runs with the sprite's sequence as self, after the sprite messages.
void Sequence_CollectSpriteMomentEvents(CSequence* spriteSequence, double gameSpeed, float speedScale, float direction,
                                        float from, float to);

// Whether the evaluation under way may collect crossed keyframes: set by the sequence step's
// update of a playing instance, clear for the drawing's updates.
void Sequence_SetCollecting(bool on);
// A graphic track's sprite with a sequence of its own: that sequence's messages crossed while the
// head moved from previousHead to head inside the active key, both positions taken into the sprite
// sequence's own time (offset into the key x the rate between the two sequences, folded by its
// loop mode), sent with the sequence instance's index as element id.
struct TrackEvalNode;
class CSequenceBaseTrack;
void Sequence_GraphicTrackSpriteMessages(TrackEvalNode* node, CSequence* sequence, CSequenceInstance* instance,
                                         CSequenceBaseTrack* track, float head, float previousHead, float direction);

// The last two stages of the sequence step.
void Sequence_DeliverMessageEvents();
void Sequence_RunMomentEvents();
// Empties the message and moment lists (the start of a sequence step).
void Sequence_ClearStepEvents();
// The update's delivery of sprite messages, then the sprite moments in the order crossed, then the
// emptying of both lists.
void Sequence_DeliverSpriteMessageEvents();
void Sequence_RunSpriteMomentEvents();
void Sequence_ClearSpriteMessageEvents();
// Forgets every list (start of a run).
void Sequence_ResetEvents();

// Entries waiting in each list (tests).
struct SequenceEventCounts {
    int32_t messages, moments, spriteMessages, spriteMoments;
};
SequenceEventCounts Sequence_PendingEvents();
