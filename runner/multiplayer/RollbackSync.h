// Rollback core: the listener interface a backend talks to the game through, the ring of the last
// 22 saved states with their checksums, the core's log (switched on by environment variables) and
// its assertion report. Main thread only.
#pragma once
#include <cstdint>

#include "runner/run/Console.h"

struct RollbackEvent;

// What a backend asks of the game. Blocks handed out by SaveState are the caller's and go back
// through FreeBuffer.
class SessionListener {
public:
    virtual bool SaveState(uint8_t** state, int32_t* stateSize, int32_t** ids, int32_t* idsSize) = 0;
    virtual bool CompressState(const uint8_t* bytes, int32_t length, uint8_t** out, int32_t* outLength) = 0;
    virtual bool LoadState(const uint8_t* state, int32_t stateSize, const int32_t* ids, int32_t idsSize) = 0;
    virtual bool DecompressState(const uint8_t* bytes, int32_t length, uint8_t** out, int32_t* outLength) = 0;
    virtual bool LogState(const char* fileName, const uint8_t* state, int32_t length) = 0;
    virtual bool CompareStates(const uint8_t* a, int32_t aLength, const uint8_t* b, int32_t bLength) = 0;
    virtual void* AllocBuffer(int32_t size) = 0;
    virtual void FreeBuffer(void* block) = 0;
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(const RollbackEvent& event) = 0;
    virtual bool AvatarSpritesReady() = 0;
    virtual ~SessionListener() {}
};

// Fletcher's 32-bit checksum over little-endian signed 16-bit words (an odd last byte added
// unsigned); 0xFFFFFFFF for no bytes.
uint32_t Fletcher32Checksum(const uint8_t* data, int32_t length);

// True when the environment variable reads as a non-zero decimal integer or as "true" (any case).
bool Rollback_EnvFlag(const char* name);
// The core's log: nothing unless "ggpo_log" is on; then each line, prefixed by the seconds and
// milliseconds since the first line, goes to "log-<pid>.log" when "ggpo_log_file" is on, else to the
// standard output. The switches are read once per process.
void Rollback_Log(const char* format, ...) KZ_PRINTF_FUNC(1, 2);
// Shows the assertion text (a dialog, or the error stream when headless).
void Rollback_ShowAssertion(const char* text);
// Reports a broken internal assertion and ends the process with a non-zero exit code.
[[noreturn]] void Rollback_AssertionFailed(const char* expression, const char* file, int line);

#define ROLLBACK_ASSERT(x) \
    do { \
        if (!(x)) Rollback_AssertionFailed(#x, __FILE__, __LINE__); \
    } while (0)

struct SavedFrame {
    uint8_t* state = nullptr;
    int32_t state_size = 0;
    int32_t* ids = nullptr;
    int32_t ids_size = 0;
    int32_t frame = -1;
    uint32_t checksum = 0;
};

// Frame counter and the ring of saved states of the sync test.
class Sync {
public:
    static constexpr int32_t kRingSize = 22;

    virtual ~Sync();
    void Init(SessionListener* listener, int32_t predictionFrames, int32_t playerCount, int32_t inputSize);
    void IncrementFrame();
    void SaveCurrentFrame();
    void LoadFrame(int32_t frame);
    const SavedFrame& GetLastSavedFrame() const;
    // The ring's entry of a frame; null once it has been overwritten (or was never saved).
    const SavedFrame* GetSavedFrame(int32_t frame) const;
    int32_t GetFrameCount() const { return m_frameCount; }

private:
    void Release(SavedFrame& entry);

    SessionListener* m_listener = nullptr;
    SavedFrame m_ring[kRingSize];
    int32_t m_lastSavedFrame = -1;
    int32_t m_frameCount = 0;
};
