#include "runner/multiplayer/RollbackListener.h"

#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/object/Object.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"
#include "runner/platform/Timing.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"

namespace {
bool (*g_runFrame)() = nullptr;

int64_t SessionCurrentFrame() { return Rollback_GetState().currentFrame; }
int64_t SessionConfirmedFrame() { return Rollback_GetState().confirmedFrame; }

// A fixed scratch buffer holding a copy of a state.
struct SavedStateReader {
    IBuffer buffer;
    SavedStateReader(const uint8_t* state, int32_t length) : buffer(length, eBuffer_Fixed, 1)
    {
        if (length > 0) std::memcpy(buffer.Data(), state, size_t(length));
        buffer.SetUsedSize(length);
    }
    template <class T> bool Get(T* out) { return buffer.ReadBytes(out, sizeof *out, 1) == int32_t(sizeof *out); }
};
}  // namespace

RollbackSessionState& Rollback_GetState()
{
    static RollbackSessionState state;
    return state;
}

void Rollback_InstallFrameHooks(bool on)
{
    g_RoomServices.currentFrame = on ? SessionCurrentFrame : nullptr;
    g_RoomServices.confirmedFrame = on ? SessionConfirmedFrame : nullptr;
}

Rollback::VXSessionListener* Rollback_GetSessionListener()
{
    static Rollback::VXSessionListener listener;
    return &listener;
}

void Rollback_SetRunFrame(bool (*runFrame)()) { g_runFrame = runFrame; }

namespace Rollback {

bool VXSessionListener::SaveState(uint8_t** state, int32_t* stateSize, int32_t** ids, int32_t* idsSize)
{
    IBuffer buffer(128, eBuffer_Grow, 1);
    const uint64_t frame = uint64_t(Rollback_GetState().currentFrame);
    const int32_t room = Run_GetCurrentRoomIndex();
    buffer.WriteRaw(eBuffer_U8, &frame, 8);
    buffer.WriteRaw(eBuffer_U8, &room, 4);
    int32_t instances = 0;
    if (!RollbackState_SaveInstances(&buffer, ids, idsSize, &instances)) return false;
    const InputBlock& input = RollbackInput_GetPreviousBlock();
    if (input.GetSize() > 0) buffer.WriteRaw(eBuffer_U8, input.GetData(), input.GetSize());
    RandomState random;
    Random_GetState(&random);
    buffer.WriteRaw(eBuffer_U8, &random, sizeof random);
    *stateSize = buffer.Tell();
    *state = static_cast<uint8_t*>(KZ_ALLOC(uint64_t(*stateSize)));
    std::memcpy(*state, buffer.Data(), size_t(*stateSize));
    return true;
}

bool VXSessionListener::LoadState(const uint8_t* state, int32_t stateSize, const int32_t* ids, int32_t idsSize)
{
    SavedStateReader r(state, stateSize);
    uint64_t frame = 0;
    int32_t room = 0;
    if (!r.Get(&frame) || !r.Get(&room)) return false;
    Rollback_GetState().currentFrame = int64_t(frame);
    if (!RollbackState_LoadInstances(&r.buffer, ids, idsSize)) return false;
    InputBlock& input = RollbackInput_GetPreviousBlock();
    RandomState random;
    if (r.buffer.ReadBytes(input.GetData(), 1, input.GetSize()) != input.GetSize() || !r.Get(&random)) return false;
    Random_SetState(&random);
    return true;
}

namespace {
bool Transform(const uint8_t* bytes, int32_t length, bool compress, uint8_t** out, int32_t* outLength)
{
    IBuffer buffer(length < 0 ? 0 : length, eBuffer_Fixed, 1);
    if (length > 0) std::memcpy(buffer.Data(), bytes, size_t(length));
    buffer.SetUsedSize(length);
    int32_t n = 0;
    uint8_t* block = compress ? buffer.Compress(0, buffer.UsedSize(), &n) : buffer.Decompress(&n);
    if (!block || n == 0) {
        if (block) MemoryManager_Free(block, false);
        return false;
    }
    *out = static_cast<uint8_t*>(KZ_ALLOC(uint64_t(n)));
    std::memcpy(*out, block, size_t(n));
    *outLength = n;
    MemoryManager_Free(block, false);
    return true;
}
}  // namespace

bool VXSessionListener::CompressState(const uint8_t* bytes, int32_t length, uint8_t** out, int32_t* outLength)
{
    return Transform(bytes, length, true, out, outLength);
}

bool VXSessionListener::DecompressState(const uint8_t* bytes, int32_t length, uint8_t** out, int32_t* outLength)
{
    return Transform(bytes, length, false, out, outLength);
}

bool VXSessionListener::LogState(const char*, const uint8_t* state, int32_t length)
{
    KZ_DEBUG_PRINTF("--------------------------\n");
    Rollback_PrintStateSummary(state, length);
    KZ_DEBUG_PRINTF("\n");
    for (int32_t i = 0; i < length; ++i) {
        KZ_DEBUG_PRINTF("%02x ", state[i]);
        if ((i + 1) % 32 == 0) KZ_DEBUG_PRINTF("\n");
    }
    KZ_DEBUG_PRINTF("\n--------------------------\n");
    return false;
}

bool VXSessionListener::CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) { return true; }

void* VXSessionListener::AllocBuffer(int32_t size) { return KZ_ALLOC(uint64_t(size < 0 ? 0 : size)); }

void VXSessionListener::FreeBuffer(void* block)
{
    if (block) KZ_FREE(block);
}

bool VXSessionListener::AdvanceFrame() { return g_runFrame ? g_runFrame() : false; }

bool VXSessionListener::OnEvent(const RollbackEvent& event)
{
    RollbackSessionState& s = Rollback_GetState();
    switch (event.code) {
    case kEventRunning:
        KZ_DEBUG_PRINTF("Game is running! You are player %u.\n", unsigned(s.localPlayerId));
        if (!s.lateJoin) {
            s.players.emplace(s.localPlayerId, -1);
            if (s.sessionType == kRollbackSessionSyncTest)
                for (int32_t p = 0; p < s.playerCount; ++p) s.players.emplace(p, -1);
        }
        RollbackInput_SetPlayerCount(s.playerCount);
        s.running = true;
        if (s.lateJoin) break;
        // Every machine starts the simulated game from the same random sequence and animation frame.
        Random_SetSeed(uint32_t(s.randomSeed));
        if (g_RunRoom)
            for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
                if ((i->instFlags & kInstManaged) && !(i->instFlags & (kInstDestroyed | kInstDestroyPending)))
                    i->image_index = 0;
        break;
    case kEventSynchronizingWithPlayer:
        if (event.Int(1) == 1 && event.Int(2) != 0)
            KZ_DEBUG_PRINTF("Synchronizing with player %d, progress: %d%%\n", event.Int(0), 100 / event.Int(2));
        break;
    case kEventTimeSync: {
        const double fps = g_FrameTimer.GetFPS();
        if (fps > 0) s.timeSyncDeadline = Timing_GetMicroseconds() + int64_t(double(event.Int(0)) * 1000000.0 / fps);
        break;
    }
    case kEventDisconnectedFromPlayer: {
        KZ_DEBUG_PRINTF("Disconnected from player %u.\n", unsigned(event.Int(0)));
        s.players.erase(event.Int(0));
        break;
    }
    case kEventChatMessage: {
        char text[kRollbackChatChars];
        std::memcpy(text, event.payload + 8, sizeof text);
        text[sizeof text - 1] = 0;
        if (event.Int(1) == -1)
            KZ_DEBUG_PRINTF("Received chat message from player %d to everyone: \"%s\".\n", event.Int(0), text);
        else
            KZ_DEBUG_PRINTF("Received chat message from player %d to %d: \"%s\".\n", event.Int(0), event.Int(1), text);
        break;
    }
    case kEventPlayerPrefs: {
        KZ_DEBUG_PRINTF("Preferences set for player %d.\n", event.Int(0));
        const int32_t size = event.Int(1);
        if (size < 0 || size > kRollbackPrefsBytes) break;
        RollbackPlayerPrefs& record = s.prefs[event.Int(0)];
        record = RollbackPlayerPrefs();
        record.size = uint32_t(size);
        record.valid = 1;
        std::memcpy(record.data, event.payload + 8, size_t(size));
        break;
    }
    case kEventGameFull:
    case kEventClientVersionUnsupported:
    case kEventLatencyTooHigh:
    case kEventGameEnded:
        s.ended = true;
        s.running = false;
        break;
    default:
        break;
    }
    return true;
}

bool VXSessionListener::AvatarSpritesReady() { return Rollback_GetState().running; }

}  // namespace Rollback

void Rollback_PrintStateSummary(const uint8_t* state, int32_t length)
{
    SavedStateReader r(state, length);
    uint64_t frame = 0;
    int32_t room = 0;
    r.Get(&frame);
    r.Get(&room);
    KZ_DEBUG_PRINTF("** state summary **\n");
    KZ_DEBUG_PRINTF("current frame: %d, current room: %d\n", int32_t(frame), room);
    KZ_DEBUG_PRINTF("size: %d bytes\n\n", length);
    std::vector<CInstance*> list;
    if (RollbackState_ReadInstanceList(&r.buffer, &list)) {
        KZ_DEBUG_PRINTF("number of instances: %d\n", int32_t(list.size()));
        for (CInstance* i : list) {
            const char* name = Object_GetName(i->object_index);
            KZ_DEBUG_PRINTF("- %s, x: %4f, y: %4f\n", name ? name : "", double(i->x), double(i->y));
        }
        KZ_DEBUG_PRINTF("\n");
        const int32_t inputSize = RollbackInput_GetPreviousBlock().GetSize();
        std::vector<uint8_t> input(size_t(inputSize > 0 ? inputSize : 0));
        r.buffer.ReadBytes(input.data(), 1, inputSize);
        KZ_DEBUG_PRINTF("\ninput data:\n");
        for (uint8_t b : input) KZ_DEBUG_PRINTF("%02x ", b);
        KZ_DEBUG_PRINTF("\n");
        RandomState random{};
        r.Get(&random);
        KZ_DEBUG_PRINTF("random state:\nseed: %d\nindex: %d\nstate: ", int32_t(random.seed), int32_t(random.index));
        for (uint32_t w : random.state) KZ_DEBUG_PRINTF("%04x ", w);
        KZ_DEBUG_PRINTF("\n");
    }
    for (CInstance* i : list) delete i;
}
