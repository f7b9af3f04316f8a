// The rollback built-ins and variables, the options a game sets before it creates a session, and
// the creation of a session. A multiplayer session needs a network backend this runner does not
// carry, so it is refused; single player and the local sync test run here.
#include <cstring>
#include <string>

#include "runner/buffer/IBuffer.h"
#include "runner/code/Code_Function.h"
#include "runner/function/FunctionTable.h"
#include "runner/function/Function_File.h"
#include "runner/function/Function_Random.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Hooks.h"

namespace {
// The default host stays until rollback_create_game finds a non-empty api_env launch parameter and
// stores that here.
std::string g_apiHost = kRollbackDefaultApiHost;
std::string g_frontendHost = "online-service.invalid";
// Registered as a permanent garbage collector root while it is set, so it should be changed
// through Rollback_SetEventParam, which keeps the root and the pointer in step.
KZObjectBase* g_eventParam = nullptr;

// Options may change only before a session was created or joined.
bool RefusedAfterCreate(const char* name)
{
    // The flag is set by both rollback_create_game and rollback_join_game, and rollback_leave_game
    // does not clear it, so the options stay locked after a session has been left.
    if (!Rollback_GetState().sessionCreated) return false;
    VM_Error("%s must be called before rollback_create_game and rollback_join_game.", name);
    return true;
}


// The player id argument, else the calling instance's player_id; false (reported) when neither.
bool ResolvePlayer(CInstance* self, int32_t argc, RValue* args, const char* builtin, int32_t* player)
{
    // An explicit argument wins over the instance's own player_id, so a caller that passes one
    // needs no calling instance at all.
    if (argc >= 1) {
        *player = KZGI32(args, 0);
        return true;
    }
    // A missing instance takes the same path as an instance without the variable: both give null
    // here and end in the error below, with *player left unset.
    RValue* v = self ? KZObjectBase_FindVarByName(self, "player_id") : nullptr;
    if (!v) {
        VM_Error("Could not find player_id on this instance, you need to pass it in to %s().", builtin);
        return false;
    }
    *player = Real_TruncToInt32(RValue_AsReal(v));
    return true;
}

void ReturnStruct(RValue& result, KZObjectBase* object)
{
    // The old value is released before the slot is overwritten, which lets a built-in call this
    // twice: first with null as its fallback answer, then with the real struct.
    RValue_Free(&result);
    RValue_InitObject(&result, object);
}

int64_t CurrentFrame() { return Rollback_GetState().currentFrame; }
int64_t ConfirmedFrame()
{
    RollbackSessionState& s = Rollback_GetState();
    return s.session ? s.session->GetConfirmedFrame() : -1;
}
int64_t EventId() { return Rollback_GetState().eventId; }
KZObjectBase* EventParam() { return g_eventParam; }
bool Running() { return Rollback_GetState().running; }
const char* ApiHost()
{
    // Static because the caller receives a bare character pointer into it; a local string would be
    // gone on return. The text holds until the next call assigns the string again.
    static std::string host;
    // The launch parameter is looked up on each call and goes before the stored host, so it
    // already counts before a session has been created.
    host = Rollback_GetLaunchParameter("api_env");
    return host.empty() ? g_apiHost.c_str() : host.c_str();
}

bool ManagedChangesForbidden(const char** reason)
{
    RollbackSessionState& s = Rollback_GetState();
    // The guard is a depth and not a flag, so guarded sections can nest, and changes are allowed
    // again when the depth is back at 0. The reason is written only when the change is forbidden.
    if (s.guardDepth <= 0) return false;
    if (reason) *reason = s.guardReason;
    return true;
}
bool ActiveHook() { return Rollback_GetState().active; }
int32_t GuardDepth() { return Rollback_GetState().guardDepth; }
const char* GuardReason() { return Rollback_GetState().guardReason; }
}  // namespace

void Rollback_ShowNotice(const char*, ...) {}

KZObjectBase* Rollback_NewStruct()
{
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(s);
    return s;
}

void Rollback_SetEventParam(KZObjectBase* param)
{
    // Setting the same object again keeps its existing root. Otherwise the old root is removed
    // while the pointer still names it, and the new object is rooted after the switch. Null just
    // drops the old one.
    if (g_eventParam == param) return;
    if (g_eventParam) GC_RemovePermanentRoot(g_eventParam);
    g_eventParam = param;
    if (param) GC_AddPermanentRoot(param);
}

// Takes the first argument that begins with the key and contains '=', and returns everything after
// its first '='. With the key "game", the argument "game=a=b" gives "a=b". A missing parameter and
// one with an empty value both return an empty string, which callers take as not set.
std::string Rollback_GetLaunchParameter(const char* key)
{
    const size_t n = std::strlen(key);
    for (int32_t i = 1; i < Parameter_Count(); ++i) {
        char* arg = Parameter_String(i);
        if (!arg) continue;
        std::string text(arg);
        // The argument string is released as soon as its text has been copied, so the return and
        // the next pass of the loop need no clean-up of their own.
        MemoryManager_Free(arg, false);
        const size_t eq = text.find('=');
        if (text.compare(0, n, key) == 0 && eq != std::string::npos) return text.substr(eq + 1);
    }
    return std::string();
}

// The flag and the collision handling of managed instances have to change together, so go through
// here instead of writing the flag directly.
void Rollback_SetActive(bool on)
{
    Rollback_GetState().active = on;
    // Managed instances are met in the room's order while a session may load saved states.
    if (on) Collision_ExcludeManaged();
    else Collision_IncludeManaged();
}

void Rollback_EndSession()
{
    RollbackSessionState& s = Rollback_GetState();
    // This only marks the state. The session object stays allocated and is deleted by the next
    // rollback_create_game, so code that tests the pointer still finds it after the game has been
    // left.
    s.ended = true;
    s.running = false;
}

void Rollback_AddPlayerInfo(int32_t player, bool guest)
{
    // The map's index operator makes the entry when the player has none and otherwise hands back
    // the old one, which is why the texts are cleared explicitly below.
    RollbackPlayerInfo& info = Rollback_GetState().playerInfo[player];
    info.name = "player " + std::to_string(player);
    info.avatarUrl.clear();
    info.userId.clear();
    info.guest = guest;
    // The record gets a sprite of its own with a placeholder image, so the script has a sprite
    // index to draw although no avatar picture was loaded.
    const int32_t sprite = Sprite_AddEmpty();
    Sprite_SetPlaceholderImage(sprite);
    info.avatarSprite = sprite;
}

KZObjectBase* Rollback_GetPlayerInfo(int32_t player)
{
    RollbackSessionState& s = Rollback_GetState();
    // Made before the checks so that each path returns a struct: a script that reads the result
    // after an error finds an empty struct, not null.
    KZObjectBase* out = Rollback_NewStruct();
    // Valid ids run from 0 to playerCount - 1; with two players, 0 and 1 pass and 2 is refused.
    if (player < 0 || player >= s.playerCount) {
        VM_Error("Info player_id %d is out of range.", player);
        return out;
    }
    auto it = s.playerInfo.find(player);
    if (it == s.playerInfo.end()) {
        // A player without a record is no error when everyone is local. Such a player gets a name
        // alone, for example "local player 0", and the other members are missing from the struct.
        if (s.playerCount == 1 || s.sessionType == kRollbackSessionSyncTest)
            out->AddString("player_name", ("local player " + std::to_string(player)).c_str(), 0);
        else
            VM_Error("Failed to get user info for player_id %d.", player);
        return out;
    }
    const RollbackPlayerInfo& info = it->second;
    out->AddString("player_name", info.name.c_str(), 0);
    out->AddString("player_avatar_url", info.avatarUrl.c_str(), 0);
    out->AddInt("player_avatar_sprite", info.avatarSprite, 0);
    out->AddString("player_type", info.guest ? "Guest" : "User", 0);
    out->AddString("player_user_id", info.userId.c_str(), 0);
    return out;
}

// Turns a script value into the fixed-size record a player sends, using the saved-state format.
// *out is written only after the encoding has succeeded and fits, so on failure the caller's
// earlier record is still intact.
bool RollbackPlayerPrefs_Encode(const RValue* value, RollbackPlayerPrefs* out)
{
    // The buffer grows from 64 bytes as needed, so a value that is too large is encoded in full
    // and its real size can be reported in the error.
    IBuffer buffer(64, eBuffer_Grow, 1);
    RollbackSerializer writer(nullptr, 0);
    if (!writer.WriteValue(&buffer, nullptr, value)) return false;
    // The record has room for a fixed amount; a longer encoding is refused rather than cut.
    if (buffer.Tell() > kRollbackPrefsBytes) {
        VM_Error("Player preferences take %d bytes, more than the %d a player may send.", buffer.Tell(),
                 kRollbackPrefsBytes);
        return false;
    }
    *out = RollbackPlayerPrefs();
    // The write position after encoding is the length. It was checked against the 800-byte limit
    // above, so the copy stays inside the record.
    out->size = uint32_t(buffer.Tell());
    std::memcpy(out->data, buffer.Data(), out->size);
    out->valid = 1;
    return true;
}

void RollbackPlayerPrefs_Decode(const RollbackPlayerPrefs& prefs, RValue* out)
{
    RValue_Free(out);
    out->kind = VALUE_UNDEFINED;
    // The stored size is limited before it is cast to signed: 900 becomes 800, and a huge unsigned
    // value cannot turn into a negative length.
    const int32_t size = int32_t(prefs.size > uint32_t(kRollbackPrefsBytes) ? kRollbackPrefsBytes : prefs.size);
    // Made exactly as large as the data, because the reader checks each field against the buffer's
    // size. A damaged record then ends in a read error instead of running on past its bytes.
    IBuffer buffer(size, eBuffer_Fixed, 1);
    if (size > 0) std::memcpy(buffer.Data(), prefs.data, size_t(size));
    // The bytes were copied in directly and not through the buffer's write calls, so it has to be
    // told how many it holds.
    buffer.SetUsedSize(size);
    RollbackDeserializer reader(nullptr, 0);
    // A read can fail halfway through a nested value. The partial result is released and replaced
    // by undefined, so the caller sees a whole value or none. A size of 0 also ends here, as there
    // is not even a kind word to read.
    if (!reader.ReadValue(&buffer, nullptr, nullptr, out)) {
        RValue_Free(out);
        out->kind = VALUE_UNDEFINED;
    }
}

namespace {

KZ_BUILTIN(F_rollback_use_manual_start)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    if (RefusedAfterCreate("rollback_use_manual_start")) return;
    // The setting is handed to the backend when that is constructed, so a later change would not
    // reach it; hence the check above.
    Rollback_GetState().manualStart = true;
}

KZ_BUILTIN(F_rollback_use_late_join)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    if (RefusedAfterCreate("rollback_use_late_join")) return;
    Rollback_GetState().useLateJoin = true;
}

KZ_BUILTIN(F_rollback_use_player_prefs)
{
    (void)result, (void)self, (void)other;
    if (RefusedAfterCreate("rollback_use_player_prefs")) return;
    RollbackSessionState& s = Rollback_GetState();
    s.usePlayerPrefs = true;
    // The argument is optional. If it cannot be encoded, preferences stay switched on and the
    // default record keeps its earlier content.
    if (argc >= 1) RollbackPlayerPrefs_Encode(&args[0], &s.defaultPrefs);
}

KZ_BUILTIN(F_rollback_set_player_prefs)
{
    (void)result, (void)self, (void)other, (void)argc;
    RollbackSessionState& s = Rollback_GetState();
    if (!s.usePlayerPrefs) {
        VM_Error("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
        return;
    }
    if (s.running) {
        VM_Error("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    // Encoded into a local record first, so a value that is refused changes neither the defaults
    // nor what the session already holds.
    RollbackPlayerPrefs record;
    if (!RollbackPlayerPrefs_Encode(BuiltinArgs<1>(argc, args).args, &record)) return;
    // With no session to take them, the preferences become the defaults, which
    // rollback_create_game passes to the backend once its players are added. An existing local
    // session gets them directly below.
    if (!s.session || (s.sessionType == kRollbackSessionMultiplayer && !s.connected)) {
        s.defaultPrefs = record;
        return;
    }
    if (s.session->SetLocalPlayerPrefs(record.data, int32_t(record.size)) != 0)
        VM_Error("rollback_set_player_prefs failed to set the preferences.");
}

KZ_BUILTIN(F_rollback_get_player_prefs)
{
    (void)self, (void)other;
    RollbackSessionState& s = Rollback_GetState();
    if (!s.usePlayerPrefs) {
        VM_Error("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
        return;
    }
    const int32_t player = argc >= 1 ? KZGI32(args, 0) : s.localPlayerId;
    // Before a multiplayer session is connected, the local player's preferences are still in the
    // default record and not in the per-player map, so they are answered from there.
    if (s.sessionType == kRollbackSessionMultiplayer && !s.connected && player == s.localPlayerId &&
        s.defaultPrefs.valid) {
        RollbackPlayerPrefs_Decode(s.defaultPrefs, &result);
        return;
    }
    // Looked up with find so that asking about an unknown player adds no empty entry. When there
    // is no valid record, the result is left as the caller passed it in.
    auto it = s.prefs.find(player);
    if (it != s.prefs.end() && it->second.valid) RollbackPlayerPrefs_Decode(it->second, &result);
}

KZ_BUILTIN(F_rollback_define_player)
{
    (void)result, (void)self, (void)other;
    RollbackSessionState& s = Rollback_GetState();
    const int32_t object = KZGI32(BuiltinArgs<1>(argc, args).args, 0);
    // Naming the same object again is allowed after creation, so code that runs its set-up twice
    // raises no error; a change to another object is refused.
    if (s.sessionCreated && object != s.playerObject) {
        VM_Error("rollback_define_player must be called before rollback_create_game and rollback_join_game.");
        return;
    }
    // The layer changes only when a string is passed. A call without one keeps the layer set
    // earlier.
    if (argc >= 2 && RValue_Kind(&args[1]) == VALUE_STRING) s.playerLayer = RValue_StringOrEmpty(&args[1]);
    s.playerObject = object;
}

KZ_BUILTIN(F_rollback_define_input)
{
    (void)result, (void)self, (void)other;
    if (RefusedAfterCreate("rollback_define_input")) return;
    if (argc < 1) return;
    if (KZObjectBase* definition = RValue_ToObject(&args[0])) RollbackInput_Define(definition);
}

KZ_BUILTIN(F_rollback_define_mock_input)
{
    (void)result, (void)self, (void)other;
    if (RefusedAfterCreate("rollback_define_mock_input")) return;
    if (argc < 2) return;
    if (KZObjectBase* mock = RValue_ToObject(&args[1])) RollbackInput_DefineMock(Real_TruncToInt32(RValue_AsReal(&args[0])), mock);
}

KZ_BUILTIN(F_rollback_define_input_frame_delay)
{
    (void)result, (void)self, (void)other, (void)argc;
    RollbackSessionState& s = Rollback_GetState();
    // The value is stored and also passed to a session that already exists. The answer is ignored
    // on purpose of the local case: neither local backend overrides SetFrameDelay, so a refusal
    // there is normal.
    s.inputFrameDelay = KZGI32(BuiltinArgs<1>(argc, args).args, 0);
    if (s.session) s.session->SetFrameDelay(s.inputFrameDelay);
}

KZ_BUILTIN(F_rollback_define_extra_network_latency)
{
    (void)result, (void)self, (void)other, (void)argc;
    RollbackSessionState& s = Rollback_GetState();
    s.extraNetworkLatency = KZGI32(BuiltinArgs<1>(argc, args).args, 0);
    // As with the frame delay, the local backends have no override for this, so their refusal is
    // not reported to the script.
    if (s.session) s.session->SetExtraLatency(s.extraNetworkLatency);
}

void CreateSyncTest(RollbackSessionState& s)
{
    static const char kText[] = "Starting in local synctest mode, all events will fire twice.";
    KZ_DEBUG_PRINTF("%s\n", kText);
    if (s.displayEvents) Rollback_ShowNotice("%s", kText);
    s.session = new RollbackSession();
    // The input size per player is read here, so the input definition has to be settled first;
    // rollback_create_game calls RollbackInput_EnsureDefault before it gets this far.
    s.session->StartSyncTest(Rollback_GetSessionListener(), "vexlo", s.playerCount, RollbackInput_GetBytesPerPlayer(),
                             s.manualStart, s.usePlayerPrefs);
    // Needed even when the script set nothing, as the backend starts with its own default of true
    // and has not seen the state's value.
    s.session->SetRandomInput(s.randomInput);
    Run_SetFrameCallback(Rollback_FrameStep);
    // A frame is simulated more than once in this mode, so an instance destroyed in it may be
    // needed again. Its destruction is put off until the frame is confirmed.
    Run_SetDeferredManagedDestroy(true);
    s.localPlayerId = 0;
    // Player 0 is the local user and the others pose as remote guests. With three players the
    // types are 0, 1, 1 and the player numbers 1, 2, 3, while ids and preference slots use i
    // itself.
    for (int32_t i = 0; i < s.playerCount; ++i) {
        Rollback_AddPlayerInfo(i, i != 0);
        RollbackPlayer player;
        player.type = i == 0 ? 0 : 1;
        player.playerNumber = i + 1;
        int32_t handle = 0;
        s.session->AddPlayer(player, &handle);
        // The player is added before its preferences are set, and each player starts with the same
        // default record.
        if (s.defaultPrefs.valid && s.session->SetPlayerPrefs(s.defaultPrefs.data, int32_t(s.defaultPrefs.size), i) != 0) {
            VM_Error("rollback_create_game failed to set the default player preferences.");
            return;
        }
    }
}

void CreateSinglePlayer(RollbackSessionState& s)
{
    static const char kText[] = "Starting in single player mode.";
    KZ_DEBUG_PRINTF("%s\n", kText);
    if (s.displayEvents) Rollback_ShowNotice("%s", kText);
    s.session = new RollbackSession();
    s.session->StartSinglePlayer(Rollback_GetSessionListener(), s.manualStart, s.usePlayerPrefs);
    Run_SetFrameCallback(Rollback_FrameStep);
    s.localPlayerId = 0;
    Rollback_AddPlayerInfo(0, false);
    // The struct's defaults already describe the one player needed here: type 0 for local, and
    // player number 1.
    RollbackPlayer player;
    int32_t handle = 0;
    s.session->AddPlayer(player, &handle);
    if (s.defaultPrefs.valid && s.session->SetLocalPlayerPrefs(s.defaultPrefs.data, int32_t(s.defaultPrefs.size)) != 0)
        VM_Error("rollback_create_game failed to set the default player preferences.");
}

KZ_BUILTIN(F_rollback_create_game)
{
    (void)result, (void)other;
    RollbackSessionState& s = Rollback_GetState();
    Rollback_SetActive(true);
    s.sessionCreated = true;
    Random_SetSeedReadOnly(true);
    if (self && self->objectKind == OBJECT_KIND_INSTANCE && !(self->instFlags & kInstManaged))
        KZ_DEBUG_PRINTF("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    Rollback_GetLaunchParameter("game");
    Rollback_GetLaunchParameter("track");
    const std::string api = Rollback_GetLaunchParameter("api_env");
    const std::string frontend = Rollback_GetLaunchParameter("frontend_env");
    // An absent or empty launch parameter keeps the host that is already stored.
    if (!api.empty()) g_apiHost = api;
    if (!frontend.empty()) g_frontendHost = frontend;
    const int32_t count = KZGI32(BuiltinArgs<1>(argc, args).args, 0);
    if (count < 1 || count > 4) {
        VM_Error("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", count);
        return;
    }
    // Without a second argument the game starts as a sync test. For example, (2) gives a sync
    // test, (1, false) single player, and (2, false) multiplayer, which is refused below.
    const bool syncTest = argc < 2 || KZGB(args, 1);
    const int32_t type = syncTest ? kRollbackSessionSyncTest
                                  : (count == 1 ? kRollbackSessionSinglePlayer : kRollbackSessionMultiplayer);
    if (argc >= 3) KZGS(args, 2);
    if (type == kRollbackSessionMultiplayer) {
        VM_Error("Multiplayer rollback is only supported in the orvixnet target.");
        return;
    }
    // Has to come before the session is made, because the sync test backend is given the byte
    // count of the input definition when it starts.
    RollbackInput_EnsureDefault();
    // A session that still exists is ended and deleted, never left running behind the new one.
    delete s.session;
    // Cleared at once, so that nothing called during the set-up below can reach the deleted
    // session through the state.
    s.session = nullptr;
    s.players.clear();
    // Both creation functions take only the state, and CreateSyncTest reads the player count from
    // it, so these fields must be filled in before either is called.
    s.playerCount = count;
    s.sessionType = type;
    Rollback_InstallFrameHooks(true);
    if (type == kRollbackSessionSyncTest) CreateSyncTest(s);
    else CreateSinglePlayer(s);
}

KZ_BUILTIN(F_rollback_join_game)
{
    (void)self, (void)other, (void)argc, (void)args;
    // The answer is set to false first and stays so, because there is no multiplayer session to
    // join. The call still marks a session as created, so the options are locked afterwards just
    // as they are after rollback_create_game.
    RValue_Free(&result);
    RValue_InitBool(&result, 0);
    Rollback_SetActive(true);
    Rollback_GetState().sessionCreated = true;
    Random_SetSeedReadOnly(true);
    KZ_DEBUG_PRINTF("Warning: You can only join multiplayer games in the orvixnet target.\n");
}

KZ_BUILTIN(F_rollback_start_game)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    RollbackSessionState& s = Rollback_GetState();
    // Calling this without a session, or again while the game runs, does nothing and raises no
    // error.
    if (s.session && !s.running) s.session->StartGame();
}

KZ_BUILTIN(F_rollback_leave_game)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    Rollback_SetActive(false);
    Rollback_EndSession();
}

KZ_BUILTIN(F_rollback_get_input)
{
    (void)other;
    RollbackSessionState& s = Rollback_GetState();
    // Sets a null object as the answer before any check, so a call that ends in an error does not
    // leave an old value in the result.
    ReturnStruct(result, nullptr);
    if (!s.running) {
        VM_Error("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    int32_t player = 0;
    if (!ResolvePlayer(self, argc, args, "rollback_get_input", &player)) return;
    ReturnStruct(result, RollbackInput_GetStruct(player, s.sessionType == kRollbackSessionSyncTest));
}

KZ_BUILTIN(F_rollback_get_info)
{
    (void)other;
    ReturnStruct(result, nullptr);
    if (!Rollback_GetState().running) {
        VM_Error("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    int32_t player = 0;
    if (!ResolvePlayer(self, argc, args, "rollback_get_info", &player)) return;
    ReturnStruct(result, Rollback_GetPlayerInfo(player));
}

KZ_BUILTIN(F_rollback_use_random_input)
{
    (void)result, (void)self, (void)other, (void)argc;
    RollbackSessionState& s = Rollback_GetState();
    // Kept in the state as well as passed on, so the choice holds whether it is made before the
    // session, when CreateSyncTest picks it up, or during it.
    s.randomInput = KZGB(BuiltinArgs<1>(argc, args).args, 0);
    if (s.session) s.session->SetRandomInput(s.randomInput);
}

KZ_BUILTIN(F_rollback_display_events)
{
    (void)result, (void)self, (void)other;
    // Called without an argument it switches the notices on; only an explicit false switches them
    // off.
    Rollback_GetState().displayEvents = argc >= 1 ? KZGB(args, 0) : true;
}

KZ_BUILTIN(F_rollback_sync_on_frame)
{
    (void)self, (void)other, (void)argc, (void)args;
    RollbackSessionState& s = Rollback_GetState();
    RValue_Free(&result);
    // True needs both a session and a backend result of 0. Without a session the second test is
    // skipped and the script gets false.
    RValue_InitBool(&result, s.session && s.session->SyncOnFrame(false) == 0);
}

KZ_BUILTIN(F_rollback_chat)
{
    (void)result, (void)self, (void)other;
    RollbackSessionState& s = Rollback_GetState();
    if (s.sessionType == kRollbackSessionMultiplayer && !s.connected) {
        VM_Error("Could not call rollback_chat before fully connected to the game. Try waiting for the "
                 "rollback_game_info event.");
        return;
    }
    // Read as a script would have them read; nothing is sent in this runner.
    KZGS(BuiltinArgs<1>(argc, args).args, 0);
    if (argc >= 2) KZGI32(args, 1);
}

}  // namespace

// Makes the rollback functions known to scripts and fills the hooks through which the variable and
// room code asks about the session. The hooks read the shared state at each call, so they can be
// installed before a session exists and need no update when one is replaced.
void Rollback_RegisterBuiltins()
{
    Code_Function_Add("rollback_use_manual_start", F_rollback_use_manual_start, 0, false);
    Code_Function_Add("rollback_use_late_join", F_rollback_use_late_join, 0, false);
    Code_Function_Add("rollback_use_player_prefs", F_rollback_use_player_prefs, 1, false);
    Code_Function_Add("rollback_set_player_prefs", F_rollback_set_player_prefs, 1, false);
    Code_Function_Add("rollback_get_player_prefs", F_rollback_get_player_prefs, 1, false);
    Code_Function_Add("rollback_define_player", F_rollback_define_player, 1, false);
    Code_Function_Add("rollback_define_input", F_rollback_define_input, 1, false);
    Code_Function_Add("rollback_define_mock_input", F_rollback_define_mock_input, 1, false);
    Code_Function_Add("rollback_define_input_frame_delay", F_rollback_define_input_frame_delay, 1, false);
    Code_Function_Add("rollback_define_extra_network_latency", F_rollback_define_extra_network_latency, 1, false);
    Code_Function_Add("rollback_create_game", F_rollback_create_game, 1, false);
    Code_Function_Add("rollback_join_game", F_rollback_join_game, 1, false);
    Code_Function_Add("rollback_start_game", F_rollback_start_game, 1, false);
    Code_Function_Add("rollback_leave_game", F_rollback_leave_game, 1, false);
    Code_Function_Add("rollback_get_input", F_rollback_get_input, 1, false);
    Code_Function_Add("rollback_get_info", F_rollback_get_info, 1, false);
    Code_Function_Add("rollback_use_random_input", F_rollback_use_random_input, 1, false);
    Code_Function_Add("rollback_display_events", F_rollback_display_events, 1, false);
    Code_Function_Add("rollback_sync_on_frame", F_rollback_sync_on_frame, 1, false);
    Code_Function_Add("rollback_chat", F_rollback_chat, 2, false);
    BuiltinVariableHooks& hooks = Variable_BuiltIn_Hooks();
    hooks.rollbackCurrentFrame = CurrentFrame;
    hooks.rollbackConfirmedFrame = ConfirmedFrame;
    hooks.rollbackEventId = EventId;
    hooks.rollbackEventParam = EventParam;
    hooks.rollbackRunning = Running;
    hooks.rollbackApiHost = ApiHost;
    g_RoomServices.managedChangesForbidden = ManagedChangesForbidden;
    // A deferred destroy command is carried out by the room's flush once its frame is confirmed.
    g_RoomServices.destroyInstance = Command_DestroyInstance;
    g_VariableServices.rollbackActive = ActiveHook;
    // Here the guard's depth and reason are separate hooks, while the room's hook above answers
    // both in one call. All of them read the same two state fields, so they agree.
    g_VariableServices.rollbackReadOnlyCount = GuardDepth;
    g_VariableServices.rollbackReadOnlyReason = GuardReason;
    Rollback_SetRunFrame(Rollback_RunFrame);
}
