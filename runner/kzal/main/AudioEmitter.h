// Emitters: positioned sources of sound that voices can play on, and their bus membership.
//
// The emitter table is a vector of records; an emitter's index is its slot. Freed emitters stay in
// the table (inactive) and are reused by the next create. Each emitter keeps the voices playing on
// it (a slot list: a start reuses the first empty slot or one holding a voice that is no longer
// active) and the bus it is routed to.
//
// Bus membership: an emitter is in the emitter list of exactly one bus, the one its `bus` field
// names (the main bus when made, reset or freed; null only while the layer has no bus manager).
// Moving takes the bus manager's lock (the mixer reads the lists under it) and points the sources
// of the emitter's voices at the new bus.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct AudioVoice;
class AudioMixBus;
class AudioBusManager;

struct AudioEmitter {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    uint8_t active = 0;
    float falloffRef = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioMixBus* bus = nullptr;
    std::vector<AudioVoice*> voices;  // null entries are free slots

    // The defaults above (listener mask: the layer's global mask), no voices, the main bus.
    void Reset();
    // Slot index of the voice in the list.
    int32_t AddVoice(AudioVoice* voice);
    // Clears the slot that holds the voice and the voice's emitter field.
    void RemoveVoice(AudioVoice* voice);
    // Stores the bus and points the source of every voice in the list at it.
    void SetBus(AudioMixBus* bus);
};

std::vector<AudioEmitter*>& AudioEmitter_Table();
// The active emitter at an index, or null (-1, out of range, inactive).
AudioEmitter* Audio_FindEmitter(int32_t index);
// Resets and activates the first inactive slot, else appends a new emitter; answers its index.
int32_t AudioEmitter_Create();
// Deletes every emitter record (layer shutdown).
void AudioEmitter_FreeAll();

// Routes the emitter to `bus` (nothing when it is already there): under the manager's lock, off
// the old bus's list and onto the new one's, then AudioEmitter::SetBus.
void AudioEmitter_MoveToBus(AudioBusManager* manager, AudioEmitter* emitter, AudioMixBus* bus);
void AudioEmitter_MoveToMain(AudioBusManager* manager, AudioEmitter* emitter);
