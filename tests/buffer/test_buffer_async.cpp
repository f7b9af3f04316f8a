// Asynchronous buffer files as scripts call them: saves and loads outside groups (the "default"
// folder), groups, their errors, the hold a queued load keeps on its buffer, the clamped save
// range, the bundle/save-area rule of load groups, the group options, and zip inside a group.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/AsyncFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferAsync.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/datafile/Options.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/function/Function_Buffer.h"

namespace fs = std::filesystem;
using namespace builtin_call;
using namespace asynctest;

namespace {

using Map = std::map<std::string, std::string>;

std::string ReadFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class BufferAsync : public AsyncTest {
protected:
    void SetUp() override
    {
        AsyncTest::SetUp();
        Code_Function_Free();
        Buffer_RegisterBuiltins();
        Buffer_FreeTable();
        Buffer_AsyncReset();
        root = fs::path(KZ_TEST_BINARY_DIR) / "buffer_async" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        fs::create_directories(root / "bundle");
        File_SetRoots((root / "bundle").c_str(), (root / "save").c_str());
        Options_Get().allowLeavingSandbox = false;
    }
    void TearDown() override
    {
        Buffer_AsyncReset();
        AsyncTest::TearDown();
        Buffer_FreeTable();
        File_SetRoots(nullptr, nullptr);
        File_WhitelistClear();
        Code_Function_Free();
    }
    // A grow buffer holding the bytes (used size = their count).
    RValue Make(const std::string& bytes)
    {
        RValue b = Call("buffer_create", {int(bytes.size()), 1, 1});
        IBuffer* p = Buffer_Get(int32_t(uint32_t(b.v64)));
        for (char c : bytes) {
            RValue v;
            RValue_SetReal(&v, (unsigned char)c);
            p->Write(1, &v);
        }
        return b;
    }
    static std::string Used(const RValue& b)
    {
        IBuffer* p = Buffer_Get(int32_t(uint32_t(b.v64)));
        return p ? std::string(reinterpret_cast<const char*>(p->Data()), size_t(p->UsedSize())) : std::string();
    }
    static Map Event(int32_t id, int status) { return Map{{"id", std::to_string(id)}, {"status", std::to_string(status)}, {"error", "0"}}; }
    ErrorRecorder errors;
    fs::path root;
};

// Outside groups a save lands in the save area's "default" folder when the poll works it, and one
// event reports it; a load finds it there, and a file kept directly in the save area through the
// fallback to the plain name.
TEST_F(BufferAsync, SaveAndLoadOutsideGroupsUseTheDefaultFolder)
{
    const RValue src = Make("hello");
    const int32_t save = int32_t(Num(Call("buffer_save_async", {src, "a.sav", 0, -1})));
    EXPECT_GE(save, 0);
    EXPECT_FALSE(fs::exists(root / "save" / "default" / "a.sav"));
    Buffer_Get(int32_t(uint32_t(src.v64)))->Data()[0] = 'J';  // the bytes were copied when queued
    EXPECT_EQ(Async_Poll(), 1);
    EXPECT_EQ(ReadFile(root / "save" / "default" / "a.sav"), "hello");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].subtype, 72);
    EXPECT_EQ(Events()[0].values, Event(save, 1));

    std::ofstream(root / "save" / "plain.sav") << "plain";
    const RValue into = Call("buffer_create", {1, 1, 1});
    const RValue other = Call("buffer_create", {1, 1, 1});
    const RValue none = Call("buffer_create", {1, 1, 1});
    const int32_t load = int32_t(Num(Call("buffer_load_async", {into, "a.sav", 0, -1})));
    const int32_t fallback = int32_t(Num(Call("buffer_load_async", {other, "plain.sav", 0, -1})));
    const int32_t missing = int32_t(Num(Call("buffer_load_async", {none, "nothing.sav", 0, -1})));
    Events().clear();
    EXPECT_EQ(Async_Poll(), 3);
    EXPECT_EQ(Used(into), "hello");
    EXPECT_EQ(Used(other), "plain");
    std::map<std::string, Map> byId;
    for (const SeenEvent& e : Events()) byId[e.values.at("id")] = e.values;
    EXPECT_EQ(byId[std::to_string(load)], Event(load, 1));
    EXPECT_EQ(byId[std::to_string(fallback)], Event(fallback, 1));
    EXPECT_EQ(byId[std::to_string(missing)], Event(missing, 0));
    EXPECT_TRUE(Errors().empty());
}

// In a group the saves answer -1 and the end answers the one id; both files land in the group's
// folder and one event reports them.
TEST_F(BufferAsync, AGroupOfSavesGivesOneIdOneFolderAndOneEvent)
{
    const RValue a = Make("AA"), b = Make("BBB");
    Call("buffer_async_group_begin", {"save1"});
    EXPECT_EQ(Num(Call("buffer_save_async", {a, "one.dat", 0, -1})), -1);
    EXPECT_EQ(Num(Call("buffer_save_async", {b, "two.dat", 0, -1})), -1);
    const int32_t id = int32_t(Num(Call("buffer_async_group_end", {})));
    EXPECT_GE(id, 0);
    EXPECT_FALSE(Buffer_InAsyncGroup());
    EXPECT_EQ(Async_Poll(), 1);
    EXPECT_EQ(ReadFile(root / "save" / "save1" / "one.dat"), "AA");
    EXPECT_EQ(ReadFile(root / "save" / "save1" / "two.dat"), "BBB");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].values, Event(id, 1));

    // Loads in the group read its folder back.
    const RValue into = Call("buffer_create", {1, 1, 1});
    Call("buffer_async_group_begin", {"save1"});
    EXPECT_EQ(Num(Call("buffer_load_async", {into, "two.dat", 0, -1})), -1);
    const int32_t loads = int32_t(Num(Call("buffer_async_group_end", {})));
    Async_Poll();
    EXPECT_EQ(Used(into), "BBB");
    EXPECT_EQ(Events().back().values, Event(loads, 1));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BufferAsync, GroupErrors)
{
    const RValue a = Make("AA");
    struct Case {
        std::vector<std::pair<const char*, std::vector<Arg>>> calls;
        const char* error;
    };
    const Case cases[] = {
        {{{"buffer_async_group_begin", {"a b"}}}, "Group name should not contain whitespace or slash characters."},
        {{{"buffer_async_group_begin", {"a/b"}}}, "Group name should not contain whitespace or slash characters."},
        {{{"buffer_async_group_begin", {"a\\b"}}}, "Group name should not contain whitespace or slash characters."},
        {{{"buffer_async_group_begin", {"a\tb"}}}, "Group name should not contain whitespace or slash characters."},
        {{{"buffer_async_group_begin", {".."}}}, "Group name should not contain whitespace or slash characters."},
        {{{"buffer_async_group_end", {}}}, "no matching buffer_group_begin"},
        {{{"buffer_async_group_begin", {"g"}}, {"buffer_async_group_begin", {"h"}}}, "only one buffer group at a time"},
        {{{"buffer_async_group_begin", {"g"}}, {"buffer_async_group_end", {}}}, "no content in group to save"},
        {{{"buffer_async_group_begin", {"g"}}, {"buffer_save_async", {a, "x", 0, -1}}, {"buffer_load_async", {a, "x", 0, -1}}},
         "mixing async save and loads in the same group"},
        {{{"buffer_async_group_begin", {"g"}}, {"buffer_load_async", {a, "x", 0, -1}}, {"buffer_save_async", {a, "x", 0, -1}}},
         "mixing async save and loads in the same group"},
        {{{"buffer_save_async", {25, "x", 0, -1}}}, "Illegal Buffer Index 25"},
    };
    for (const Case& c : cases) {
        Buffer_AsyncReset();
        Errors().clear();
        for (const auto& call : c.calls) {
            std::vector<RValue> args;
            for (const Arg& x : call.second) args.push_back(x.v);
            int32_t index = -1;
            ASSERT_TRUE(Code_Function_Find(call.first, &index));
            RValue r;
            const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
            g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(args.size()), args.data());
            Code_SetCurrentBuiltin(previous);
        }
        ASSERT_EQ(Errors().size(), 1u) << c.error;
        EXPECT_EQ(Errors()[0], c.error);
    }
    // A failed end leaves the group open; a later successful one closes it.
    Buffer_AsyncReset();
    Errors().clear();
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_async_group_end", {});
    EXPECT_TRUE(Buffer_InAsyncGroup());
    Call("buffer_save_async", {a, "x", 0, -1});
    EXPECT_GE(Num(Call("buffer_async_group_end", {})), 0);
    EXPECT_FALSE(Buffer_InAsyncGroup());
}

// A queued load holds its buffer until its event; a save from offset 5 of 100 bytes out of a used
// size of 8 writes 3.
TEST_F(BufferAsync, AQueuedLoadHoldsItsBufferAndSavesClampTheirRange)
{
    fs::create_directories(root / "save" / "default");
    std::ofstream(root / "save" / "default" / "x.bin") << "xyz";
    const RValue into = Call("buffer_create", {1, 1, 1});
    Call("buffer_load_async", {into, "x.bin", 0, -1});
    Call("buffer_delete", {into});
    EXPECT_TRUE(HasError("Cannot delete buffer, it's in use by 1 others"));
    EXPECT_NE(Buffer_Get(int32_t(uint32_t(into.v64))), nullptr);
    Async_Poll();
    Errors().clear();
    Call("buffer_delete", {into});
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Buffer_Get(int32_t(uint32_t(into.v64))), nullptr);

    const RValue eight = Make("01234567");
    Call("buffer_save_async", {eight, "tail.bin", 5, 100});
    Call("buffer_save_async", {eight, "past.bin", 50, 2});
    Async_Poll();
    EXPECT_EQ(ReadFile(root / "save" / "default" / "tail.bin"), "567");
    EXPECT_TRUE(fs::exists(root / "save" / "default" / "past.bin"));
    EXPECT_EQ(ReadFile(root / "save" / "default" / "past.bin"), "");
}

// A group of loads must not mix the bundle with the save area: refused when more than one file is
// queued and one of them is in the bundle (its buffers are released again); a single such load is
// accepted.
TEST_F(BufferAsync, ALoadGroupMustNotMixTheBundleWithTheSaveArea)
{
    std::ofstream(root / "bundle" / "shipped.dat") << "S";
    const RValue a = Call("buffer_create", {1, 1, 1});
    const RValue b = Call("buffer_create", {1, 1, 1});
    CConsoleCapture console;
    Call("buffer_async_group_begin", {"mix"});
    Call("buffer_load_async", {a, "shipped.dat", 0, -1});
    Call("buffer_load_async", {b, "mine.dat", 0, -1});
    EXPECT_EQ(Num(Call("buffer_async_group_end", {})), -1);
    EXPECT_TRUE(HasError("Do not mix buffer loads from bundle and savedata in one group."));
    EXPECT_TRUE(console.Has("LOAD: numFiles 2, numBundleFiles 1\n"));
    EXPECT_EQ(Buffer_Get(int32_t(uint32_t(a.v64)))->m_AsyncRefCount, 0);
    EXPECT_EQ(Buffer_Get(int32_t(uint32_t(b.v64)))->m_AsyncRefCount, 0);
    EXPECT_EQ(Async_CountRecords(), 0);

    Buffer_AsyncReset();
    Errors().clear();
    Call("buffer_async_group_begin", {"one"});
    Call("buffer_load_async", {a, "shipped.dat", 0, -1});
    const int32_t id = int32_t(Num(Call("buffer_async_group_end", {})));
    EXPECT_GE(id, 0);
    EXPECT_TRUE(Errors().empty());
    Async_Poll();
    EXPECT_EQ(Used(a), "S");  // found through the bundle's plain name
    EXPECT_EQ(Events().back().values, Event(id, 1));
}

TEST_F(BufferAsync, OptionsAndZipInsideAGroup)
{
    CConsoleCapture console;
    EXPECT_EQ(Num(Call("buffer_async_group_option", {"subtitle", "Slot 1"})), 1);
    EXPECT_EQ(Num(Call("buffer_async_group_option", {"showdialog", 1})), 1);
    EXPECT_EQ(Num(Call("buffer_async_group_option", {"saveslotsize", 4})), 0);
    EXPECT_EQ(Num(Call("buffer_async_group_option", {"nonsense", 1})), 0);
    EXPECT_TRUE(console.Has("unknown option nonsense passed to F_BUFFER_Async_Group_Option\n"));
    const std::string temp = (root / "temp").string();
    EXPECT_EQ(Num(Call("buffer_async_group_option", {"temprloc", temp})), 0);
    EXPECT_TRUE(File_WhitelistHasFolder(eWhitelist_Write, (temp + "/f.bin").c_str()));
    Call("buffer_async_group_option", {"accountindex", 3});
    EXPECT_EQ(Buffer_AsyncGroupAccountIndex(), 3);

    const RValue a = Make("Z");
    Call("buffer_async_group_begin", {"g"});
    EXPECT_EQ(Zip_UnzipAsync("pack.zip", (root / "save" / "out").c_str()), -1);
    EXPECT_TRUE(HasError("zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block"));
    Call("buffer_save_async", {a, "z", 0, -1});
    Call("buffer_async_group_end", {});
    EXPECT_EQ(Buffer_AsyncGroupAccountIndex(), -1);  // every successful end resets it
}

}  // namespace
