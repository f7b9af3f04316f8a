// The data structures and the outside world: secure map files and buffers, the machine identifier
// behind their key, load_csv, and the map that asynchronous events find in async_load.
#include "tests/ds/DSFixture.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/system/MachineId.h"
#include "runner/buffer/BufferTable.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS_Csv.h"
#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_Secure.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Buffer.h"
#include "runner/platform/Base64.h"
#include "runner/platform/ErrorHook.h"
#include "runner/platform/JobManager.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/file/ZipFixture.h"

using namespace dstest;
namespace fs = std::filesystem;

namespace {

std::string MachineA() { return "machine-a-0123456789"; }
std::string MachineB() { return "machine-b-9876543210"; }

class DSFiles : public DSTest {
protected:
    fs::path root;
    void SetUp() override
    {
        DSTest::SetUp();
        File_RegisterBuiltins();
        Buffer_RegisterBuiltins();
        Buffer_FreeTable();
        root = fs::path(KZ_TEST_BINARY_DIR) / "ds_files" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        fs::create_directories(root / "bundle");
        File_SetRoots((root / "bundle").string().c_str(), (root / "save").string().c_str());
        Options_Get().allowLeavingSandbox = false;
        DS_SetMachineIdSource(MachineA);
    }
    void TearDown() override
    {
        DS_SetMachineIdSource(nullptr);
        AsyncCompletion_SetDispatch(nullptr);
        AsyncCompletion_Clear();
        Buffer_FreeTable();
        File_SetRoots(nullptr, nullptr);
        DSTest::TearDown();
    }
    static std::string ReadAll(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    RValue SampleMap()
    {
        const RValue m = Call("ds_map_create", {});
        Call("ds_map_add", {m, "name", "kz"});
        Call("ds_map_add", {m, "score", 12});
        const RValue l = Call("ds_list_create", {});
        Call("ds_list_add", {l, 1, "two"});
        Call("ds_map_add_list", {m, "items", l});
        return m;
    }
    void ExpectSample(const RValue& handle)
    {
        ASSERT_EQ(TagOf(handle), 0x2000002);
        ASSERT_NE(g_DSMaps.Get(IndexOf(handle)), nullptr);
        EXPECT_EQ(Str(Call("ds_map_find_value", {handle, "name"})), "kz");
        EXPECT_EQ(Num(Call("ds_map_find_value", {handle, "score"})), 12.0);
        EXPECT_TRUE(Call("ds_map_is_list", {handle, "items"}).val != 0);
        const RValue items = Call("ds_map_find_value", {handle, "items"});
        EXPECT_EQ(Str(Call("ds_list_find_value", {items, 1})), "two");
    }
};

TEST_F(DSFiles, SecureFilesRoundTripOnThisMachineOnly)
{
    const RValue m = SampleMap();
    EXPECT_EQ(Num(Call("ds_map_secure_save", {m, "secure.dat"})), 0.0);
    const std::string content = ReadAll(root / "save" / "secure.dat");
    char key[81];
    DS_SecureDeviceKey(key);
    ASSERT_GT(content.size(), 80u);
    EXPECT_EQ(content.substr(0, 80), std::string(key));
    EXPECT_EQ(content.find("kz"), std::string::npos); // the content is not readable as it stands
    ExpectSample(Call("ds_map_secure_load", {"secure.dat"}));

    DS_SetMachineIdSource(MachineB);
    const RValue other = Call("ds_map_secure_load", {"secure.dat"});
    EXPECT_EQ(TagOf(other), 0x2000002);
    EXPECT_EQ(int32_t(uint32_t(other.v64)), -1);
    EXPECT_EQ(int32_t(uint32_t(Call("ds_map_secure_load", {"missing.dat"}).v64)), -1);
    EXPECT_TRUE(Errors().empty());
}

// The stored text need not end in a zero byte, nor its decoded JSON.
TEST_F(DSFiles, SecureContentWithoutTerminators)
{
    char key[81];
    DS_SecureDeviceKey(key);
    const std::string json = "{\"a\":1,\"b\":[true,null]}";
    char b64[64];
    ASSERT_TRUE(Base64_Encode(json.data(), int(json.size()), b64, sizeof b64));
    const std::string content = std::string(key) + b64;
    const int32_t map = DS_SecureDecode(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    ASSERT_GE(map, 0);
    RValue h;
    DS_SetHandle(&h, kRefTagDsMapHandle, map);
    EXPECT_EQ(Num(Call("ds_map_find_value", {h, "a"})), 1.0);
    const RValue b = Call("ds_map_find_value", {h, "b"});
    // JSON true is stored as the real 1 in ds containers.
    const RValue first = Call("ds_list_find_value", {b, 0});
    EXPECT_EQ(first.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(first.val, 1.0);
    // Not JSON, too short, or the wrong key: no map.
    for (const std::string& bad : {std::string(key) + "bm90IGpzb24=", std::string(key).substr(0, 40), std::string(80, 'f') + b64})
        EXPECT_EQ(DS_SecureDecode(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), -1);
}

TEST_F(DSFiles, SecureBuffersReadFromThePosition)
{
    const RValue m = SampleMap();
    const RValue buffer = Call("buffer_create", {16, 1, 1});
    Call("buffer_write", {buffer, 1, 7});
    Call("buffer_write", {buffer, 1, 8});
    EXPECT_EQ(Num(Call("ds_map_secure_save_buffer", {m, buffer})), 0.0);
    Call("buffer_seek", {buffer, 0, 2});
    ExpectSample(Call("ds_map_secure_load_buffer", {buffer}));
    Call("buffer_seek", {buffer, 0, 0}); // two bytes early: not the key
    EXPECT_EQ(int32_t(uint32_t(Call("ds_map_secure_load_buffer", {buffer}).v64)), -1);
    // Fewer than 80 bytes left: no map, and the key's read still takes them.
    const RValue shortBuffer = Call("buffer_create", {40, 0, 1});
    Call("buffer_seek", {shortBuffer, 0, 10});
    EXPECT_EQ(int32_t(uint32_t(Call("ds_map_secure_load_buffer", {shortBuffer}).v64)), -1);
    EXPECT_EQ(Num(Call("buffer_tell", {shortBuffer})), 40.0);
    EXPECT_TRUE(Errors().empty());
    // No buffer behind the handle: a load fails quietly with no map, a save reports what the
    // buffer write reports.
    EXPECT_EQ(int32_t(uint32_t(Call("ds_map_secure_load_buffer", {999}).v64)), -1);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Num(Call("ds_map_secure_save_buffer", {m, 999})), -1.0);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Illegal Buffer Index 999"}));
}

TEST_F(DSFiles, MachineIdentifierIsADigest)
{
    const fs::path id = root / "machine-id";
    std::ofstream(id) << "  0123456789abcdef0123456789abcdef\n";
    const std::string missing = (root / "absent").string(), present = id.string();
    const char* files[] = {missing.c_str(), present.c_str()};
    EXPECT_EQ(OS_GetMachineIdFrom(files, 2, 7), "b00333c21363585d966b781b7a93bba01e2c7107");
    EXPECT_EQ(OS_GetMachineIdFrom(files, 1, 7), "NOT SUPPORTED");
    // The key depends on the identifier alone: the same every time, another for another machine.
    char a1[81], a2[81], b[81];
    DS_SecureDeviceKey(a1);
    DS_SecureDeviceKey(a2);
    DS_SetMachineIdSource(MachineB);
    DS_SecureDeviceKey(b);
    EXPECT_STREQ(a1, a2);
    EXPECT_STRNE(a1, b);
    EXPECT_EQ(std::string(a1).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(std::strlen(a1), 80u);
}

TEST_F(DSFiles, LoadCsvMakesAGridOfStrings)
{
    std::ofstream(root / "bundle" / "t.csv", std::ios::binary) << "a,\"b,\"\"c\"\"\",d\r\n1,2\n\"x\ny\",3,4,5";
    const RValue g = Call("load_csv", {"t.csv"});
    ASSERT_EQ(TagOf(g), 0x2000004);
    EXPECT_EQ(Num(Call("ds_grid_width", {g})), 3.0);
    EXPECT_EQ(Num(Call("ds_grid_height", {g})), 3.0);
    EXPECT_EQ(Str(Call("ds_grid_get", {g, 1, 0})), "b,\"c\"");
    EXPECT_EQ(Str(Call("ds_grid_get", {g, 1, 1})), "2");
    EXPECT_EQ(Call("ds_grid_get", {g, 2, 1}).Kind(), uint32_t(VALUE_REAL)); // a short line leaves real 0
    EXPECT_EQ(Str(Call("ds_grid_get", {g, 0, 2})), "x\ny");
    EXPECT_EQ(Str(Call("ds_grid_get", {g, 2, 2})), "4"); // cells past the first line's count dropped
    // A missing file still gives a grid reference, of index -1; a name that is not a string is an error.
    const RValue missing = Call("load_csv", {"missing.csv"});
    EXPECT_EQ(TagOf(missing), 0x2000004);
    EXPECT_EQ(Num(missing), -1.0);
    builtin_call::ErrorRecorder errors;
    Call("load_csv", {5});
    EXPECT_EQ(builtin_call::Errors(), std::vector<std::string>{"load_csv - parameter should be a filename"});
    Support_GridSetCellText(nullptr, 0, 0, "x");
    Support_GridSetCellText(Get(g_DSGrids, g), 9, 9, "x");
    // A sheet the game wrote into the save area comes before the one of the same name it shipped.
    std::ofstream(root / "save" / "t.csv", std::ios::binary) << "saved,row";
    const RValue saved = Call("load_csv", {"t.csv"});
    EXPECT_EQ(Num(Call("ds_grid_height", {saved})), 1.0);
    EXPECT_EQ(Str(Call("ds_grid_get", {saved, 0, 0})), "saved");
}

// A text whose grid's cells cannot be had (a long first line by many lines asks for a big grid) is
// reported by the memory manager and gives -1, with no grid left behind.
TEST_F(DSFiles, CsvWhoseCellsCannotBeHadGivesNoGrid)
{
    std::string text(63, ',');
    for (int k = 0; k < 64; ++k) text += "\n";  // 64 x 64 cells: the one request past the pools
    static std::vector<std::string> reports;
    reports.clear();
    const ErrorHook_ReportFn previous = ErrorHook_SetReport([](const char* m) { reports.push_back(m); });
    const bool pools = MemoryManager_PoolsEnabled();
    if (!pools) MemoryManager_ForcePools();
    // A first load fills the pools' pages and leaves a free slot and record once it is destroyed, so
    // the cell block is the next load's one request to the heap.
    const int32_t made = Support_LoadCSVGridFromText(text.data(), text.size());
    ASSERT_GE(made, 0);
    EXPECT_EQ(g_DSGrids.Get(made)->width, 64);
    EXPECT_EQ(g_DSGrids.Get(made)->height, 64);
    Call("ds_grid_destroy", {double(made)});
    int32_t live = 0;
    for (int32_t k = 0; k < g_DSGrids.count; ++k) live += g_DSGrids.Get(k) ? 1 : 0;
    MemoryManager_FailNextHeapAllocs(1);
    const int32_t index = Support_LoadCSVGridFromText(text.data(), text.size());
    MemoryManager_FailNextHeapAllocs(0);
    if (!pools) MemoryManager_DisablePools();
    ErrorHook_SetReport(previous);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Memory allocation failed: Attempting to allocate 65536 bytes", 0), 0u) << reports[0];
    int32_t after = 0;
    for (int32_t k = 0; k < g_DSGrids.count; ++k) after += g_DSGrids.Get(k) ? 1 : 0;
    EXPECT_EQ(after, live);
}

// zip_unzip_async's event finds "id" and "status" in async_load, through the ds_map calls this
// module installs; the map is gone once the event has run.
TEST_F(DSFiles, AsynchronousEventsSeeTheirMap)
{
    ASSERT_TRUE(WriteTestZip((root / "bundle" / "pack.zip").string(), {{"a.txt", "A"}}));
    static std::vector<std::pair<double, double>> seen;
    static int32_t mapSeen;
    seen.clear();
    AsyncCompletion_SetDispatch([](int32_t) {
        RValue load;
        DS_SetHandle(&load, kRefTagDsMapHandle, g_AsyncLoadMap);
        mapSeen = g_AsyncLoadMap;
        seen.emplace_back(Num(Call("ds_map_find_value", {load, "id"})), Num(Call("ds_map_find_value", {load, "status"})));
    });
    JobManager jm;
    jm.Init();
    Zip_SetJobManager(&jm);
    const RValue id = Call("zip_unzip_async", {"pack.zip", "out"});
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((Zip_PendingJobs() > 0 || AsyncCompletion_Count() < 1) && std::chrono::steady_clock::now() < limit) {
        jm.TimingWait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Zip_SetJobManager(nullptr);
    jm.Shutdown();
    EXPECT_EQ(AsyncCompletion_DeliverEvents(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, Num(id));
    EXPECT_EQ(seen[0].second, 0.0);
    EXPECT_GE(mapSeen, 0);
    EXPECT_EQ(g_DSMaps.Get(mapSeen), nullptr);
    EXPECT_EQ(g_AsyncLoadMap, -1);
    EXPECT_TRUE(Errors().empty());
}

} // namespace
