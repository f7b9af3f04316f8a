// The zip built-ins as scripts call them: registration order, name resolution against the save
// area and the bundle, and zip_unzip_async ending in exactly one save/load asynchronous event whose
// map holds "id" and "status".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/AsyncMaps.h"
#include "common/ConsoleCapture.h"
#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/function/BuiltinTables.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/function/Function_Zip.h"
#include "runner/datafile/Options.h"
#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/file/Zip.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/file/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// What each event saw in async_load.
struct SeenEvent {
    int32_t subtype;
    int32_t asyncLoad;
    std::map<std::string, double> values;
};
std::vector<SeenEvent> g_events;

class ZipBuiltinTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(KZ_TEST_BINARY_DIR) / "zip_builtins" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        fs::create_directories(root / "bundle");
        File_SetRoots((root / "bundle").string().c_str(), (root / "save").string().c_str());
        Options_Get().allowLeavingSandbox = false;
        Code_Function_Free();
        File_RegisterBuiltins();
        AsyncCompletion_Clear();
        g_events.clear();
        AsyncCompletion_SetDispatch([](int32_t subtype) {
            std::map<std::string, double> values;
            for (const auto& kv : async_maps::Contents(g_AsyncLoadMap)) values[kv.first] = std::stod(kv.second);
            g_events.push_back({subtype, g_AsyncLoadMap, values});
        });
    }
    void TearDown() override {
        AsyncCompletion_SetDispatch(nullptr);
        File_SetRoots(nullptr, nullptr);
        Options_Get().allowLeavingSandbox = false;
        Code_Function_Free();
    }
    // Calls a registered built-in by name with string arguments.
    RValue Call(const char* name, const std::vector<std::string>& args) {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        BuiltinRoutine routine = nullptr;
        const char* n = nullptr;
        int32_t argc = 0;
        Code_Function_GetInfo(index, &n, &routine, &argc);
        std::vector<RValue> a(args.size());
        for (size_t i = 0; i < args.size(); ++i) RValue_SetString(&a[i], args[i].c_str());
        RValue r;
        RValue_SetUndefined(&r);
        routine(r, nullptr, nullptr, int32_t(a.size()), a.data());
        for (RValue& v : a) RValue_Free(&v);
        return r;
    }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path root;
};

TEST_F(ZipBuiltinTest, RegisteredInTableOrder) {
    int32_t a = -1, b = -1;
    ASSERT_TRUE(Code_Function_Find("zip_unzip", &a));
    ASSERT_TRUE(Code_Function_Find("zip_unzip_async", &b));
    EXPECT_EQ(b, a + 1);
    const char* n = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argc = -1;
    Code_Function_GetInfo(a, &n, &routine, &argc);
    EXPECT_EQ(argc, 2);
}

// The archive is found in the bundle when the save area lacks it; the entries land in the save
// area; a hostile entry is skipped yet counted.
TEST_F(ZipBuiltinTest, ZipUnzipReadsFromTheBundleAndWritesToTheSaveArea) {
    ASSERT_TRUE(WriteTestZip((root / "bundle" / "pack.zip").string(), {{"a.txt", "A"}, {"../x", "bad"}, {"d/b.txt", "BB"}}));
    CConsoleCapture cap;
    RValue r = Call("zip_unzip", {"pack.zip", "out"});
    EXPECT_EQ(RValue_AsReal(&r), 3.0);
    EXPECT_EQ(ReadAll(root / "save" / "out" / "a.txt"), "A");
    EXPECT_EQ(ReadAll(root / "save" / "out" / "d" / "b.txt"), "BB");
    EXPECT_FALSE(fs::exists(root / "save" / "x"));
    EXPECT_TRUE(cap.Has("UNZIP: Suspicious zip entry file will be ignored: " + (root / "save" / "out").string() + "/../x\n"));
    // The save area wins over the bundle.
    ASSERT_TRUE(WriteTestZip((root / "save" / "pack.zip").string(), {{"only.txt", "S"}}));
    r = Call("zip_unzip", {"pack.zip", "out2/"});
    EXPECT_EQ(RValue_AsReal(&r), 1.0);
    EXPECT_EQ(ReadAll(root / "save" / "out2" / "only.txt"), "S");
    // Missing archive: 0 and the console line.
    r = Call("zip_unzip", {"none.zip", "out3"});
    EXPECT_EQ(RValue_AsReal(&r), 0.0);
    EXPECT_TRUE(cap.Has("Unable to open " + (root / "save" / "none.zip").string() + " for decompression\n"));
}

// One asynchronous event of subtype 72 per call, with async_load a map {"id", "status"} during
// the event and -1 afterwards; the map is destroyed with its event.
TEST_F(ZipBuiltinTest, ZipUnzipAsyncDeliversOneEventWithIdAndStatus) {
    ASSERT_TRUE(WriteTestZip((root / "save" / "pack.zip").string(), {{"a.txt", "A"}, {"b.txt", "B"}}));
    JobManager jm;
    jm.Init();
    Zip_SetJobManager(&jm);
    RValue ok = Call("zip_unzip_async", {"pack.zip", "async_out"});
    RValue bad = Call("zip_unzip_async", {"missing.zip", "async_out"});
    const double okId = RValue_AsReal(&ok), badId = RValue_AsReal(&bad);
    EXPECT_GE(okId, 0);
    EXPECT_GT(badId, okId);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((Zip_PendingJobs() > 0 || AsyncCompletion_Count() < 2) && std::chrono::steady_clock::now() < limit) {
        jm.TimingWait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Zip_SetJobManager(nullptr);
    jm.Shutdown();
    EXPECT_EQ(AsyncCompletion_DeliverEvents(), 2);
    ASSERT_EQ(g_events.size(), 2u);
    std::map<double, double> statusById;
    for (const SeenEvent& e : g_events) {
        EXPECT_EQ(e.subtype, 72);
        EXPECT_GE(e.asyncLoad, 0);
        ASSERT_EQ(e.values.size(), 2u);
        statusById[e.values.at("id")] = e.values.at("status");
    }
    EXPECT_EQ(statusById[okId], 0.0);
    EXPECT_EQ(statusById[badId], -1.0);
    EXPECT_EQ(g_AsyncLoadMap, -1);
    EXPECT_EQ(g_DSMaps.Get(g_events[0].asyncLoad), nullptr);
    EXPECT_EQ(g_DSMaps.Get(g_events[1].asyncLoad), nullptr);
    EXPECT_EQ(ReadAll(root / "save" / "async_out" / "b.txt"), "B");
    EXPECT_EQ(AsyncCompletion_DeliverEvents(), 0);
}

// Names outside the save area and the game folder are refused while the sandbox is on (0 from
// zip_unzip, status -1 from zip_unzip_async, a console line either way) and allowed when the game
// lets scripts leave the sandbox; ".." cannot climb out of the save area either.
TEST_F(ZipBuiltinTest, SandboxRefusesOutsideNamesUnlessAllowed) {
    const fs::path outside = root / "elsewhere";
    fs::create_directories(outside);
    ASSERT_TRUE(WriteTestZip((root / "save" / "pack.zip").string(), {{"a.txt", "A"}}));
    ASSERT_TRUE(WriteTestZip((outside / "foreign.zip").string(), {{"f.txt", "F"}}));
    CConsoleCapture cap;
    struct Case {
        std::string archive, destination;
    } refused[] = {
        {"pack.zip", (outside / "x").string()},          // absolute destination outside
        {"pack.zip", "/tmp/x"},
        {"pack.zip", "../escape"},                        // ".." out of the save area
        {"pack.zip", "a/../../escape"},
        {(outside / "foreign.zip").string(), "in"},      // absolute archive outside
    };
    for (const Case& c : refused) {
        RValue r = Call("zip_unzip", {c.archive, c.destination});
        EXPECT_EQ(RValue_AsReal(&r), 0.0) << c.archive << " -> " << c.destination;
    }
    EXPECT_TRUE(cap.Has("Error! not allowing file operation with filename '" + (outside / "x").string() + "'.\n"));
    EXPECT_TRUE(cap.Has("Error! not allowing file operation with filename '" + (root / "escape").string() + "'.\n"));
    EXPECT_FALSE(fs::exists(outside / "x"));
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_FALSE(fs::exists(root / "save" / "in"));
    // The asynchronous form ends in status -1.
    JobManager jm;
    jm.Init();
    Zip_SetJobManager(&jm);
    RValue id = Call("zip_unzip_async", {"pack.zip", (outside / "y").string()});
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((Zip_PendingJobs() > 0 || AsyncCompletion_Count() < 1) && std::chrono::steady_clock::now() < limit) {
        jm.TimingWait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Zip_SetJobManager(nullptr);
    jm.Shutdown();
    EXPECT_EQ(AsyncCompletion_DeliverEvents(), 1);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].values.at("id"), RValue_AsReal(&id));
    EXPECT_EQ(g_events[0].values.at("status"), -1.0);
    EXPECT_FALSE(fs::exists(outside / "y"));
    // Inside the save area an absolute destination is fine; the game folder's own files are read.
    RValue r = Call("zip_unzip", {"pack.zip", (root / "save" / "abs").string()});
    EXPECT_EQ(RValue_AsReal(&r), 1.0);
    EXPECT_EQ(ReadAll(root / "save" / "abs" / "a.txt"), "A");
    // Allowed to leave the sandbox: both outside names work.
    Options_Get().allowLeavingSandbox = true;
    r = Call("zip_unzip", {(outside / "foreign.zip").string(), (outside / "x").string()});
    EXPECT_EQ(RValue_AsReal(&r), 1.0);
    EXPECT_EQ(ReadAll(outside / "x" / "f.txt"), "F");
}

}  // namespace
