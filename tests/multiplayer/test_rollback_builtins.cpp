// The rollback built-ins and the frame step on the writer-built fixture game: session creation and
// its refusals, player info, the variables, the guard on managed instances, manual start, the start
// event, a sync test over many frames, leaving and the reset.
#include <gtest/gtest.h>

#include <string>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "multiplayer/RollbackGame.h"
#include "runner/function/Function_Random.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/run/Run.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/run/CommandLine.h"

namespace rollback_builtins_test {

using namespace rollback_game;
using builtin_call::Call;
using builtin_call::HasError;
using builtin_call::Num;
using builtin_call::Str;

// Gives functions that take a pointer the address of a value returned by Call. The temporary lives
// only until the end of the full expression, so use the result inside the same statement and never
// store it.
const RValue* ptr(const RValue& v) { return &v; }

// Fixture for the rollback built-ins: the game of RollbackGame, plus a tear-down that ends any
// session and clears the rollback state that tests change through Rollback_GetState.
class RollbackBuiltins : public RollbackGame {
protected:
    void TearDown() override
    {
        // Leave and let the next frame step reset the session, as a game would.
        Call("rollback_leave_game", {});
        // Leaving only asks for the reset; the frame step carries it out. With no frame callback
        // installed there is no such step to wait for.
        if (Run_GetFrameCallback()) Run_MainLoopIteration();
        // These flags are cleared by hand, so that what one test sets, such as a manual start,
        // does not decide how the next one begins.
        Rollback_GetState().manualStart = false;
        Rollback_GetState().sessionCreated = false;
        Rollback_GetState().ended = false;
        // Joining a game makes the random seed read-only, so the lock is lifted here for the tests
        // that follow.
        Random_SetSeedReadOnly(false);
        // The base tear-down comes last because it shuts the runner down, and the steps above
        // still need built-ins and a working main loop.
        RollbackGame::TearDown();
    }
    static std::string Member(const RValue& v, const char* name)
    {
        KZObjectBase* o = RValue_ToObject(&v);
        RValue* m = o ? Get(o, name) : nullptr;
        return m ? RValue_StringOrEmpty(m) : "<none>";
    }
    // Reads a built-in variable by name as a number, with no instance and array index 0.
    static double Variable(const char* name)
    {
        int32_t id = Variable_BuiltIn_Find(name);
        RValue out;
        Variable_BuiltIn_Get(nullptr, id, 0, &out);
        return RValue_AsReal(&out);
    }
};

TEST_F(RollbackBuiltins, CreateGameKindsAndRefusals)
{
    // One call of rollback_create_game: its arguments, the session type expected afterwards, and
    // the error expected, where null means that no error at all may be recorded.
    struct Case {
        std::vector<builtin_call::Arg> args;
        int32_t type;
        const char* error;
    };
    // One player alone gives a sync test, and a second argument of 0 gives single player. Two
    // players with that 0 ask for real multiplayer, which is refused here. The counts 0 and 5 lie
    // just outside the accepted range of 1 to 4.
    const Case cases[] = {
        {{1}, kRollbackSessionSyncTest, nullptr},
        {{1, 0}, kRollbackSessionSinglePlayer, nullptr},
        {{2, 0}, kRollbackSessionNone, "Multiplayer rollback is only supported in the orvixnet target."},
        {{0}, kRollbackSessionNone, "number of players set to 0 but must be in the range 1 to 4."},
        {{5}, kRollbackSessionNone, "number of players set to 5 but must be in the range 1 to 4."},
    };
    for (const Case& c : cases) {
        builtin_call::Errors().clear();
        std::vector<RValue> args;
        for (const auto& a : c.args) args.push_back(a.v);
        RValue r;
        int32_t index = -1;
        // The name is resolved to an index into g_BuiltinFunctions and the routine is called
        // directly, so the argument count it sees is exactly that of the row.
        ASSERT_TRUE(Code_Function_Find("rollback_create_game", &index));
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(args.size()), args.data());
        EXPECT_EQ(Rollback_GetState().sessionType, c.type);
        // The unbraced if and else pair up correctly because gtest's macros are written to be
        // usable as single statements.
        if (c.error) EXPECT_TRUE(HasError(c.error)) << c.error;
        else EXPECT_TRUE(builtin_call::Errors().empty());
        // Options are refused from now on, even when creation failed.
        Call("rollback_use_manual_start", {});
        EXPECT_TRUE(HasError("rollback_use_manual_start must be called before rollback_create_game"));
        Call("rollback_leave_game", {});
        // The session is deleted by the frame step, not by the leave call, so one iteration must
        // run before the pointer is null and the next row can start clean.
        Run_MainLoopIteration();
        EXPECT_EQ(Rollback_GetState().session, nullptr);
    }
}

TEST_F(RollbackBuiltins, SyncTestOfThreePlayersNamesThemAndRunsWithoutMismatch)
{
    // With no session the confirmed frame reads -1.
    EXPECT_EQ(Variable("rollback_confirmed_frame"), -1);
    // The capture must begin before the session is created, as the mode message is printed during
    // that call.
    CConsoleCapture console;
    Call("rollback_create_game", {3});
    // No frame has run since the creation, so the session is not yet running and even a valid
    // player id is refused.
    Call("rollback_get_info", {0});
    EXPECT_TRUE(HasError("Do not read player info before the game has started."));
    for (int i = 0; i < 300; ++i) Run_MainLoopIteration();
    EXPECT_TRUE(Rollback_GetState().running);
    // Each main loop iteration advances one frame, so 300 iterations give frame 300. The confirmed
    // frame may trail it, here by at most 10.
    EXPECT_EQ(Variable("rollback_current_frame"), 300);
    EXPECT_GE(Variable("rollback_confirmed_frame"), 290);
    // Player 0 is the local user and the others are guests.
    const char* types[] = {"User", "Guest", "Guest"};
    for (int p = 0; p < 3; ++p) {
        RValue info = Call("rollback_get_info", {p});
        EXPECT_EQ(Member(info, "player_name"), "player " + std::to_string(p));
        EXPECT_EQ(Member(info, "player_type"), types[p]);
    }
    // Ids run from 0 to 2 for three players, so 3 is the first one out of range.
    Call("rollback_get_info", {3});
    EXPECT_TRUE(HasError("Info player_id 3 is out of range."));
    // An input struct for a player of the session.
    EXPECT_NE(RValue_ToObject(ptr(Call("rollback_get_input", {1}))), nullptr);
    const std::string out = console.Get();
    EXPECT_NE(out.find("Starting in local synctest mode, all events will fire twice.\n"), std::string::npos);
    EXPECT_NE(out.find("Creating 3 player objects in room.\n"), std::string::npos);
    // The absence of a checksum message over the 300 frames is what shows that the repeated frames
    // matched.
    EXPECT_EQ(out.find("Checksum for frame"), std::string::npos);
}

TEST_F(RollbackBuiltins, ManualStartGuardsManagedInstancesUntilStarted)
{
    Call("layer_create", {0, "Instances"});
    // The player object and the manual start have to be set before the game is created; afterwards
    // both calls are refused.
    Call("rollback_define_player", {kOther});
    Call("rollback_use_manual_start", {});
    Call("rollback_create_game", {1, 0});
    // This frame runs with a session that exists but waits for rollback_start_game, so it must not
    // count.
    Run_MainLoopIteration();
    EXPECT_FALSE(Rollback_GetState().running);
    // Frames before the start neither advance nor let a managed instance be destroyed.
    EXPECT_EQ(Variable("rollback_current_frame"), 0);
    Rollback_GetState().guardDepth = 1;  // as inside the frame's update
    Rollback_GetState().guardReason = "Managed object can't be changed before the game has started";
    Instance_DestroyMatching(nullptr, nullptr, 100001, true, false);
    EXPECT_TRUE(HasError("Unable to destroy managed object"));
    // The depth goes back to zero before the start, so that the frames below do not begin inside a
    // guard left open by the test.
    Rollback_GetState().guardDepth = 0;
    Call("rollback_start_game", {});
    // Capturing begins after rollback_start_game, so the message about the player object has to
    // come from the frames that follow, not from the call itself.
    CConsoleCapture console;
    for (int i = 0; i < 3; ++i) Run_MainLoopIteration();
    EXPECT_TRUE(Rollback_GetState().running);
    EXPECT_TRUE(Rollback_GetState().startEventRaised);
    // Three iterations give frame 3: the one run before the start added nothing.
    EXPECT_EQ(Variable("rollback_current_frame"), 3);
    EXPECT_NE(console.Get().find("Creating player object for player 0.\n"), std::string::npos);
    // The players table holds instance ids. The instance must be of the object given to
    // rollback_define_player and carry the player variables.
    CInstance* player = Instance_FindById(Rollback_GetState().players[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->object_index, kOther);
    EXPECT_EQ(Str(*Get(player, "player_name")), "player 0");
    EXPECT_EQ(Str(*Get(player, "player_type")), "User");
    EXPECT_EQ(RValue_AsReal(Get(player, "player_local")), 1);
    // The start event's struct stays readable.
    KZObjectBase* param = Variable_BuiltIn_Hooks().rollbackEventParam();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(RValue_AsReal(Get(param, "num_players")), 1);
    EXPECT_TRUE(RValue_AsReal(Get(param, "first_start")) != 0);
}

TEST_F(RollbackBuiltins, DestroyOfManagedInstanceIsDeferredUntilConfirmed)
{
    Call("rollback_create_game", {1, 0});
    // With deferral on, destroying a managed instance only marks it. The three frames that follow
    // get the session running first.
    Run_SetDeferredManagedDestroy(true);
    for (int i = 0; i < 3; ++i) Run_MainLoopIteration();
    Instance_DestroyMatching(nullptr, nullptr, 100001, true, false);
    CInstance* inst = Instance_FindById(100001);
    ASSERT_NE(inst, nullptr);
    // The instance can still be found and no event has run, as a frame not yet confirmed may be
    // rolled back.
    EXPECT_TRUE(inst->instFlags & kInstDestroyPending);
    EXPECT_TRUE(Events().empty());
    // Twelve more frames are enough for the frame of the destroy to be confirmed and the instance
    // removed.
    for (int i = 0; i < 12; ++i) Run_MainLoopIteration();
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    // Comparing the whole list also proves the order, destroy before clean-up, and that neither
    // event ran twice.
    EXPECT_EQ(Events(), (std::vector<std::string>{"destroy 100001", "cleanup 100001"}));
}

TEST_F(RollbackBuiltins, LeaveResetsOnNextFrameAndSecondCreateReplacesSession)
{
    // Two players without a second argument make a local sync test, so the single player type
    // below can only come from the second creation.
    Call("rollback_create_game", {2});
    // Managed instances leave the collision trees for the session's time.
    EXPECT_EQ(Collision_World().TreeExcluded(), kInstManaged);
    RollbackSession* first = Rollback_GetState().session;
    Call("rollback_create_game", {1, 0});
    // The new session may be given the address of the deleted one, so comparing the two pointers
    // would prove nothing; the type tells them apart.
    EXPECT_NE(Rollback_GetState().session, nullptr);
    EXPECT_EQ(Rollback_GetState().sessionType, kRollbackSessionSinglePlayer);
    (void)first;  // deleted: the sanitizer build reports a leak otherwise
    Run_MainLoopIteration();
    Call("rollback_leave_game", {});
    // The collision trees take managed instances back in the leave call itself, before the frame
    // step that resets the rest.
    EXPECT_EQ(Collision_World().TreeExcluded(), 0u);
    CConsoleCapture console;
    Run_MainLoopIteration();
    // The comparison is exact: the reset prints this one line and the frame prints nothing else.
    EXPECT_EQ(console.Get(), "Resetting the game state\n");
    EXPECT_EQ(Run_GetFrameCallback(), nullptr);
    EXPECT_EQ(Variable("rollback_confirmed_frame"), -1);
}

TEST_F(RollbackBuiltins, JoinKeepsSeedReadOnlyAndSyncOnFrame)
{
    // Without a game the built-in answers 0; after a creation, at the end of this test, it answers
    // 1.
    EXPECT_EQ(Num(Call("rollback_sync_on_frame", {})), 0);
    EXPECT_EQ(Num(Call("rollback_join_game", {})), 0);
    // The seed is locked even though the join returned 0.
    EXPECT_TRUE(Random_IsSeedReadOnly());
    Call("rollback_leave_game", {});
    Run_MainLoopIteration();
    Rollback_GetState().sessionCreated = false;
    Rollback_GetState().ended = false;
    Call("rollback_create_game", {1, 0});
    EXPECT_EQ(Num(Call("rollback_sync_on_frame", {})), 1);
}

TEST_F(RollbackBuiltins, PlayerPrefsRoundTripAndRefusals)
{
    Call("rollback_get_player_prefs", {});
    EXPECT_TRUE(HasError("rollback_use_player_prefs must be called before rollback_get_player_prefs."));
    Call("rollback_use_player_prefs", {});
    Call("rollback_create_game", {1, 0});
    // Before any preferences are set they read as undefined, not as an error.
    EXPECT_EQ(RValue_Kind(ptr(Call("rollback_get_player_prefs", {}))), VALUE_UNDEFINED);
    Call("rollback_set_player_prefs", {"blue"});
    EXPECT_EQ(Str(Call("rollback_get_player_prefs", {0})), "blue");
    // A value whose encoding passes the record's room is refused, not cut.
    builtin_call::Errors().clear();
    // The 900 characters alone exceed the limit of 800, whatever the encoding adds. The earlier
    // value must survive the refusal.
    Call("rollback_set_player_prefs", {std::string(900, 'x')});
    EXPECT_TRUE(HasError("more than the 800 a player may send"));
    EXPECT_EQ(Str(Call("rollback_get_player_prefs", {0})), "blue");
}

// Each refusal reports its own text: the options once a game exists, the preferences without
// player preferences or once running, input before the game runs and without a player id.
TEST_F(RollbackBuiltins, RefusalsReportTheirOwnTexts)
{
    CConsoleCapture console;
    Call("rollback_set_player_prefs", {1});
    EXPECT_TRUE(HasError("rollback_use_player_prefs must be called before rollback_set_player_prefs."));
    Call("rollback_create_game", {1, 0});
    EXPECT_TRUE(console.Has("Starting in single player mode.\n"));
    // The calls pass no arguments, and the refusal for coming too late must still be reported.
    for (const char* name : {"rollback_use_late_join", "rollback_use_player_prefs", "rollback_define_input",
                             "rollback_define_mock_input"}) {
        builtin_call::Errors().clear();
        Call(name, {});
        EXPECT_TRUE(HasError(std::string(name) + " must be called before rollback_create_game and rollback_join_game."))
            << name;
    }
    builtin_call::Errors().clear();
    // The fixture game has only objects 0 to 2, yet the error expected is the one about call
    // order.
    Call("rollback_define_player", {12345});
    EXPECT_TRUE(HasError("rollback_define_player must be called before rollback_create_game and rollback_join_game."));
    Call("rollback_get_input", {0});
    EXPECT_TRUE(HasError("Do not read player input before the game has started. Call to rollback_get_input()."));
    // No manual start was asked for, so a single frame sets the session running.
    Run_MainLoopIteration();
    ASSERT_TRUE(Rollback_GetState().running);
    builtin_call::Errors().clear();
    Call("rollback_get_input", {});
    EXPECT_TRUE(HasError("Could not find player_id on this instance, you need to pass it in to rollback_get_input()."));
    Call("rollback_get_info", {});
    EXPECT_TRUE(HasError("Could not find player_id on this instance, you need to pass it in to rollback_get_info()."));
    // The flag is set directly because rollback_use_player_prefs is refused once a game exists.
    // Without it the call below would report the missing preferences instead of the late call.
    Rollback_GetState().usePlayerPrefs = true;
    Call("rollback_set_player_prefs", {1});
    EXPECT_TRUE(HasError("rollback_set_player_prefs has to be called before rollback_start_game."));
    Rollback_GetState().usePlayerPrefs = false;
    Call("rollback_join_game", {});
    EXPECT_TRUE(console.Has("Warning: You can only join multiplayer games in the orvixnet target.\n"));
}

TEST_F(RollbackBuiltins, CallsWithoutTheirArgumentsReadUndefined)
{
    // Compiled code hands an empty call no argument array: each built-in must take the missing
    // argument as undefined (reported where a number is needed), never read through the null.
    Call("rollback_use_player_prefs", {});
    // The creation has to stay the last row: once it has been called, even in vain, the option
    // built-ins before it would report their refusal instead. Player preferences are switched on
    // above for the same reason, to get rollback_set_player_prefs past its own check.
    const struct {
        const char* name;
        bool reported;
    } cases[] = {{"rollback_define_input_frame_delay", true}, {"rollback_define_extra_network_latency", true},
                 {"rollback_define_player", true},           {"rollback_use_random_input", false},
                 {"rollback_set_player_prefs", false},       {"rollback_chat", false},
                 {"rollback_create_game", true}};
    for (const auto& c : cases) {
        builtin_call::Errors().clear();
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &index));
        RValue r;
        // The direct call sets the current built-in itself and puts the previous one back; the
        // expected report opens with the function's name.
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, 0, nullptr);
        Code_SetCurrentBuiltin(previous);
        EXPECT_EQ(HasError(std::string(c.name) + " argument 1"), c.reported) << c.name;
    }
    // A missing argument reads as false and switches random input off, so it is switched on again
    // below, and the preferences set by the calls are replaced with fresh ones.
    EXPECT_FALSE(Rollback_GetState().randomInput);
    Rollback_GetState().randomInput = true;
    Rollback_GetState().usePlayerPrefs = false;
    Rollback_GetState().defaultPrefs = RollbackPlayerPrefs();
}

TEST_F(RollbackBuiltins, DisplayEventsDefaultsOnOnlyWithoutAnArgument)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    // No argument means on, but an argument that is undefined means off, so the built-in has to go
    // by the count and not by the value. From the second row on each expected state is the
    // opposite of the one before, so a call that changed nothing would be caught.
    const struct {
        std::vector<builtin_call::Arg> args;
        bool on;
    } cases[] = {{{0}, false}, {{}, true}, {{undefined}, false}, {{1}, true}};
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (const auto& a : c.args) args.push_back(a.v);
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find("rollback_display_events", &index));
        RValue r;
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(args.size()), args.data());
        EXPECT_EQ(Rollback_GetState().displayEvents, c.on) << args.size();
    }
}

TEST_F(RollbackBuiltins, ApiServerTakesTheFirstLaunchArgumentWithTheKeyAndAnEqualsSign)
{
    // Parsing replaces the runner's arguments, so the old ones are kept and parsed again at the
    // end.
    const std::vector<std::string> saved = Runner_Arguments();
    // The first entry has the key but no equals sign and is passed over; the second wins over the
    // third because it comes first.
    const std::vector<std::string> argv = {"api_env", "api_env=one.example", "api_env=two.example", "gamemode=2"};
    Runner_ParseCommandLine(&argv);
    EXPECT_EQ(Rollback_GetLaunchParameter("api_env"), "one.example");
    EXPECT_EQ(Rollback_GetLaunchParameter("game"), "2");  // a prefix test
    // A key that no argument starts with gives an empty string.
    EXPECT_EQ(Rollback_GetLaunchParameter("track"), "");
    RValue out;
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("rollback_api_server"), 0, &out);
    // The variable puts the scheme in front of the launch argument's value.
    EXPECT_EQ(Str(out), "https://one.example");
    Runner_ParseCommandLine(&saved);
}

}  // namespace rollback_builtins_test
