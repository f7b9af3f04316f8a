// The rollback frame step: while a session exists it replaces the runner's frame, drives the
// backend, raises the rollback start event, makes the player objects, keeps the simulated game's
// random numbers apart from drawing's and forbids changes to managed instances where they would
// break determinism. Main thread only.
#include <string>
#include <vector>

#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/object/Object.h"
#include "runner/platform/Random.h"
#include "runner/platform/Timing.h"
#include "runner/function/Function_Random.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/Run.h"
#include "runner/value/Error.h"

// Rollback_FrameStep is the way in: it swaps in the game's random state and polls the session. It
// then runs a plain guarded update while the game is not yet running, or goes on to
// Rollback_RunFrame, which fetches synchronised input, updates once and advances the session. The
// functions share the state behind Rollback_GetState and the room request in g_NewRoom. An ended
// session is torn down at the start of a later step, not in the middle of a frame.
extern int32_t g_NewRoom;

namespace {
// Runs the draw or the pre-start update with changes to managed instances refused for a reason.
struct Guard {
    explicit Guard(const char* reason)
    {
        RollbackSessionState& s = Rollback_GetState();
        // The depth is a count, so nested guards would keep the refusal up until the outermost one
        // goes. The reason holds the text set last.
        s.guardReason = reason;
        ++s.guardDepth;
    }
    ~Guard() { --Rollback_GetState().guardDepth; }
};

// Swaps the generator between the simulated game's state and the rest of the runner's.
void EnterGame(RandomState* outer)
{
    Random_GetState(outer);
    Random_SetState(&Rollback_GetState().gameRandom);
    Random_SetSeedReadOnly(true);
}
void LeaveGame(const RandomState& outer)
{
    // The game's advanced state is stored before the outer one goes back in. In the other order
    // gameRandom would receive the outer sequence and this frame's progress would be lost.
    Random_SetSeedReadOnly(false);
    Random_GetState(&Rollback_GetState().gameRandom);
    Random_SetState(&outer);
}

// Returns the shared state to having no session and deletes the one it owns. FrameStep calls this
// before EnterGame, so the runner's own generator is in place.
void ResetSession()
{
    KZ_DEBUG_PRINTF("Resetting the game state\n");
    RollbackSessionState& s = Rollback_GetState();
    delete s.session;
    s.session = nullptr;
    s.createPlayersPending = true;
    s.startEventRaised = s.sessionCreated = s.ended = s.connected = s.running = s.lateJoin = false;
    s.playerCount = 0;
    s.players.clear();
    s.playerInfo.clear();
    s.localPlayerId = -1;
    s.randomSeed = 0;
    s.sessionType = kRollbackSessionNone;
    s.currentFrame = 0;
    s.confirmedFrame = -1;
    s.eventId = 0;
    Rollback_SetEventParam(nullptr);
    s.usePlayerPrefs = false;
    s.defaultPrefs = RollbackPlayerPrefs();
    s.prefs.clear();
    Run_SetFrameCallback(nullptr);
    Run_SetDeferredManagedDestroy(false);
    Rollback_InstallFrameHooks(false);
    RollbackInput_Reset();
}

bool RoomChangePending() { return g_NewRoom != kRoomChangeNone; }
}  // namespace

// The parameter struct is set before the event goes out, so handlers can read it. FrameStep raises
// the first start; RunFrame raises it again after a room change.
void Rollback_RaiseStartEvent(bool firstStart, bool lateJoin)
{
    RollbackSessionState& s = Rollback_GetState();
    KZObjectBase* param = Rollback_NewStruct();
    param->AddInt("num_players", s.playerCount, 0);
    param->AddInt("player_id", s.localPlayerId, 0);
    param->AddBool("first_start", firstStart, 0);
    param->AddBool("late_join", lateJoin, 0);
    s.eventId = 0;
    Rollback_SetEventParam(param);
    Event_PerformAll(7, 77);
}

// Two passes are needed: the checker takes the whole list of live managed instances, then only the
// persistent ones are checked. It is given the vector's own storage, so the vector must not grow
// meanwhile.
void Rollback_CheckPersistentReferences()
{
    if (!g_RunRoom) return;
    std::vector<CInstance*> managed;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if ((i->instFlags & kInstManaged) && !(i->instFlags & (kInstDestroyed | kInstDestroyPending))) managed.push_back(i);
    RollbackReferenceChecker checker(managed.data(), int32_t(managed.size()));
    for (CInstance* i : managed)
        if (i->instFlags & kInstPersistent) checker.CheckInstance(i);
}

// Records the new instance in s.players and fills in the player_ variables before running its
// events, so that event code can read them.
void Rollback_CreatePlayerObject(int32_t layer, int32_t player)
{
    RollbackSessionState& s = Rollback_GetState();
    KZ_DEBUG_PRINTF("Creating player object for player %d.\n", player);
    if (s.playerObject == -1) {
        KZ_DEBUG_PRINTF("If player objects are created manually, make sure they are managed or multiplayer may not "
                        "work correctly.\n");
        return;
    }
    if (!Object_Exists(s.playerObject)) {
        KZ_DEBUG_PRINTF("Could not find the provided player object: %d.\n", s.playerObject);
        return;
    }
    CInstance* inst = CRoom::CreateInstanceOnLayer(g_RunRoom, 0, 0, layer, s.playerObject);
    if (!inst) return;
    if (!(inst->instFlags & kInstManaged)) VM_Error("Player objects must be managed when running multiplayer games.");
    s.players[player] = inst->id;
    auto info = s.playerInfo.find(player);
    if (info != s.playerInfo.end()) {
        inst->AddString("player_name", info->second.name.c_str(), 0);
    } else if (s.playerCount == 1 || s.sessionType == kRollbackSessionSyncTest) {
        // Missing user info is accepted only with one player or in a sync test, where player 0 is
        // named "local player 0".
        inst->AddString("player_name", ("local player " + std::to_string(player)).c_str(), 0);
    } else {
        VM_Error("Failed to get user info for player_id %d.", player);
    }
    inst->AddInt("player_id", player, 0);
    inst->AddBool("player_local", player == s.localPlayerId, 0);
    const bool known = info != s.playerInfo.end();
    inst->AddString("player_avatar_url", known ? info->second.avatarUrl.c_str() : "", 0);
    inst->AddInt("player_avatar_sprite", known ? info->second.avatarSprite : -1, 0);
    inst->AddString("player_type", known && info->second.guest ? "Guest" : "User", 0);
    inst->AddString("player_user_id", known ? info->second.userId.c_str() : "", 0);
    RValue prefs{};
    prefs.kind = VALUE_UNDEFINED;
    auto p = s.prefs.find(player);
    if (p != s.prefs.end()) RollbackPlayerPrefs_Decode(p->second, &prefs);
    inst->AddValue("player_prefs", &prefs, 0);
    RValue_Free(&prefs);
    Event_Perform(inst, inst, 14, 0);
    inst->instFlags |= kInstCreated;
    Event_Perform(inst, inst, 0, 0);
}

CLayer* Rollback_GetPlayerLayer()
{
    const RollbackSessionState& s = Rollback_GetState();
    const char* name = s.playerLayer.empty() ? "Instances" : s.playerLayer.c_str();
    CLayer* layer = g_RunRoom ? LayerManager::GetLayerFromName(g_RunRoom, name) : nullptr;
    if (!layer)
        VM_Error("Could not get the layer to create players. You should pass layer name to the rollback_define_player "
                 "function or create Instances layer.");
    return layer;
}

void Rollback_CreatePlayerObjects()
{
    RollbackSessionState& s = Rollback_GetState();
    KZ_DEBUG_PRINTF("Creating %d player objects in room.\n", int32_t(s.players.size()));
    CLayer* layer = Rollback_GetPlayerLayer();
    if (!layer) return;
    // The ids are copied first because creating a player writes to s.players and runs event code,
    // which must not disturb the iteration.
    std::vector<int32_t> ids;
    for (const auto& [player, instance] : s.players) ids.push_back(player);
    for (int32_t player : ids) Rollback_CreatePlayerObject(layer->id, player);
}

// Simulates one frame and returns true only when it reaches AdvanceFrame. SyncInput comes first,
// as it fills the block that Distribute splits among the players.
bool Rollback_RunFrame()
{
    RollbackSessionState& s = Rollback_GetState();
    if (!s.session) return false;
    InputBlock& synced = RollbackInput_GetSyncedBlock();
    int32_t disconnect = 0;
    if (s.session->SyncInput(synced.GetData(), synced.GetSize(), &disconnect) != 0) return false;
    RollbackInput_Distribute();
    Run_UpdateOnce();
    if (s.ended) return false;
    if (RoomChangePending()) {
        // If the session cannot synchronise here, the room request is dropped and the frame ends
        // before the counter rises: a currentFrame of 120 is still 120 at the next attempt.
        if (s.session->SyncOnFrame(true) != 0) {
            KZ_DEBUG_PRINTF("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                            long(s.currentFrame), g_NewRoom);
            g_NewRoom = kRoomChangeNone;
            return false;
        }
        KZ_DEBUG_PRINTF("Success sync_on_frame: %ld, change room to %d.\n", long(s.currentFrame), g_NewRoom);
    }
    ++s.currentFrame;
    s.confirmedFrame = s.session->GetConfirmedFrame();
    if (RoomChangePending()) {
        if (Run_ApplyRoomChange()) return false;
        // After a room change the players are made before the start event, so its handlers find
        // them. On the first start FrameStep raises the event before making the players.
        Rollback_CheckPersistentReferences();
        Rollback_CreatePlayerObjects();
        Rollback_RaiseStartEvent(false, false);
    }
    s.session->AdvanceFrame();
    return true;
}

void Rollback_FrameStep()
{
    RollbackSessionState& s = Rollback_GetState();
    if (s.ended) {
        ResetSession();
        return;
    }
    if (!s.session) return;
    RandomState outer;
    EnterGame(&outer);
    Run_StepGarbageTiming();
    s.session->Poll();
    bool waiting = false;
    // While the deadline lies ahead, input, updates and drawing are skipped, but Poll has already
    // run and garbage is still collected. Zero means no wait.
    if (s.timeSyncDeadline > 0) {
        if (Timing_GetMicroseconds() < s.timeSyncDeadline) waiting = true;
        else s.timeSyncDeadline = 0;
    }
    if (!waiting) {
        Run_StepInput();
        if (!s.running) {
            // Until running is set, the update goes round the session: no input is synchronised
            // and currentFrame stays put.
            Guard guard("Managed object can't be changed before the game has started");
            Run_UpdateOnce();
        } else {
            bool simulate = true;
            if (!s.startEventRaised) {
                s.startEventRaised = true;
                Rollback_RaiseStartEvent(true, s.lateJoin);
                // A room change asked for by the start event ends simulation for this step.
                // createPlayersPending stays set, so the players are dealt with in a later step.
                if (RoomChangePending()) simulate = false;
            }
            if (simulate && s.createPlayersPending) {
                s.createPlayersPending = false;
                Rollback_CheckPersistentReferences();
                if (!s.lateJoin) Rollback_CreatePlayerObjects();
            }
            if (simulate && s.session) {
                // With no local player there is no input to add. Otherwise a refused AddLocalInput
                // skips the frame, yet the step still draws.
                if (s.localPlayerId == -1) {
                    Rollback_RunFrame();
                } else {
                    InputBlock& local = RollbackInput_SampleLocal();
                    if (s.session->AddLocalInput(s.localPlayerId, local.GetData(), local.GetSize()) == 0)
                        Rollback_RunFrame();
                }
            }
        }
        // Drawing takes its random numbers from the runner's own sequence.
        LeaveGame(outer);
        {
            Guard guard("Managed object can't be changed during the draw event");
            Run_Draw();
        }
        // Drawing has advanced the runner's sequence, so outer is saved afresh. Without this, the
        // final LeaveGame would put back the state from before the draw and the next draw would
        // repeat its numbers.
        EnterGame(&outer);
    }
    Run_CollectGarbage();
    LeaveGame(outer);
}
