// Global built-in variables: arguments and their bounds, lives/health events, room speed rounding,
// views, text variables and their kind checks, input ranges and the working directory.
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "runner/io/IO_Input.h"
#include "runner/run/FrameTimer.h"
#include "runner/script/Script.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Global.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/file/Directory.h"
#include "runner/platform/GameFolders.h"
#include "runner/datafile/DataFile.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
// Runs each test in a loaded room holding one obj_a instance. Its two events are bound to
// callbacks that append "lives" or "health" to seen, so a test can count how often setting a
// variable fired them. SetUp and TearDown both reset the game state and script arguments, which
// are global and would otherwise carry over between tests.
class GlobalVarTest : public InstTest {
protected:
    CInstance* a = nullptr;
    std::vector<std::string> seen;
    void SetUp() override
    {
        InstTest::SetUp();
        Variable_BuiltIn_InstallGroups();
        Variable_BuiltIn_Init();
        Variable_Global_ResetGameState();
        IO_ResetInput();
        // No script is running at the start, so argument_count reads 0 until a test opens a
        // ScriptArgumentsScope.
        g_ScriptArguments = {nullptr, 0, nullptr};
        kztools::CGame game;
        // The last number in each Ev is the event code index: 7/6 runs entry 1 and 7/9 runs entry
        // 2, which are filled in below.
        game.objects = {Obj("obj_a", {Ev(7, 6, 1), Ev(7, 9, 2)})};
        Load(game);
        EventCode()[1] = [this](CInstance*, CInstance*) { seen.push_back("lives"); };
        EventCode()[2] = [this](CInstance*, CInstance*) { seen.push_back("health"); };
        a = CRoom::CreateInstance(EnterRoom(), 0, 0, 0);
        a->instFlags &= ~kInstCreated;
    }
    void TearDown() override
    {
        Variable_Global_ResetGameState();
        g_ScriptArguments = {nullptr, 0, nullptr};
        InstTest::TearDown();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_SetGroups({nullptr, nullptr, nullptr});
    }
    static RValue R(double d)
    {
        RValue v;
        RValue_InitReal(&v, d);
        return v;
    }
    static RValue S(const char* t)
    {
        RValue v;
        RValue_InitString(&v, t);
        return v;
    }
    // Looks the name up on each call and sets with a null instance, as these variables are global.
    // The result is the setter's own verdict, so callers can test for refusal. An unknown name is
    // reported but does not stop the test, because a fatal assertion cannot be used in a function
    // that returns a value.
    bool SetV(const char* name, const RValue& v, int32_t index = kBuiltinNoArrayIndex)
    {
        int32_t k = Variable_BuiltIn_Find(name);
        EXPECT_GE(k, 0) << name;
        return Variable_BuiltIn_Set(nullptr, k, index, &v);
    }
    bool Set(const char* name, double d, int32_t index = kBuiltinNoArrayIndex) { return SetV(name, R(d), index); }
    // Returns whatever the getter wrote, starting from an undefined value. Pass ok when the test
    // must tell a refused read from one that succeeds with undefined.
    RValue Get(const char* name, int32_t index = kBuiltinNoArrayIndex, bool* ok = nullptr)
    {
        RValue v;
        int32_t k = Variable_BuiltIn_Find(name);
        EXPECT_GE(k, 0) << name;
        bool r = Variable_BuiltIn_Get(nullptr, k, index, &v);
        if (ok) *ok = r;
        return v;
    }
    // Also insists on the real kind, so a variable that yields an int64, bool or reference fails
    // here even if its number is right. Those are read through Get.
    double Num(const char* name, int32_t index = kBuiltinNoArrayIndex)
    {
        RValue v = Get(name, index);
        EXPECT_EQ(v.Kind(), (uint32_t)VALUE_REAL) << name;
        return v.val;
    }
    std::string Text(const char* name)
    {
        RValue v = Get(name);
        EXPECT_EQ(v.Kind(), (uint32_t)VALUE_STRING) << name;
        return RValue_StringOrEmpty(&v);
    }
};
}  // namespace

TEST_F(GlobalVarTest, ArgumentsAndTheirBounds)
{
    EXPECT_EQ(Num("argument_count"), 0);
    EXPECT_EQ(Get("argument0").Kind(), (uint32_t)VALUE_UNDEFINED);
    RValue args[2] = {R(4), S("hi")};
    // The scope exposes args itself, not a copy: the sets below change args[0] and args[1]
    // directly, so the vector must outlive the scope.
    ScriptArgumentsScope scope(args, 2);
    EXPECT_EQ(Num("argument_count"), 2);
    EXPECT_EQ(Num("argument0"), 4);
    EXPECT_EQ(Num("argument", 0), 4);
    EXPECT_EQ(Text("argument1"), "hi");
    // The two forms differ past the end. The named argument2 reads as undefined, while the indexed
    // argument[2] is refused with an error.
    EXPECT_EQ(Get("argument2").Kind(), (uint32_t)VALUE_UNDEFINED);
    bool ok = true;
    Get("argument", 2, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Log::Has("illegal access of argument, argument is not provided to script"));
    Get("argument", -1, &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(Set("argument0", 9));
    EXPECT_EQ(args[0].val, 9);
    ASSERT_TRUE(Set("argument", 7, 1));
    EXPECT_EQ(args[1].val, 7);
    // Writing an argument the script was not given is reported, nothing is written past the vector.
    Log::Errors().clear();
    // The named and the indexed form must each log one error, hence the two expected after the log
    // was cleared.
    EXPECT_FALSE(Set("argument5", 1));
    EXPECT_FALSE(Set("argument", 1, 3));
    EXPECT_EQ(Log::Errors().size(), 2u);
}

TEST_F(GlobalVarTest, LivesAndHealthEventsFireOnceOnTheWayDown)
{
    // An event fires when the value goes from above zero to zero or below. So 2 to -5 fires once,
    // 0 to -1 does not fire because the value was already at zero, and 3 to 2 never reaches it.
    struct { const char* var; double from, to; size_t events; } cases[] = {
        {"lives", 1, 0, 1}, {"lives", 0, -1, 0}, {"lives", 3, 2, 0}, {"lives", 2, -5, 1},
        {"health", 5, 0, 1}, {"health", 0, -5, 0}, {"health", 0.5, 0.25, 0},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(Set(c.var, c.from));
        // Setting the start value goes through the same setter, so whatever it recorded is dropped
        // before the step under test.
        seen.clear();
        ASSERT_TRUE(Set(c.var, c.to));
        EXPECT_EQ(seen.size(), c.events) << c.var << " " << c.from << "->" << c.to;
        EXPECT_EQ(Num(c.var), c.to);
    }
    // The last lives row ends at -5, and the stored value is not clamped at zero.
    EXPECT_EQ(g_BuiltinGame.lives, -5);
}

TEST_F(GlobalVarTest, RoomSpeedRounding)
{
    g_FrameTimer.SetFPS(30);
    // The limit is tested on the rounded value but the unrounded one is stored: 0.4 rounds to 0
    // and is refused, leaving the rate at 30, while 0.6 rounds to 1 and is kept as 0.6.
    EXPECT_FALSE(Set("room_speed", 0.4));
    EXPECT_TRUE(Log::Has("Trying to set the room speed to a value <= 0."));
    EXPECT_EQ(g_FrameTimer.GetRate(), 30);
    EXPECT_TRUE(Set("room_speed", 0.6));
    EXPECT_DOUBLE_EQ(g_FrameTimer.GetRate(), 0.6);
    EXPECT_FALSE(Set("room_speed", -10));
    // The frame timer is a global, so the 0.6 set above must not stay in force for later tests.
    g_FrameTimer.SetFPS(30);
}

TEST_F(GlobalVarTest, RoomAndViews)
{
    ASSERT_NE(g_RunRoom->views[0], nullptr);  // a room owns its eight views
    ASSERT_NE(g_RunRoom->views[3], nullptr);
    ASSERT_TRUE(Set("view_xview", 12.5, 9));  // index outside 0..7: view 0
    EXPECT_EQ(Num("view_xview"), 12.5);
    EXPECT_EQ(Num("view_xview", 9), 12.5);
    ASSERT_TRUE(Set("view_wport", 99.5, 3));
    EXPECT_EQ(Num("view_wport", 3), 100);  // ties to even
    ASSERT_TRUE(Set("room_width", 321));
    EXPECT_EQ(Num("room_width"), 321);
    EXPECT_EQ(Num("instance_count"), 1);
    RValue id = Get("instance_id", 0);
    // A reference packs its type tag into the high 32 bits and the id into the low 32.
    EXPECT_EQ(id.v64, (int64_t)((uint64_t)kRefTagInstance << 32 | (uint32_t)a->id));
    // The room has one instance, so index 1 is already one past the end. All the bad indexes give
    // an instance reference whose low half is 0xFFFFFFFC, which is -4 as a signed 32-bit number.
    for (int32_t bad : {-1, 1, kBuiltinNoArrayIndex})
        EXPECT_EQ(Get("instance_id", bad).v64, (int64_t)((uint64_t)kRefTagInstance << 32 | 0xFFFFFFFCu)) << bad;
    // No room: defaults, and setters do nothing.
    g_RunRoom = nullptr;
    EXPECT_EQ(Num("room_width"), -1);
    EXPECT_EQ(Num("view_camera"), 0);
    EXPECT_TRUE(Set("view_camera", 4));
    EXPECT_TRUE(Set("view_surface_id", 4));
    // The set of 4 above reported success but stored nothing, so the low half is still -1.
    EXPECT_EQ(Get("view_surface_id").v64, (int64_t)((uint64_t)kRefTagSurface << 32 | 0xFFFFFFFFu));
}

TEST_F(GlobalVarTest, TransitionKindFallsBackToZero)
{
    // Setting succeeds, yet the value does not stick: 3 reads back as 0.
    EXPECT_TRUE(Set("transition_kind", 3));
    EXPECT_EQ(Num("transition_kind"), 0);
}

TEST_F(GlobalVarTest, TextVariablesTakeStringsOnly)
{
    // The start texts of the legacy captions.
    EXPECT_EQ(Text("caption_score"), "Score: '");
    EXPECT_EQ(Text("caption_lives"), "Lives: ");
    EXPECT_EQ(Text("caption_health"), "Health: ");
    ASSERT_TRUE(SetV("caption_score", S("Points")));
    EXPECT_EQ(Text("caption_score"), "Points");
    EXPECT_FALSE(Set("caption_score", 5));  // a number's payload is never read as a text
    EXPECT_TRUE(Log::Has("caption_score: expected a string"));
    EXPECT_EQ(Text("caption_score"), "Points");
    ASSERT_TRUE(SetV("error_last", S("boom")));
    EXPECT_EQ(Text("error_last"), "boom");
    EXPECT_FALSE(Set("error_last", 1));
    // Stored as a truth value, so 0.5 reads back as 1 and not as the fraction.
    ASSERT_TRUE(Set("error_occurred", 0.5));
    EXPECT_EQ(Num("error_occurred"), 1);
}

TEST_F(GlobalVarTest, InputRanges)
{
    ASSERT_TRUE(Set("keyboard_key", 65));
    // A key code out of range is dropped silently: the set still returns true and the earlier 65
    // stays.
    ASSERT_TRUE(Set("keyboard_key", 300));
    EXPECT_EQ(Num("keyboard_key"), 65);
    ASSERT_TRUE(Set("mouse_button", 6));
    EXPECT_EQ(Num("mouse_button"), 0);
    // C3 A9 is a single two-byte UTF-8 character. The setter keeps the first whole character, not
    // the first byte, and drops the x.
    ASSERT_TRUE(SetV("keyboard_lastchar", S("\xC3\xA9x")));
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9");
    ASSERT_TRUE(Set("keyboard_lastchar", 66));  // not a string: kept
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9");
    ASSERT_TRUE(SetV("keyboard_lastchar", S("")));  // the empty text clears it
    EXPECT_EQ(Text("keyboard_lastchar"), "");
    std::string longText(1500, 'a');
    // Long text is cut to 1024 bytes instead of being refused.
    ASSERT_TRUE(SetV("keyboard_string", S(longText.c_str())));
    EXPECT_EQ(Text("keyboard_string").size(), 1024u);
    // Unlike keyboard_lastchar, which keeps its text when given a number, keyboard_string is
    // emptied by one.
    ASSERT_TRUE(Set("keyboard_string", 3));
    EXPECT_EQ(Text("keyboard_string"), "");
}

TEST_F(GlobalVarTest, ConstantsAndDirectories)
{
    RValue nan = Get("NaN");
    EXPECT_TRUE(std::isnan(nan.val));
    // The exact bits are checked because isnan accepts many patterns. This one is the quiet NaN
    // with a clear sign and no further payload.
    EXPECT_EQ(nan.v64, 0x7FF8000000000000ll);
    EXPECT_TRUE(std::isinf(Num("infinity")));
    EXPECT_EQ(Get("pointer_invalid").v64, -1);
    EXPECT_EQ(Get("pointer_null").Kind(), (uint32_t)VALUE_PTR);
    // Only the first SetWorkingDirectory call takes effect, so the stored folder is freed before
    // each new path is tried.
    Variable_BuiltIn_FreeWorkingDirectory();
    Variable_BuiltIn_SetWorkingDirectory("C:\\games\\data.win");
    // The file name is cut off after the last separator, and a backslash counts as one here even
    // on Linux.
    EXPECT_EQ(Text("working_directory"), "C:\\games\\");
    Variable_BuiltIn_SetWorkingDirectory("/other/place/data.win");  // only the first call counts
    EXPECT_EQ(Text("working_directory"), "C:\\games\\");
    Variable_BuiltIn_FreeWorkingDirectory();
    Variable_BuiltIn_SetWorkingDirectory("/opt/game/data.win");
    EXPECT_EQ(Text("working_directory"), "/opt/game/");
    Variable_BuiltIn_FreeWorkingDirectory();
    Variable_BuiltIn_SetWorkingDirectory("data.win");  // no folder: the current one
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string expect = cwd;
    // getcwd gives no trailing slash except for the root folder, where adding another would make
    // the expected text "//".
    if (expect.back() != '/') expect += '/';
    EXPECT_EQ(Text("working_directory"), expect);
    Variable_BuiltIn_FreeWorkingDirectory();
    std::string prog = Text("program_directory");
    ASSERT_FALSE(prog.empty());
    EXPECT_EQ(prog.back(), '/');
    // The runner's own temporary folder, once start-up has made it (undefined before).
    File_ForgetFolders();
    EXPECT_EQ(Get("temp_directory").Kind(), (uint32_t)VALUE_UNDEFINED);
    File_MakeTempDirectory();
    std::string tmp = Text("temp_directory");
    EXPECT_EQ(tmp, File_GetTempDirectory());
    EXPECT_EQ(tmp.back(), '/');
    // Removes the folder made above, so the test leaves nothing on disk.
    File_DeleteTempDirectory();
    EXPECT_EQ(Get("font_texture_page_size").Kind(), (uint32_t)VALUE_INT64);
}

TEST_F(GlobalVarTest, CacheFolderIsMadeOnFirstUse)
{
    // A writable array, because mkdtemp replaces the six X characters in place.
    char base[] = "/tmp/kzvarsXXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    // Neither deep nor cache exists yet, so the getter has to create the parent folders as well as
    // the last one.
    std::string cache = std::string(base) + "/deep/cache";
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. From here on, old
    // only tells whether the variable was set at all.
    std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // Folder paths are remembered once found, so they are forgotten after each change of the
    // environment to make the next read look again.
    File_ForgetFolders();
    File_SetSaveFolderName("");
    EXPECT_EQ(Get("cache_directory").Kind(), (uint32_t)VALUE_UNDEFINED);  // a game without a name has none
    File_SetSaveFolderName("vars_game");
    std::string got = Text("cache_directory");
    EXPECT_EQ(got, cache + "/vars_game/");
    struct stat st{};
    EXPECT_EQ(stat(got.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    File_ForgetFolders();
    // No process can create folders under /proc, not even root, so the failure does not depend on
    // who runs the test.
    setenv("XDG_CACHE_HOME", "/proc/no/such/place", 1);  // cannot be made: undefined
    EXPECT_EQ(Get("cache_directory").Kind(), (uint32_t)VALUE_UNDEFINED);
    File_SetSaveFolderName(nullptr);
    File_ForgetFolders();
    // A variable that was not set before is removed again, since an empty XDG_CACHE_HOME is not
    // the same state as a missing one.
    if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
    std::string rm = "rm -rf '" + std::string(base) + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
    std::string save = Text("game_save_id");
    EXPECT_EQ(save.back(), '/');
}

TEST_F(GlobalVarTest, LateRegistrationsFollowTheGlobalGroupReadOnly)
{
    // The order of this list is part of the test: entry k must sit at first + 1 + k, so a name
    // added or moved in the registration has to change here too.
    const char* late[] = {"os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height",
                          "rollback_current_frame", "rollback_confirmed_frame", "rollback_event_id",
                          "rollback_event_param", "rollback_game_running", "rollback_api_server", "wallpaper_config",
                          "wallpaper_subscription_data"};
    int32_t first = Variable_BuiltIn_Find("audio_bus_main");
    EXPECT_EQ(first, Variable_BuiltIn_Find("font_texture_page_size") + 1);
    for (int32_t k = 0; k < 14; ++k) {
        EXPECT_EQ(Variable_BuiltIn_Find(late[k]), first + 1 + k) << late[k];
        EXPECT_FALSE(Variable_BuiltIn_IsSettable(first + 1 + k)) << late[k];
    }
    // audio_bus_main and the 14 names after it make 15 entries, so nothing may be registered
    // behind wallpaper_subscription_data.
    EXPECT_EQ(Variable_BuiltIn_Count(), first + 15);
}

TEST_F(GlobalVarTest, PlatformVariablesDescribeLinux)
{
    EXPECT_EQ(Num("os_type"), 6);
    EXPECT_EQ(Num("os_device"), -1);
    EXPECT_EQ(Num("os_browser"), -1);
    EXPECT_EQ(Num("os_version"), Variable_BuiltIn_OsVersion());
    EXPECT_GT(Num("os_version"), 65536);  // a kernel of major version 1 or later
    const struct {
        const char* release;
        double want;
    } cases[] = {{"6.1.0-13-amd64", 6 * 65536 + 1}, {"5.15.90.1-microsoft", 5 * 65536 + 15}, {"4.19", 4 * 65536 + 19},
                 {"6", -1}, {"x.1", -1}, {"", -1}, {"6.", -1}};
    for (const auto& c : cases) EXPECT_EQ(Variable_BuiltIn_ParseKernelVersion(c.release), c.want) << c.release;
    EXPECT_EQ(Num("browser_width"), 0);  // no window yet
}

TEST_F(GlobalVarTest, RollbackAndWallpaperWithoutTheirModules)
{
    // With no hook installed each getter has to supply its own fallback, and the kind matters as
    // much as the value: int64 for the frames, bool for the running flag.
    RValue f = Get("rollback_current_frame");
    EXPECT_EQ(f.Kind(), (uint32_t)VALUE_INT64);
    EXPECT_EQ(f.v64, 0);
    EXPECT_EQ(Get("rollback_confirmed_frame").v64, -1);
    EXPECT_EQ(Get("rollback_event_id").v64, 0);
    RValue p = Get("rollback_event_param");
    EXPECT_EQ(p.Kind(), (uint32_t)VALUE_OBJECT);
    // The fallback is an object value with a null pointer inside, not undefined, so code that
    // reads it must check the pointer.
    EXPECT_EQ(p.obj, nullptr);
    RValue r = Get("rollback_game_running");
    EXPECT_EQ(r.Kind(), (uint32_t)VALUE_BOOL);
    EXPECT_EQ(r.val, 0);
    EXPECT_EQ(Text("rollback_api_server"), std::string("https://") + kRollbackDefaultApiHost);
    Variable_BuiltIn_Hooks().rollbackApiHost = [] { return "stage.example"; };
    Variable_BuiltIn_Hooks().rollbackConfirmedFrame = [] { return int64_t(41); };
    EXPECT_EQ(Text("rollback_api_server"), "https://stage.example");
    EXPECT_EQ(Get("rollback_confirmed_frame").v64, 41);
    bool ok = true;
    Get("wallpaper_config", kBuiltinNoArrayIndex, &ok);
    // Unlike the rollback variables, this one has no fallback value: the read is refused and logs
    // an error.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Log::Has("wallpaper_config: no configuration has been set"));
    Variable_BuiltIn_Hooks().wallpaperSubscriptionData = [](RValue* out) {
        RValue_SetReal(out, 5);
        return true;
    };
    EXPECT_EQ(Num("wallpaper_subscription_data"), 5);
    EXPECT_EQ(Get("audio_bus_main").Kind(), (uint32_t)VALUE_UNDEFINED);  // no audio: undefined
    // Static, so the address handed out by the hook stays valid after the test body has ended.
    static KZObjectBase mainBus(0, VALUE_UNSET);
    Variable_BuiltIn_Hooks().mainBus = [] { return &mainBus; };  // what the audio module installs
    RValue bus = Get("audio_bus_main");
    EXPECT_EQ(bus.Kind(), (uint32_t)VALUE_OBJECT);
    EXPECT_EQ(bus.obj, &mainBus);
    // The hooks are shared by the whole process and TearDown does not reset them here, so the
    // lambdas are replaced with defaults before the next test.
    Variable_BuiltIn_Hooks() = BuiltinVariableHooks();
}

TEST_F(GlobalVarTest, ViewCurrentComesFromTheRoomRenderer)
{
    EXPECT_EQ(Num("view_current"), 0);
    Variable_BuiltIn_Hooks().currentView = [] { return 3; };
    EXPECT_EQ(Num("view_current"), 3);
    CRoom* room = g_RunRoom;
    g_RunRoom = nullptr;
    // The missing room takes precedence: the hook is still installed and would answer 3, yet the
    // result is -1.
    EXPECT_EQ(Num("view_current"), -1);
    // Put back before TearDown runs, so the fixture ends with the room it loaded.
    g_RunRoom = room;
    Variable_BuiltIn_Hooks() = BuiltinVariableHooks();
}

TEST_F(GlobalVarTest, SaveAreaIsTheShellsSavePrefix)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    // The prefix is remembered once worked out, so it has to be reset for the new XDG_DATA_HOME to
    // be seen, and again at the end so that /srv/data does not reach other tests.
    GameFolders_ResetSavePrefix();
    std::string want = GameFolders_GetSavePrefix(Game_GetHeader().projectName);
    std::string got = Text("game_save_id");
    // The prefix can be empty, and then there is no exact text to compare with. The variable must
    // still name a folder, so the closing slash is checked instead.
    if (want.empty())
        EXPECT_EQ(got.back(), '/');
    else
        EXPECT_EQ(got, want);
    EXPECT_EQ(got.find('\\'), std::string::npos);
    GameFolders_ResetSavePrefix();
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}
