// The audio layer's own state beside its tables: whether it is started, the listener, the
// end-of-playback tracker, the stored falloff model, the global listener mask and the layer's
// start time. Internal to runner/kzal.
//
// Main thread only, except the end tracker (its own lock).
#pragma once
#include <cstdint>
#include <vector>

class AudioListener;
class PlaybackEndQueue;

struct KzalLayer {
    bool started = false;                // between KZAL_Init and KZAL_Quit
    AudioListener* listener = nullptr;
    PlaybackEndQueue* endTracker = nullptr;
    int32_t falloffModel = 0;            // 0-8 as KZAL_EngineSetFalloffModel stores it
    uint32_t globalListenerMask = 1;     // the mask new voices and emitters start with
    int64_t startTime = 0;               // ns; set by the first tick
    std::vector<int32_t> finishedScratch;  // ids moved out of the context (capacity kept)
};

KzalLayer& Kzal_Layer();

// Hands the ids of sources that finished (or that the layer stopped itself) from the context to
// the end tracker now, so a slot that is stopped and reused before the next mix never reports the
// new voice as ended.
void Kzal_DrainFinishedSources();

// The source layer's distance model for the stored falloff model (0 none, 1-6 0xD001-0xD006, 7
// 0xD007, 8 0xD008); any other stored value logs "Audio falloff is an unknown model\n" (level 2)
// and gives -1.
int32_t Audio_GetALDistanceModel();
