// Engine-side bodies of instance_destroy, instance_change and instance_number.
// Main thread only.
#pragma once
#include <cstdint>

class CInstance;

// Runs the destroy and clean-up events once and marks the instance destroyed; the room flushes it
// at the end of the pass.
void Command_DestroyInstance(CInstance* instance);
// Changes the instance's object; with events, destroy and clean-up run before (unless the destroy
// event already ran) and pre-create and create after. A missing object is reported.
void Command_ChangeInstance(CInstance* instance, int32_t object, bool performEvents);
// -3: live active instances; an id: 1 or 0; an object: its live inherited instances without a
// pending change, plus live pending changes and activations that belong to it.
int32_t Command_InstanceNumber(int32_t target);
