// Start-up around the game: the at-sign file mover in the game's folder, the save-area prefix, the
// quit signal's grace time, and the raise path of script errors (an unhandled error in an event
// ends the process with 1 and the report).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"
#include "host/crash/CrashHandler.h"
#include "host/system/QuitSignal.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/buffer/BufferTable.h"
#include "runner/code/VM_Entry.h"
#include "runner/extension/Extension.h"
#include "runner/flex/FlexPanel.h"
#include "runner/function/TimeSource.h"
#include "runner/instance/Instance.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/layer/Layer.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/platform/GameFolders.h"
#include "runner/run/CommandLine.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Run.h"
#include "runner/ui/UILayer.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "common/BuiltinCall.h"
#include "common/RunnerProcess.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"
#include "tests/common/ScratchFiles.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// An unhandled script error ends the process with exit(1) from inside the frame, so what the
// abandoned frames held is never freed; the leak checker would turn that exit code into its own.
void IgnoreLeaksInThisChild()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}
}  // namespace

namespace fs = std::filesystem;

namespace {

// A fresh folder under the test's binary folder.
fs::path TempFolder(const char* name)
{
    fs::path p = fs::path(KZ_TEST_BINARY_DIR) / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void Touch(const fs::path& p, const char* text = "x")
{
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr) << p;
    std::fputs(text, f);
    std::fclose(f);
}

std::string ReadAll(const fs::path& p)
{
    std::string s;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char b[256];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
        std::fclose(f);
    }
    return s;
}

}  // namespace

TEST(AtSignMover, UnpacksOnlyPlainWritableFilesOfTheGameFolder)
{
    fs::path dir = TempFolder("atsign");
    Touch(dir / "a@b@c", "abc");
    Touch(dir / "plain.txt");
    Touch(dir / "ro@x");
    chmod((dir / "ro@x").c_str(), 0444);
    Touch(dir / ".hidden@x");
    Touch(dir / "up@..@evil");        // a ".." step would leave the folder
    Touch(dir / "@lead");              // empty first part
    Touch(dir / "trail@");             // empty last part
    fs::create_directory(dir / "sub@dir");
    Touch(dir / "target");
    fs::create_symlink(dir / "target", dir / "link@t");
    Touch(dir / "keep@same", "new");  // its target already exists and must not be replaced
    fs::create_directory(dir / "keep");
    Touch(dir / "keep" / "same", "old");
    fs::create_symlink("/tmp", dir / "out");
    Touch(dir / "out@escape");         // a folder step that is a link is not followed

    // The current folder is somewhere else: it must not be touched.
    fs::path cwd = TempFolder("atsign_cwd");
    Touch(cwd / "m@n");
    fs::path oldCwd = fs::current_path();
    fs::current_path(cwd);
    int moved = GameFolders_MoveAtSignFiles(dir.c_str());
    fs::current_path(oldCwd);

    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ReadAll(dir / "a" / "b" / "c"), "abc");
    EXPECT_FALSE(fs::exists(dir / "a@b@c"));
    for (const char* same : {"plain.txt", "ro@x", ".hidden@x", "up@..@evil", "@lead", "trail@", "sub@dir",
                             "keep@same", "out@escape"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / same))) << same;
    EXPECT_TRUE(fs::is_symlink(dir / "link@t"));
    EXPECT_FALSE(fs::exists(dir / "link"));
    EXPECT_EQ(ReadAll(dir / "keep" / "same"), "old");
    EXPECT_FALSE(fs::exists("/tmp/escape"));
    EXPECT_TRUE(fs::exists(cwd / "m@n"));
    EXPECT_FALSE(fs::exists(cwd / "m"));
    EXPECT_EQ(GameFolders_MoveAtSignFiles((dir / "missing").c_str()), 0);
    chmod((dir / "ro@x").c_str(), 0644);
}

TEST(SavePrefix, FollowsXdgDataHomeThenHome)
{
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        const char* xdg;   // null: unset
        const char* home;
        const char* name;
        const char* want;
    } cases[] = {
        {"/data/xdg", "/home/u", "mygame", "/data/xdg/mygame/"},
        {"/data/xdg/", "/home/u", "mygame", "/data/xdg/mygame/"},
        {nullptr, "/home/u", "mygame", "/home/u/.local/share/mygame/"},
        {"relative/dir", "/home/u", "mygame", "/home/u/.local/share/mygame/"},  // not absolute: ignored
        {nullptr, nullptr, "mygame", ""},
        {"/data/xdg", "/home/u", "", ""},
        {"/data/xdg", "/home/u", "../up", ""},
        {"/data/xdg", "/home/u", "..", ""},
        {"/data/xdg", "/home/u", ".", ""},
        // A backslash separates folders for the file-name resolution: no form of it may make the
        // name more than one plain component.
        {"/data/xdg", "/home/u", "..\\up", ""},
        {"/data/xdg", "/home/u", "a\\..\\..\\b", ""},
        {"/data/xdg", "/home/u", "..\\..\\x", ""},
        {"/data/xdg", "/home/u", "a/..\\b", ""},
        {"/data/xdg", "/home/u", "a\\", ""},
        {"/data/xdg", "/home/u", "my game..", "/data/xdg/my game../"},
    };
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1); else unsetenv("XDG_DATA_HOME");
        if (c.home) setenv("HOME", c.home, 1); else unsetenv("HOME");
        GameFolders_ResetSavePrefix();
        EXPECT_EQ(GameFolders_GetSavePrefix(c.name), c.want) << (c.xdg ? c.xdg : "-") << " " << c.name;
    }
    // Computed once: a later change of the environment keeps the cached prefix until a reset.
    setenv("XDG_DATA_HOME", "/first", 1);
    GameFolders_ResetSavePrefix();
    EXPECT_EQ(GameFolders_GetSavePrefix("g"), "/first/g/");
    setenv("XDG_DATA_HOME", "/second", 1);
    EXPECT_EQ(GameFolders_GetSavePrefix("g"), "/first/g/");
    EXPECT_EQ(GameFolders_GetSavePrefix(nullptr), "/first/g/");
    GameFolders_ResetSavePrefix();
    if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

// One SIGTERM ends a process stuck in a blocking call that no pump returns from (here a read of a
// pipe nobody writes, retried on EINTR as careful code does): after the grace time it exits with
// 128 + 15. Without the grace timer the child would wait until the test kills it.
TEST(QuitSignalGrace, OneSignalEndsAProcessStuckInABlockingCall)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QuitSignal_Clear();
        QuitSignal_SetGraceSeconds(1);
        QuitSignal_Install();
        raise(SIGTERM);
        char c;
        for (;;)
            if (read(fds[0], &c, 1) >= 0 || errno != EINTR) _exit(3);
    }
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {  // at most 10 s
        done = waitpid(child, &status, WNOHANG);
        if (done == 0) usleep(10000);
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(fds[0]);
    close(fds[1]);
    ASSERT_NE(done, 0) << "the child was still waiting after 10 s";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

namespace {

// Writes a game from its JSON description into the test's binary folder; returns the path.
std::string WriteGame(const char* file, const std::string& json) { return WriteJsonGameFile(file, json); }

void StderrDisplay(const char* text, bool) { std::fprintf(stderr, "%s", text); }

// Starts the game the way the executable does (no frames unless asked).
void StartGame(const std::string& path)
{
    std::vector<std::string> args = {"-game", path};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
}

// Runs the game in a child that shows reports on stderr: the script error must end it with exit
// code 1 and a report matching the pattern, within its start and the given frames (7: the error
// was swallowed; 8: the game ended some other way first).
void ExpectErrorExit(const std::string& path, int frames, const char* report)
{
    EXPECT_EXIT(
        {
            IgnoreLeaksInThisChild();
            Exceptions_SetErrorDisplay(StderrDisplay);
            StartGame(path);
            if (!Run_IsRunning()) std::exit(8);
            for (int k = 0; k < frames; ++k) Run_MainLoopIteration();
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), report);
}

}  // namespace

TEST(RaisePath, ScriptErrorInCreateEventExitsWithOneAndTheReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = WriteGame("bad_create.win", R"({
      "name": "badcreate",
      "objects": [{"name": "obj_bad", "events": [
        {"type": "create", "asm": "push.s \"not a room\"\nconv.s.v\ncall.i room_goto/1\npopz.v"}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_bad", "x": 0, "y": 0}]}]
    })");
    ASSERT_FALSE(path.empty());
    // The event's byte code unit vxl_Object_obj_bad_Create_0 ends with 0: the action number it names.
    ExpectErrorExit(path, 0, "ERROR in action number 0\nof  ?Create Event for object obj_bad:\nroom_goto argument 1 incorrect type");
}

TEST(RaisePath, ScriptErrorInStepEventExitsWithOneAndTheReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = WriteGame("bad_step.win", R"({
      "name": "badstep",
      "objects": [{"name": "obj_bad", "events": [
        {"type": "step", "subtype": 2, "asm": "push.s \"nope\"\nconv.s.v\ncall.i room_goto/1\npopz.v"}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_bad", "x": 0, "y": 0}]}]
    })");
    ASSERT_FALSE(path.empty());
    ExpectErrorExit(path, 3, "ERROR in action number 2\nof  Step Event2 for object obj_bad:\nroom_goto argument 1 incorrect type");
}

// The report of an error in room creation code: the room's head, the message, an empty line, and
// the failing unit while byte code runs.
TEST(RaisePath, ScriptErrorInRoomCreationCodeNamesTheRoom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = WriteGame("bad_room_code.win", R"({
      "name": "badroomcode",
      "rooms": [{"name": "rm_only", "creation_code": "push.s \"x\"\nconv.s.v\ncall.i room_goto/1\npopz.v"}]
    })");
    ASSERT_FALSE(path.empty());
    ExpectErrorExit(path, 0, "FATAL ERROR in Room Creation Code for room rm_only\n\n\nroom_goto argument 1 incorrect type [^\n]*\n\nat vxl_RoomCC_rm_only_Create\n");
}

// An error in a timeline's moment names the moment's step and the timeline, not an object event.
TEST(RaisePath, ScriptErrorInTimelineMomentNamesTheTimeline)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = WriteGame("bad_moment.win", R"({
      "name": "badmoment",
      "timelines": [{"name": "tl_bad", "moments": [
        {"time": 2, "asm": "push.s \"x\"\nconv.s.v\ncall.i room_goto/1\npopz.v"}]}],
      "objects": [{"name": "obj_player", "events": [
        {"type": "create", "subtype": 0, "asm": "push.d 0.0\nconv.d.v\npop.v.v self.timeline_index\npush.b true\nconv.b.v\npop.v.v self.timeline_running"}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_player", "x": 0, "y": 0}]}]
    })");
    ASSERT_FALSE(path.empty());
    ExpectErrorExit(path, 5, "ERROR in action number 1\nat time step2 of time line tl_bad:\nroom_goto argument 1 incorrect type");
}

namespace {

void ShutDown()
{
    if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

// Three rooms; global scripts given as assembly, in their order.
std::string GlobalScriptGame(const char* file, const std::vector<std::string>& scripts)
{
    std::string json = R"({"name": "globals", "global_scripts": [)";
    for (size_t k = 0; k < scripts.size(); ++k) {
        json += (k ? ", " : "");
        json += R"({"name": "init)" + std::to_string(k) + R"(", "asm": ")" + scripts[k] + "\"}";
    }
    json += R"(], "rooms": [{"name": "rm_a"}, {"name": "rm_b"}, {"name": "rm_c"}]})";
    return WriteGame(file, json);
}

}  // namespace

TEST(GlobalInit, GlobalScriptsRunInOrderBeforeTheFirstRoom)
{
    // Each asks for a room; the last request stands when the game starts.
    std::string path = GlobalScriptGame("globals_order.win", {"pushi.e 1\\nconv.i.v\\ncall.i room_goto/1\\npopz.v",
                                                               "pushi.e 2\\nconv.i.v\\ncall.i room_goto/1\\npopz.v"});
    ASSERT_FALSE(path.empty());
    StartGame(path);
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 2);
    ShutDown();
}

TEST(GlobalInit, GameEndInAGlobalScriptStopsTheRestAndTheStart)
{
    std::string path = GlobalScriptGame("globals_end.win", {"call.i game_end/0\\npopz.v",
                                                             "pushi.e 1\\nconv.i.v\\ncall.i room_goto/1\\npopz.v"});
    ASSERT_FALSE(path.empty());
    StartGame(path);
    EXPECT_FALSE(Run_IsRunning());
    EXPECT_FALSE(Run_GameStarted());
    EXPECT_EQ(Run_GetCurrentRoomIndex(), -1);
    ShutDown();
}

namespace {
std::vector<int32_t> g_created;  // instance ids whose create event ran
void CountCreates(CInstance* inst, int32_t type, int32_t)
{
    if (type == 0) g_created.push_back(inst->id);
}
}  // namespace

TEST(PersistentRoom, KeepsItsInstancesAndSkipsCreateOnReturn)
{
    std::string path = WriteGame("persistent_room.win", R"({
      "name": "persist",
      "objects": [{"name": "obj_p", "events": [{"type": "create"}]}],
      "rooms": [
        {"name": "rm_kept", "persistent": true, "instances": [{"object": "obj_p", "x": 10, "y": 20}]},
        {"name": "rm_plain", "instances": [{"object": "obj_p", "x": 30, "y": 40}]}
      ]
    })");
    ASSERT_FALSE(path.empty());
    g_created.clear();
    Run_SetEventHook(CountCreates);
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    ASSERT_EQ(g_created.size(), 1u);
    int32_t keptId = g_created[0];
    CInstance* kept = Instance_FindById(keptId);
    ASSERT_NE(kept, nullptr);
    kept->x = 99;  // a change the room must keep

    auto go = [](int32_t room) {
        Run_RequestRoom(room);
        Run_MainLoopIteration();
        return Run_GetCurrentRoomIndex();
    };
    ASSERT_EQ(go(1), 1);
    ASSERT_EQ(g_created.size(), 2u);
    int32_t plainId = g_created[1];
    EXPECT_EQ(Instance_FindById(keptId), nullptr);  // away from its room: out of the id map
    ASSERT_EQ(go(0), 0);
    EXPECT_EQ(g_created.size(), 2u);             // no create on return
    EXPECT_EQ(Instance_FindById(keptId), kept);      // the same instance, state kept
    EXPECT_EQ(kept->x, 99);
    ASSERT_EQ(go(1), 1);
    ASSERT_EQ(g_created.size(), 3u);             // the plain room starts fresh
    EXPECT_EQ(g_created[2], plainId);
    CInstance* fresh = Instance_FindById(plainId);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->x, 30);
    Run_SetEventHook(nullptr);
    ShutDown();
}

TEST(PersistentRoom, BodiesFollowTheRoomTheyAreIn)
{
    // A persistent physics instance walks from a kept room into a plain one and back: in each room
    // its body (and the body of the kept room's own instance) lives in that room's world.
    std::string path = WriteGame("persistent_physics.win", R"({
      "name": "persist_physics",
      "sprites": [{"name": "spr_box", "frames": [null], "size": [16, 16]}],
      "objects": [
        {"name": "obj_walker", "sprite": "spr_box", "persistent": true,
         "physics": {"vertices": [[0, 0], [16, 0], [16, 16], [0, 16]]}},
        {"name": "obj_box", "sprite": "spr_box", "physics": {"vertices": [[0, 0], [16, 0], [16, 16], [0, 16]]}}
      ],
      "rooms": [
        {"name": "rm_kept", "persistent": true, "physics": {},
         "instances": [{"object": "obj_walker", "x": 10, "y": 20}, {"object": "obj_box", "x": 50, "y": 20}]},
        {"name": "rm_plain", "physics": {}}
      ]
    })");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    CRoom* kept = g_RunRoom;
    ASSERT_NE(kept->physicsWorld, nullptr);
    CInstance* walker = kept->active.head;
    ASSERT_NE(walker, nullptr);
    CInstance* box = walker->next;
    ASSERT_NE(box, nullptr);
    auto inWorld = [](const CInstance* i, const CRoom* room) {
        return i->physics && i->physics->body && i->physics->world == room->physicsWorld;
    };
    ASSERT_TRUE(inWorld(walker, kept));
    ASSERT_TRUE(inWorld(box, kept));
    auto go = [](int32_t room) {
        Run_RequestRoom(room);
        Run_MainLoopIteration();
        return Run_GetCurrentRoomIndex();
    };
    ASSERT_EQ(go(1), 1);
    EXPECT_TRUE(inWorld(walker, g_RunRoom));
    EXPECT_EQ(box->physics, nullptr);  // the kept room's instance has no body while its room waits
    ASSERT_EQ(go(0), 0);
    ASSERT_EQ(g_RunRoom, kept);
    EXPECT_TRUE(inWorld(walker, kept));
    EXPECT_TRUE(inWorld(box, kept));
    ShutDown();
}

TEST(PersistentRoom, CarriedInstancesFindTheirLayerByName)
{
    // The walker stands on "Actors". In the next room a layer with its old layer's id has another
    // name, and "actors" (another case) lies elsewhere: it joins "actors". A room without such a
    // layer gets a new layer of that name at the walker's depth.
    std::string path = WriteGame("persistent_layers.win", R"({
      "name": "persist_layers",
      "objects": [{"name": "obj_walker", "persistent": true}],
      "rooms": [
        {"name": "rm_a", "instances": [{"object": "obj_walker", "x": 10, "y": 20, "id": 100001}],
         "layers": [{"name": "Actors", "id": 10, "depth": 100, "instances": [100001]}]},
        {"name": "rm_b", "layers": [{"name": "Zone", "id": 10, "depth": 0}, {"name": "actors", "id": 11, "depth": 50}]},
        {"name": "rm_c", "layers": [{"name": "Ground", "id": 20, "depth": 0}]}
      ]
    })");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    CInstance* walker = Instance_FindById(100001);
    ASSERT_NE(walker, nullptr);
    auto layerName = [](const CInstance* i) -> std::string {
        CLayer* l = LayerManager::GetLayerFromID(g_RunRoom, i->layer);
        return l && l->name ? l->name : "<none>";
    };
    EXPECT_EQ(layerName(walker), "Actors");
    auto go = [](int32_t room) {
        Run_RequestRoom(room);
        Run_MainLoopIteration();
        return Run_GetCurrentRoomIndex();
    };
    ASSERT_EQ(go(1), 1);
    ASSERT_EQ(Instance_FindById(100001), walker);
    EXPECT_EQ(layerName(walker), "actors");
    EXPECT_EQ(walker->depth, 50);
    ASSERT_EQ(go(2), 2);
    EXPECT_EQ(layerName(walker), "actors");  // the name of the layer it last stood on
    CLayer* made = LayerManager::GetLayerFromID(g_RunRoom, walker->layer);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->depth, 50);
    EXPECT_EQ(LayerManager::GetLayerFromName(g_RunRoom, "Ground")->depth, 0);
    ShutDown();
}

// A depth set in an event takes the instance to a layer of that depth once the pass has ended:
// within the pass `layer` still names the layer it stands on, and a copy made then joins that
// layer and takes its depth (the copy keeps the source's layer, and joining a layer sets the
// depth), while the source moves on to a layer of depth 50.
TEST(DepthChange, TheLayerFollowsAfterThePassAndACopyJoinsTheLayerItWasOn)
{
    std::string path = WriteGame("depth_copy.win", R"({
      "name": "depth_copy",
      "objects": [{"name": "obj_a", "events": [{"type": "create", "asm":
        "pushi.e 50\npop.v.i self.depth\npush.v self.layer\npop.v.v global.seen\npushi.e 0\nconv.i.v\ncall.i instance_copy/1\npop.v.v global.copy"}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj_a", "x": 0, "y": 0, "id": 100001}],
                 "layers": [{"name": "Actors", "id": 10, "depth": 100, "instances": [100001]}]}]
    })");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    const RValue* seen = GC_GetGlobalObject()->FindMapVar(Variable_FindSlot("seen"));
    const RValue* copyRef = GC_GetGlobalObject()->FindMapVar(Variable_FindSlot("copy"));
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(copyRef, nullptr);
    EXPECT_EQ(int32_t(seen->v64 & 0xFFFFFFFF), 10);
    CInstance* source = Instance_FindById(100001);
    CInstance* copy = Instance_FindById(int32_t(copyRef->v64 & 0xFFFFFFFF));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    CLayer* sourceLayer = LayerManager::GetLayerFromID(g_RunRoom, source->layer);
    ASSERT_NE(sourceLayer, nullptr);
    EXPECT_TRUE(sourceLayer->dynamic);
    EXPECT_EQ(sourceLayer->depth, 50);
    EXPECT_EQ(source->depth, 50);
    EXPECT_EQ(copy->layer, 10);
    EXPECT_EQ(copy->depth, 100);
    ShutDown();
}

TEST(PersistentRoom, GameEndCleansUpPersistentInstancesAfterTheGameEndEvent)
{
    // The game-end event sets x to 1 and the clean-up event adds 100 into a global (both
    // instances are gone once the game has ended): 101 shows both ran, in that order. A plain
    // instance gets its clean-up from its room.
    const auto events = [](const char* global) {
        return std::string(R"([{"type": "other", "subtype": 3, "asm": "pushi.e 1\npop.v.i self.x"},
        {"type": "cleanup", "asm": "push.v self.x\npushi.e 100\nadd.i.v\npop.v.v global.)") + global + "\"}]";
    };
    std::string path = WriteGame("persistent_cleanup.win", std::string(R"({
      "name": "persist_cleanup",
      "objects": [{"name": "obj_keep", "persistent": true, "events": )") + events("kept_x") + R"(},
                  {"name": "obj_plain", "events": )" + events("plain_x") + R"(}],
      "rooms": [{"name": "rm_a", "instances": [{"object": "obj_keep", "x": 0, "y": 0, "id": 100001},
                                                {"object": "obj_plain", "x": 0, "y": 0, "id": 100002}]}]
    })");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    ASSERT_NE(Instance_FindById(100001), nullptr);
    ASSERT_NE(Instance_FindById(100002), nullptr);
    Run_EndGame();
    for (const char* global : {"kept_x", "plain_x"}) {
        const RValue* sum = GC_GetGlobalObject()->FindMapVar(Variable_FindSlot(global));
        ASSERT_NE(sum, nullptr) << global;
        EXPECT_EQ(RValue_ToReal(sum), 101) << global;
    }
    Runner_Shutdown();
    Run_ResetGlobals();
}

namespace {
// Writes a one-room game with an extension package "Ending" whose file's finalisation function is
// "ending_final" and, when one is named, its initialisation function (scripts, through the hooks the
// test installs); the room holds one instance whose create event counts itself in global
// "created". A global script's assembly, when given, runs before the first room. Returns the game's
// path.
std::string WriteFinaliserGame(const char* file, const char* initFunction = "", const char* globalScript = "")
{
    kztools::CGame game;
    kztools::SJsonLoad load;
    std::string error;
    std::string json = R"({"name": "finaliser",
      "objects": [{"name": "obj_count", "events": [{"type": "create", "asm": "pushi.e 1\npop.v.i global.created"}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj_count", "x": 0, "y": 0}]}])";
    if (*globalScript) json += std::string(R"(, "global_scripts": [{"name": "init0", "asm": ")") + globalScript + "\"}]";
    json += "}";
    EXPECT_TRUE(kztools::GameJson_Parse(json, KZ_TEST_BINARY_DIR, game, load, error)) << error;
    kztools::SExtensionPackage package;
    package.name = "Ending";
    package.owner = "x";
    kztools::SExtensionFile extFile;
    extFile.fileName = "ending.vxl";
    extFile.finalFunction = "ending_final";
    extFile.initFunction = initFunction;
    package.files.push_back(extFile);
    game.extensions.push_back(package);
    std::vector<uint8_t> bytes;
    if (!kztools::DataWin_Build(game, {}, bytes, error)) {
        ADD_FAILURE() << error;
        return "";
    }
    const std::string path = kz_test_paths::ScratchPath(file);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

int32_t FinaliserScript(const char* name)
{
    if (std::strcmp(name, "vxl_Script_ending_final") == 0) return 0;
    return std::strcmp(name, "vxl_Script_ending_init") == 0 ? 1 : -1;
}
}  // namespace

// Game end drops the pending delayed calls once the extensions' finalisation has run: a finaliser
// still sees them, and one it adds goes with them (they were dropped before it ran).
TEST(GameEnd, PendingDelayedCallsAreDroppedAfterTheExtensionsFinalisation)
{
    const std::string path = WriteFinaliserGame("finaliser.win");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    static size_t seen;
    seen = 0;
    Extension_SetScriptHooks(FinaliserScript, [](int32_t, CInstance*, CInstance*) {
        seen = TimeSource_GetRoot(kTimeSourceCallLaterId)->children.size();
        RValue callback;
        RValue_SetReal(&callback, 0);
        TimeSource_CallLater(60, kTimeSourceSeconds, &callback, false);
        return true;
    });
    RValue callback;
    RValue_SetReal(&callback, 0);
    ASSERT_GE(TimeSource_CallLater(60, kTimeSourceSeconds, &callback, true), 0);
    Run_EndGame();
    Extension_SetScriptHooks(nullptr, nullptr);
    EXPECT_EQ(seen, 1u);
    EXPECT_TRUE(TimeSource_GetRoot(kTimeSourceCallLaterId)->children.empty());
    Runner_Shutdown();
    Run_ResetGlobals();
    // The packages end with their game: a later game of this process that has none sees none.
    EXPECT_EQ(Extension_GetPackageCount(), 0);
    const std::string plain = WriteGame("no_extensions.win", R"({"name": "plain", "rooms": [{"name": "rm"}]})");
    ASSERT_FALSE(plain.empty());
    StartGame(plain);
    ASSERT_TRUE(Run_IsRunning());
    EXPECT_EQ(Extension_GetPackageCount(), 0);
    EXPECT_EQ(builtin_call::Num(builtin_call::Call("extension_exists", {"Ending"})), 0.0);
    ShutDown();
    std::remove(path.c_str());
}

// The final full collection belongs to the clean-up that runs only when every finaliser succeeded;
// the game's buffers are freed either way, after the finalisers (which may still read them).
TEST(GameEnd, FinalCollectionOnlyAfterSuccessfulFinalisersAndBuffersOutliveThem)
{
    const std::string path = WriteFinaliserGame("finaliser_fails.win");
    ASSERT_FALSE(path.empty());
    static std::string errors;
    static bool bufferSeen;
    static bool finaliserResult;
    for (bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds ? "finaliser succeeds" : "finaliser fails");
        errors.clear();
        bufferSeen = false;
        finaliserResult = succeeds;
        StartGame(path);
        ASSERT_TRUE(Run_IsRunning());
        static int32_t buffer;
        buffer = Buffer_Create(16, 1, 1);
        ASSERT_GE(buffer, 0);
        Extension_SetScriptHooks(FinaliserScript, [](int32_t, CInstance*, CInstance*) {
            bufferSeen = Buffer_Get(buffer) != nullptr;
            return finaliserResult;
        });
        VMErrorHandler old = VM_SetErrorHandler([](const char* m) { errors += m; });
        const GCStats before = GC_GetStats();
        Run_EndGame();
        const GCStats after = GC_GetStats();
        VM_SetErrorHandler(old);
        Extension_SetScriptHooks(nullptr, nullptr);
        EXPECT_TRUE(bufferSeen);
        EXPECT_EQ(Buffer_Get(buffer), nullptr);
        if (succeeds) {
            EXPECT_EQ(errors, "");
            EXPECT_EQ(after.gc_frame, before.gc_frame + 1);
            EXPECT_EQ(after.generation_collected, 4);
        } else {
            EXPECT_NE(errors.find("Error running extension script"), std::string::npos) << errors;
            EXPECT_EQ(after.gc_frame, before.gc_frame);
        }
        Runner_Shutdown();
        Run_ResetGlobals();
    }
    std::remove(path.c_str());
}

// An extension whose initialisation fails stops the game's start before any room when its error
// report returns (as a muted report does): no room is entered and no placed instance is created.
TEST(GameStart, FailedExtensionInitialisationEntersNoRoom)
{
    const std::string path = WriteFinaliserGame("initialiser_fails.win", "ending_init");
    ASSERT_FALSE(path.empty());
    static int32_t initRuns;
    initRuns = 0;
    Extension_SetScriptHooks(FinaliserScript, [](int32_t index, CInstance*, CInstance*) {
        if (index != kFunctionIndexScript + 1) return true;  // the finaliser succeeds
        ++initRuns;
        return false;
    });
    VM_SetErrorMuted(true);
    StartGame(path);
    VM_SetErrorMuted(false);
    EXPECT_EQ(initRuns, 1);
    EXPECT_EQ(g_RunRoom, nullptr);
    EXPECT_EQ(GC_GetGlobalObject()->FindMapVar(Variable_FindSlot("created")), nullptr);
    // The loop goes on without a room (nothing to step or draw) until the game is ended.
    for (int k = 0; k < 3; ++k) Run_MainLoopIteration();
    EXPECT_EQ(g_RunRoom, nullptr);
    ShutDown();
    Extension_SetScriptHooks(nullptr, nullptr);
    std::remove(path.c_str());
}

// Through the host loop: a game that ran ends through the game end even when it never entered a
// room, so the extensions' finalisers run once; the child's exit code carries how often.
TEST(GameEnd, HostLoopEndsAGameThatEnteredNoRoom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* initFunction;
        const char* globalScript;
    };
    const Case cases[] = {
        {"game_end in a global script", "", "call.i game_end/0\\npopz.v"},
        {"extension initialisation fails", "ending_init", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFinaliserGame("no_room.win", c.initFunction, c.globalScript);
        ASSERT_FALSE(path.empty());
        EXPECT_EXIT(
            {
                IgnoreLeaksInThisChild();  // the process ends with std::exit, not through the test's end
                static int finals;
                finals = 0;
                Extension_SetScriptHooks(FinaliserScript, [](int32_t index, CInstance*, CInstance*) {
                    if (index == kFunctionIndexScript + 1) return false;  // the initialiser fails
                    ++finals;
                    return true;
                });
                VM_SetErrorMuted(true);
                App_RunnerMain({"-game", path, "-headless", "-fixedstep", "-frames", "2"}, "", AppStart());
                std::exit(10 + finals);
            },
            ::testing::ExitedWithCode(11), "");
        std::remove(path.c_str());
    }
}

TEST(CollectorThread, RunsWithTheGameAndIsJoinedAtShutdownAndAtExit)
{
    std::string path = WriteGame("gc_thread.win", R"({
      "name": "gcthread",
      "objects": [{"name": "obj_s", "events": [{"type": "step", "subtype": 0}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_s", "x": 0, "y": 0}]}]
    })");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    EXPECT_TRUE(GC_ThreadRunning());
    for (int k = 0; k < 5; ++k) Run_MainLoopIteration();
    ShutDown();
    EXPECT_FALSE(GC_ThreadRunning());
    // Leaving the process from inside a run (as game end paths and the error path do) joins the
    // thread before the statics go: the exit is clean, with the given code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            IgnoreLeaksInThisChild();  // the process ends with std::exit mid-game
            StartGame(path);
            if (!GC_ThreadRunning()) std::exit(9);
            for (int k = 0; k < 5; ++k) Run_MainLoopIteration();
            std::exit(4);
        },
        ::testing::ExitedWithCode(4), "");
}

namespace {
ScriptTraceFrame g_outerFrame{nullptr, "vxl_Object_obj_a_Step_0", 3};
ScriptTraceFrame g_innerFrame{&g_outerFrame, "vxl_Script_scr_inner", -1};
}  // namespace

TEST(CrashReport, NamesTheScriptCallStackInnermostFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CrashOptions options;
            options.fd = 2;
            Crash_Install(options);
            Crash_SetScriptStackWriter(Run_WriteCrashScriptStack);
            ScriptTraceFrame* saved = *g_ppScriptTraceHead;
            *g_ppScriptTraceHead = &g_innerFrame;
            std::raise(SIGSEGV);
            *g_ppScriptTraceHead = saved;
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "VXL stack frame is!\nvxl_Script_scr_inner\nvxl_Object_obj_a_Step_0 \\(line 3\\)\n");
}

namespace {

// A one-room game with one UI layer; `vars` are instance variables its object's create event sets,
// which come before any name added at run time in the game's variable table.
std::string UILayerGame(const char* file, const std::vector<std::string>& vars)
{
    std::string code;
    for (const std::string& v : vars) code += "pushi.e 1\\nconv.i.v\\npop.v.v self." + v + "\\n";
    std::string json = R"({"name": "uilayers", "objects": [{"name": "obj_v", "events": [{"type": "create", "asm": ")" +
                       code + R"("}]}], "rooms": [{"name": "rm", "instances": [{"object": "obj_v", "x": 0, "y": 0}]}],
      "ui_layers": [{"name": "Menu", "type": 1, "children": [{"kind": "panel", "name": "box"}]}]})";
    return WriteGame(file, json);
}

// A style struct applied to a fresh node: the error text ("" when every key was known) and the
// node's laid-out height.
std::pair<std::string, float> ApplyHeight()
{
    RValue style = builtin_call::Call("json_parse", {R"({"height": 40})"});
    FlexNode node = FlexPanel_CreateNode(nullptr);
    FlexPanel_StructToNode(node, &style);
    std::string error = FlexPanel_GetLastError();
    FlexPanel_CalculateLayout(node, 100, 100, 1);
    float layout[4] = {};
    FlexPanel_GetLayout(node, layout);
    FlexPanel_FreeNode(node, true);
    RValue_Free(&style);
    return {error, layout[3]};
}

}  // namespace

TEST(GameInProcess, SecondGameHasOnlyItsOwnUILayersAndStyleKeys)
{
    // The first game's names shift every later variable id: the second game must look the style
    // keys up again, and must not keep the first game's layers.
    std::string first = UILayerGame("ui_first.win", {"aa", "bb", "cc", "dd"});
    std::string second = UILayerGame("ui_second.win", {});
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (const std::string& path : {first, second, first}) {
        StartGame(path);
        ASSERT_TRUE(Run_IsRunning()) << path;
        EXPECT_EQ(UILayer_GetList().size(), 1u) << path;
        auto [error, height] = ApplyHeight();
        EXPECT_EQ(error, "") << path;
        EXPECT_EQ(height, 40.0f) << path;
        ShutDown();
        EXPECT_EQ(FlexPanel_GetNodeCount(), 0) << path;
    }
}
