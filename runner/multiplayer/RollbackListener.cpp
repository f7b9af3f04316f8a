/*
 * Connects a rollback session to the running game: it saves and restores the simulated state, runs
 * frames on request and turns session events into state changes and script events. SaveState
 * writes a flat record that LoadState and the summary printer must read back in the same order,
 * field by field. The callbacks share one RollbackSessionState, whose frame number, player table
 * and running flag steer the rest. Game info or the running event sets the player count, which
 * sizes the input blocks, and this has to happen before a state is loaded because the record does
 * not store their size.
 */
#include "runner/multiplayer/RollbackListener.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/gc/ScriptObject.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/multiplayer/RollbackStateDiff.h"
#include "runner/object/Object.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"
#include "runner/platform/Timing.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/value/Error.h"

namespace {
// Null until Rollback_SetRunFrame installs it; until then AdvanceFrame reports false.
bool (*g_runFrame)() = nullptr;

int64_t SessionCurrentFrame() { return Rollback_GetState().currentFrame; }
int64_t SessionConfirmedFrame() { return Rollback_GetState().confirmedFrame; }

// A fixed scratch buffer holding a copy of a state.
struct SavedStateReader {
    IBuffer buffer;
    // Copies the bytes so that reading moves a cursor of its own and leaves the caller's state
    // untouched. The used size marks where the reads must end.
    SavedStateReader(const uint8_t* state, int32_t length) : buffer(length, eBuffer_Fixed, 1)
    {
        if (length > 0) std::memcpy(buffer.Data(), state, size_t(length));
        buffer.SetUsedSize(length);
    }
    // Reads the raw bytes of T at the cursor and is false when fewer remain, so a truncated state
    // is noticed at the field where it ends.
    template <class T> bool Get(T* out) { return buffer.ReadBytes(out, sizeof *out, 1) == int32_t(sizeof *out); }
};
}  // namespace

RollbackSessionState& Rollback_GetState()
{
    static RollbackSessionState state;
    return state;
}

// Lets room code ask for the session's frame numbers through function pointers; null pointers mean
// that no session supplies them.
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

// The record is the frame (8 bytes), the room (4), the instances, the previous all-player input
// block and the random state. Nothing marks the borders between the parts, so a change here needs
// the same change in LoadState and Rollback_PrintStateSummary. On failure the state outputs are
// not written.
bool VXSessionListener::SaveState(uint8_t** state, int32_t* stateSize, int32_t** ids, int32_t* idsSize)
{
    IBuffer buffer(128, eBuffer_Grow, 1);
    const uint64_t frame = uint64_t(Rollback_GetState().currentFrame);
    const int32_t room = Run_GetCurrentRoomIndex();
    buffer.WriteRaw(eBuffer_U8, &frame, 8);
    buffer.WriteRaw(eBuffer_U8, &room, 4);
    int32_t instances = 0;
    if (!RollbackState_SaveInstances(&buffer, ids, idsSize, &instances)) return false;
    // The previous block is saved because pressed and released are found by comparing with it:
    // after a rewind, the first frame run again must see the same earlier input. Its length is not
    // written; two players of 2 bytes each simply add 4 bytes.
    const InputBlock& input = RollbackInput_GetPreviousBlock();
    if (input.GetSize() > 0) buffer.WriteRaw(eBuffer_U8, input.GetData(), input.GetSize());
    RandomState random;
    Random_GetState(&random);
    buffer.WriteRaw(eBuffer_U8, &random, sizeof random);
    *stateSize = buffer.Tell();
    *state = static_cast<uint8_t*>(KZ_ALLOC(uint64_t(*stateSize)));
    // The growing buffer ends with this function, so the caller gets a copy of the exact size,
    // from the allocator that FreeBuffer releases to.
    std::memcpy(*state, buffer.Data(), size_t(*stateSize));
    return true;
}

bool VXSessionListener::LoadState(const uint8_t* state, int32_t stateSize, const int32_t* ids, int32_t idsSize)
{
    SavedStateReader r(state, stateSize);
    uint64_t frame = 0;
    int32_t room = 0;
    // The frame number is taken over only once both header fields have been read.
    if (!r.Get(&frame) || !r.Get(&room)) return false;
    Rollback_GetState().currentFrame = int64_t(frame);
    // A full load (no id list) rebuilds the room's managed instances from the state, in its room.
    if (!ids) {
        // The room change comes before deleting and loading, so that both act on the room the
        // state was saved in.
        if (room != Run_GetCurrentRoomIndex()) {
            if (!Room_Exists(room)) {
                VM_Error("Rollback state names room %d, which does not exist.", room);
                return false;
            }
            Room_GotoImmediately(room);
        }
        // Clears the managed instances first, as those from the state would otherwise stand beside
        // them.
        if (g_RunRoom) CRoom::DeleteManagedInstances(g_RunRoom);
    }
    if (!RollbackState_LoadInstances(&r.buffer, ids, idsSize)) return false;
    InputBlock& input = RollbackInput_GetPreviousBlock();
    RandomState random;
    // The expected length comes from the block as it is sized now, so the definition and player
    // count must match those at the time of saving.
    if (r.buffer.ReadBytes(input.GetData(), 1, input.GetSize()) != input.GetSize() || !r.Get(&random)) return false;
    // Restored last, so random numbers drawn while instances are loaded cannot shift the sequence.
    Random_SetState(&random);
    return true;
}

namespace {
// Shared body of CompressState and DecompressState. The outputs are written only on success, and
// the caller then owns the block in *out.
bool Transform(const uint8_t* bytes, int32_t length, bool compress, uint8_t** out, int32_t* outLength)
{
    IBuffer buffer(length < 0 ? 0 : length, eBuffer_Fixed, 1);
    if (length > 0) std::memcpy(buffer.Data(), bytes, size_t(length));
    buffer.SetUsedSize(length);
    int32_t n = 0;
    uint8_t* block = compress ? buffer.Compress(0, buffer.UsedSize(), &n) : buffer.Decompress(&n);
    // An empty result counts as failure, but a block that came with it must still be freed.
    if (!block || n == 0) {
        if (block) MemoryManager_Free(block, false);
        return false;
    }
    *out = static_cast<uint8_t*>(KZ_ALLOC(uint64_t(n)));
    // The buffer's result belongs to MemoryManager, while session blocks are freed with KZ_FREE,
    // hence the copy into a KZ_ALLOC block.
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

// Dumps the summary and then every byte in hex. The label argument is ignored and the result is
// always false.
bool VXSessionListener::LogState(const char*, const uint8_t* state, int32_t length)
{
    KZ_DEBUG_PRINTF("--------------------------\n");
    Rollback_PrintStateSummary(state, length);
    KZ_DEBUG_PRINTF("\n");
    for (int32_t i = 0; i < length; ++i) {
        KZ_DEBUG_PRINTF("%02x ", state[i]);
        // Breaks the line after bytes 32, 64 and so on, counting from 1.
        if ((i + 1) % 32 == 0) KZ_DEBUG_PRINTF("\n");
    }
    KZ_DEBUG_PRINTF("\n--------------------------\n");
    return false;
}

// The outcome is not passed back: the result is true whether or not the states differ.
bool VXSessionListener::CompareStates(const uint8_t* a, int32_t aLength, const uint8_t* b, int32_t bLength)
{
    RollbackStateDiff().Compare(a, aLength, b, bLength);
    return true;
}

// A negative size is treated as 0 before the cast, which would otherwise turn it into a huge
// unsigned number.
void* VXSessionListener::AllocBuffer(int32_t size) { return KZ_ALLOC(uint64_t(size < 0 ? 0 : size)); }

void VXSessionListener::FreeBuffer(void* block)
{
    if (block) KZ_FREE(block);
}

bool VXSessionListener::AdvanceFrame() { return g_runFrame ? g_runFrame() : false; }

namespace {
// The error text of an event: at most the payload's bytes from offset, always terminated.
std::string PayloadText(const RollbackEvent& event, size_t offset)
{
    const char* text = reinterpret_cast<const char*>(event.payload + offset);
    // The offset must not exceed the payload size, or this unsigned subtraction wraps. A text that
    // fills the payload without a terminator stops at its last byte.
    const size_t room = sizeof event.payload - offset;
    return std::string(text, strnlen(text, room));
}

// Only sets flags; the session object and the player table stay as they are.
void SessionEnded(RollbackSessionState& s)
{
    s.ended = true;
    s.running = false;
}

void OnRunning(RollbackSessionState& s)
{
    KZ_DEBUG_PRINTF("Game is running! You are player %u.\n", unsigned(s.localPlayerId));
    if (!s.lateJoin) {
        // The value -1 means that the player has no object yet. emplace leaves an existing entry
        // alone, so an object already created is not forgotten.
        s.players.emplace(s.localPlayerId, -1);
        if (s.sessionType == kRollbackSessionSyncTest)
            for (int32_t p = 0; p < s.playerCount; ++p) s.players.emplace(p, -1);
    }
    // For these local session types the count is taken from the session state; OnGameInfo sets it
    // from the server's message.
    if (s.sessionType == kRollbackSessionSinglePlayer || s.sessionType == kRollbackSessionSyncTest)
        RollbackInput_SetPlayerCount(s.playerCount);
    s.running = true;
    // A late joiner enters a game already under way, so it must not go back to the starting seed
    // and animation frames.
    if (s.lateJoin) return;
    // Every machine starts the simulated game from the same random sequence and animation frame.
    Random_SetSeed(uint32_t(s.randomSeed));
    if (g_RunRoom)
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if ((i->instFlags & kInstManaged) && !(i->instFlags & (kInstDestroyed | kInstDestroyPending)))
                i->image_index = 0;
}

void OnGameInfo(RollbackSessionState& s, const RollbackEvent& event, KZObjectBase* param)
{
    const int32_t player = event.Int(0), total = event.Int(1), frame = event.Int(2);
    KZ_DEBUG_PRINTF("Server says you are player %d of total %d players.\n", player, total);
    Random_SetSeed(uint32_t(s.randomSeed));
    param->AddInt("player_id", player, 0);
    param->AddInt("num_players", total, 0);
    s.currentFrame = 0;
    // A negative frame means a fresh start at 0. With 240 the player joins late and currentFrame
    // becomes 240, which also makes OnRunning skip its resets.
    if (frame >= 0) {
        s.lateJoin = true;
        s.currentFrame = frame;
    }
    s.localPlayerId = player;
    s.playerCount = total;
    s.connected = true;
    // These settings may have been chosen before there was a session to take them, so they are
    // handed over now.
    if (s.session) {
        s.session->SetFrameDelay(s.inputFrameDelay);
        s.session->SetExtraLatency(s.extraNetworkLatency);
        if (s.usePlayerPrefs && s.defaultPrefs.valid)
            s.session->SetLocalPlayerPrefs(s.defaultPrefs.data, int32_t(s.defaultPrefs.size));
    }
    // Sizes the input blocks for all players, which the synced block needs before a frame's input
    // is written to it.
    RollbackInput_SetPlayerCount(total);
}

// A disconnected player's object goes (deferred in a sync test, as any managed destroy) and so
// does its entry.
void OnDisconnected(RollbackSessionState& s, int32_t player)
{
    auto entry = s.players.find(player);
    if (entry == s.players.end()) return;
    // Skipped for -1, when no object was made for the player. The entry is erased either way.
    if (entry->second != -1) Instance_DestroyMatching(nullptr, nullptr, entry->second, true, false);
    s.players.erase(entry);
}

void OnPlayerPrefs(RollbackSessionState& s, const RollbackEvent& event, KZObjectBase* param)
{
    const int32_t player = event.Int(0), size = event.Int(1);
    KZ_DEBUG_PRINTF("Preferences set for player %d.\n", player);
    param->AddInt("player_id", player, 0);
    // A size beyond the record's room is a malformed event: nothing is stored.
    if (size < 0 || size > kRollbackPrefsBytes) return;
    // The record is cleared before it is filled, so a shorter set of preferences leaves no bytes
    // of a longer earlier one behind.
    RollbackPlayerPrefs& record = s.prefs[player];
    record = RollbackPlayerPrefs();
    record.size = uint32_t(size);
    record.valid = 1;
    // The data starts at byte 8, behind the player and size integers.
    std::memcpy(record.data, event.payload + 8, size_t(size));
    RValue value{};
    value.kind = VALUE_UNDEFINED;
    RollbackPlayerPrefs_Decode(record, &value);
    param->AddValue("preferences", &value, 0);
    RValue_Free(&value);
}

void OnChat(RollbackSessionState& s, const RollbackEvent& event, KZObjectBase* param)
{
    const int32_t from = event.Int(0), to = event.Int(1);
    const std::string text = PayloadText(event, 8);
    // The text takes at most the payload less 8 bytes. The longest wording around it, with two ids
    // of 11 characters and the terminator, needs 66, so the 96 extra bytes suffice.
    char line[sizeof event.payload + 96];
    if (to == -1)
        std::snprintf(line, sizeof line, "Received chat message from player %d to everyone: \"%s\".", from, text.c_str());
    else
        std::snprintf(line, sizeof line, "Received chat message from player %d to %d: \"%s\".", from, to, text.c_str());
    KZ_DEBUG_PRINTF("%s\n", line);
    // Passed as an argument to "%s", so percent signs typed by a player are not taken as format
    // codes.
    if (s.displayEvents) Rollback_ShowNotice("%s", line);
    param->AddString("message", text.c_str(), 0);
    param->AddInt("from", from, 0);
    param->AddInt("to", to, 0);
}

void OnPlayerJoined(int32_t player)
{
    KZ_DEBUG_PRINTF("Player %d joined the game.\n", player);
    // Without a player layer the join is only logged and no object is made, though the script
    // event still follows.
    if (CLayer* layer = Rollback_GetPlayerLayer()) Rollback_CreatePlayerObject(layer->id, player);
}
}  // namespace

// Every event but Running and TimeSync also reaches the scripts: the rollback event (other, 78) on
// every active instance, with the event's code and a struct of its values.
bool VXSessionListener::OnEvent(const RollbackEvent& event)
{
    RollbackSessionState& s = Rollback_GetState();
    KZObjectBase* param = Rollback_NewStruct();
    // Kept alive while the members are added (each may allocate).
    GC_AddPermanentRoot(param);
    // Cases that scripts should not hear about clear this; the others fall through to the dispatch
    // at the end.
    bool raise = true;
    switch (event.code) {
    case kEventConnectedToPlayer:
        KZ_DEBUG_PRINTF("Connected to player %d.\n", event.Int(0));
        param->AddInt("player_id", event.Int(0), 0);
        // Assigns rather than emplaces: a player who connects again starts without an object.
        s.players[event.Int(0)] = -1;
        break;
    case kEventSynchronizingWithPlayer:
        // Only the first step is logged: with a total of 5 it prints 20%. The check for 0 guards
        // the division.
        if (event.Int(1) == 1 && event.Int(2) != 0)
            KZ_DEBUG_PRINTF("Synchronizing with player %d, progress: %d%%\n", event.Int(0), 100 / event.Int(2));
        param->AddInt("player_id", event.Int(0), 0);
        param->AddInt("count", event.Int(1), 0);
        param->AddInt("total", event.Int(2), 0);
        break;
    case kEventSynchronizedWithPlayer:
        KZ_DEBUG_PRINTF("Synchronized with player %d.\n", event.Int(0));
        param->AddInt("player_id", event.Int(0), 0);
        break;
    case kEventRunning:
        OnRunning(s);
        raise = false;
        break;
    case kEventDisconnectedFromPlayer:
        KZ_DEBUG_PRINTF("Disconnected from player %u.\n", unsigned(event.Int(0)));
        param->AddInt("player_id", event.Int(0), 0);
        OnDisconnected(s, event.Int(0));
        break;
    case kEventTimeSync: {
        const double fps = g_FrameTimer.GetFPS();
        // Turns a number of frames into a point in time: 3 frames at 60 per second put the
        // deadline 50000 microseconds from now. With no frame rate measured yet the earlier
        // deadline stays.
        if (fps > 0) s.timeSyncDeadline = Timing_GetMicroseconds() + int64_t(double(event.Int(0)) * 1000000.0 / fps);
        raise = false;
        break;
    }
    case kEventConnectionInterrupted:
        KZ_DEBUG_PRINTF("Connection to player %u interrupted, timeout: %d\n", unsigned(event.Int(0)), event.Int(1));
        param->AddInt("player_id", event.Int(0), 0);
        param->AddInt("timeout", event.Int(1), 0);
        break;
    case kEventConnectionResumed:
        KZ_DEBUG_PRINTF("Connection to player %u resumed.\n", unsigned(event.Int(0)));
        param->AddInt("player_id", event.Int(0), 0);
        break;
    case kEventGameFull:
        KZ_DEBUG_PRINTF("Game is full!\n");
        SessionEnded(s);
        break;
    case kEventGameInfo:
        OnGameInfo(s, event, param);
        break;
    case kEventClientVersionUnsupported:
        KZ_DEBUG_PRINTF("Client version unsupported\n");
        SessionEnded(s);
        break;
    case kEventProtocolVersionUnsupported: {
        // The text starts at byte 1 here, but at byte 0 for a game that has ended.
        const std::string text = PayloadText(event, 1);
        KZ_DEBUG_PRINTF("Unsupported protocol version. Error: %s\n", text.c_str());
        Rollback_ShowNotice("%s", text.c_str());
        SessionEnded(s);
        break;
    }
    case kEventGameEnded: {
        const std::string text = PayloadText(event, 0);
        KZ_DEBUG_PRINTF("The game has ended. Error: %s\n", text.c_str());
        Rollback_ShowNotice("%s", text.c_str());
        // Of the events that end the session, this is the only one that also switches rollback
        // off.
        Rollback_SetActive(false);
        SessionEnded(s);
        break;
    }
    case kEventChatMessage:
        OnChat(s, event, param);
        break;
    case kEventPlayerPrefs:
        OnPlayerPrefs(s, event, param);
        break;
    case kEventLatencyTooHigh:
        KZ_DEBUG_PRINTF("Latency too high, not allowed to join game.\n");
        SessionEnded(s);
        break;
    case kEventPlayerJoined:
        OnPlayerJoined(event.Int(0));
        break;
    default:
        // Unknown codes are ignored, yet the function still returns true.
        raise = false;
        break;
    }
    // All members are in place by now. Nothing that may collect garbage should be put between this
    // and Rollback_SetEventParam, since the struct has no root in between.
    GC_RemovePermanentRoot(param);
    if (raise) {
        // The code and the struct must be set before the dispatch, because the event handlers read
        // them while it runs.
        s.eventId = event.code;
        Rollback_SetEventParam(param);
        Event_PerformAll(7, 78);
    }
    return true;
}

// Whether every player's avatar sprite has arrived (a 1 x 1 sprite is the placeholder).
bool VXSessionListener::AvatarSpritesReady()
{
    RollbackSessionState& s = Rollback_GetState();
    // Once the game runs, the sprites are no longer checked. Before that, a player without an info
    // entry counts as not ready, and an empty player table as ready.
    if (s.running) return true;
    for (const auto& entry : s.players) {
        auto info = s.playerInfo.find(entry.first);
        if (info == s.playerInfo.end()) return false;
        const CSprite* sprite = Sprite_GetByIndex(info->second.avatarSprite);
        if (!sprite || (sprite->width == 1 && sprite->height == 1)) return false;
    }
    return true;
}

}  // namespace Rollback

// Reads from a copy in the order SaveState wrote, without changing the running game's frame, room
// or random state.
void Rollback_PrintStateSummary(const uint8_t* state, int32_t length)
{
    SavedStateReader r(state, length);
    uint64_t frame = 0;
    int32_t room = 0;
    // The results are not checked: a state too short for its header prints zeros.
    r.Get(&frame);
    r.Get(&room);
    KZ_DEBUG_PRINTF("** state summary **\n");
    KZ_DEBUG_PRINTF("current frame: %d, current room: %d\n", int32_t(frame), room);
    KZ_DEBUG_PRINTF("size: %d bytes\n\n", length);
    std::vector<CInstance*> list;
    // The instances read here exist only for this listing and belong to this function.
    if (RollbackState_ReadInstanceList(&r.buffer, &list)) {
        KZ_DEBUG_PRINTF("number of instances: %d\n", int32_t(list.size()));
        for (CInstance* i : list) {
            const char* name = Object_GetName(i->object_index);
            KZ_DEBUG_PRINTF("- %s, x: %4f, y: %4f\n", name ? name : "", double(i->x), double(i->y));
        }
        KZ_DEBUG_PRINTF("\n");
        // The input length is that of the present session's block, so a state from a session with
        // another player count or definition would be split at the wrong place.
        const int32_t inputSize = RollbackInput_GetPreviousBlock().GetSize();
        std::vector<uint8_t> input(size_t(inputSize > 0 ? inputSize : 0));
        r.buffer.ReadBytes(input.data(), 1, inputSize);
        KZ_DEBUG_PRINTF("\ninput data:\n");
        for (uint8_t b : input) KZ_DEBUG_PRINTF("%02x ", b);
        KZ_DEBUG_PRINTF("\n");
        // Zeroed so that a state ending early prints zeros instead of leftover memory.
        RandomState random{};
        r.Get(&random);
        KZ_DEBUG_PRINTF("random state:\nseed: %d\nindex: %d\nstate: ", int32_t(random.seed), int32_t(random.index));
        for (uint32_t w : random.state) KZ_DEBUG_PRINTF("%04x ", w);
        KZ_DEBUG_PRINTF("\n");
    }
    // Outside the condition, so instances already read are freed even when the list turns out to
    // be incomplete.
    for (CInstance* i : list) delete i;
}
