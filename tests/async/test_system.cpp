// Operating-system queries as scripts call them: the pause event of a focus loss, URLs and file
// names handed to the browser (through a hook, and once through a stand-in xdg-open), the network
// state and its mode argument, the system information map, language and region, density.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/BuiltinCall.h"
#include "common/AsyncMaps.h"
#include "host/system/MachineId.h"
#include "host/system/SystemInfo.h"
#include "host/window/Window.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_OS.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"
#include "runner/run/SystemQueries.h"

namespace fs = std::filesystem;
using namespace builtin_call;

namespace {

// A function-local static, so the hook in SetUp can reach the list without capturing anything. It
// outlives each test, which is why SetUp empties it.
std::vector<std::string>& Opened()
{
    static std::vector<std::string> urls;
    return urls;
}

// Every test gets the OS builtins registered anew, a hook that records URLs in place of a browser,
// and its own save and bundle directories. TearDown undoes the process-wide settings, since later
// tests share the same process.
class System : public ::testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        OS_RegisterBuiltins();
        OS_ResetPause();
        Opened().clear();
        OS_SetOpenUrlHook([](const char* url) {
            // Stores the text as a std::string, so the pointer only has to stay valid during the
            // call.
            Opened().push_back(url);
            return 0.0;
        });
        // The directory carries the test's name, so tests do not see each other's files; removing
        // it first clears what an earlier run left.
        root = fs::path(KZ_TEST_BINARY_DIR) / "system" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        fs::create_directories(root / "bundle");
        File_SetRoots((root / "bundle").c_str(), (root / "save").c_str());
    }
    void TearDown() override
    {
        OS_SetOpenUrlHook(nullptr);
        OS_ResetPause();
        File_SetRoots(nullptr, nullptr);
        Code_Function_Free();
    }
    ErrorRecorder errors;
    fs::path root;
};

// Each loss of focus makes os_is_paused true for exactly the next frame.
TEST_F(System, OsIsPausedHoldsForOneFramePerFocusLoss)
{
    SharedBlock_Open();
    WindowDesc d;
    d.backend = WindowBackend::kOffscreen;
    std::unique_ptr<IWindow> window = Window_Create(d);
    ASSERT_TRUE(window);
    RunnerWindow_SetWindow(window.get());
    // Posting and pumping in one step means the window has handled the event before the next
    // frame() looks at the pause state.
    auto focus = [&](bool on) {
        WindowEvent e;
        e.type = WindowEvent::kFocus;
        e.focused = on;
        window->PostEvent(e);
        window->PumpEvents();
    };
    // One game frame: the check comes first, then the script's query, so the query reads the state
    // that this frame's check settled.
    auto frame = [] {
        OS_CheckPause();
        return Num(Call("os_is_paused", {}));
    };
    focus(true);
    EXPECT_EQ(frame(), 0);
    focus(false);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(frame(), 0);
    // A gain and a loss between two frames still count as a loss: the next frame reads 1 and the
    // one after it 0.
    focus(true);
    focus(false);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 0);
    // The runner must let go of the window here, because the unique_ptr destroys it when the test
    // returns.
    RunnerWindow_SetWindow(nullptr);
}

TEST_F(System, UrlsAreFoldedBeforeTheyReachTheBrowser)
{
    // Backslashes turn into slashes and runs of slashes shrink to one, in the query too (1//2
    // gives 1/2), but the pair after a scheme's colon stays. "//host/x" has no scheme, so its
    // leading pair shrinks. In the last case the pair is written with backslashes and is still
    // kept as "//".
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.com\\a\\b", "http://example.com/a/b"},
        {"http://example.com//a///b", "http://example.com/a/b"},
        {"https://x.y/p?q=1//2", "https://x.y/p?q=1/2"},
        {"//host/x", "/host/x"},
        {"mailto:kim@example.com", "mailto:kim@example.com"},
        {"http:\\\\example.com", "http://example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(OS_FoldUrl(c.first), c.second) << c.first;
}

// url_open and its wider forms: URLs go to the browser folded; names without a scheme (or with a
// drive letter) must be files of the save area or the bundle; file: and javascript: are refused
// in any case.
TEST_F(System, UrlOpenSendsUrlsAndFilesAndRefusesScriptsAndMissingFiles)
{
    // Each file exists under one root only, so opening both names shows that both roots are
    // searched.
    std::ofstream(root / "save" / "notes.txt") << "n";
    std::ofstream(root / "bundle" / "manual.html") << "m";
    struct Case {
        const char* builtin;
        std::vector<Arg> args;
        const char* opened;  // "" when nothing may open
        const char* error;   // "" when none
    };
    // Dropping the path's leading slash leaves one slash after the colon: /t/notes.txt becomes
    // file:/t/notes.txt. The two strings must outlive the table below, which holds their c_str()
    // pointers.
    const std::string notes = "file:/" + (root / "save" / "notes.txt").string().substr(1);
    const std::string manual = "file:/" + (root / "bundle" / "manual.html").string().substr(1);
    const Case cases[] = {
        {"url_open", {"http://example.com\\docs//x"}, "http://example.com/docs/x", ""},
        {"url_open_ext", {"https://example.com/", "_blank"}, "https://example.com/", ""},
        {"url_open_full", {"https://example.com/", "_blank", "opts"}, "https://example.com/", ""},
        {"url_open", {"notes.txt"}, notes.c_str(), ""},
        {"url_open", {"manual.html"}, manual.c_str(), ""},
        {"url_open", {"JavaScript:alert(1)"}, "", "Requested URI protocol is not supported."},
        {"url_open", {"FILE:/etc/passwd"}, "", "Requested URI protocol is not supported."},
        {"url_open", {"C:\\docs\\a.html"}, "",
         "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file."},
        {"url_open", {"www.example.com"}, "",
         "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file."},
        {"url_open", {7}, "", "Illegal argument type"},
    };
    for (const Case& c : cases) {
        // Both lists are emptied for each case, so entry 0 below can only come from this call.
        Opened().clear();
        Errors().clear();
        std::vector<RValue> args;
        for (const Arg& a : c.args) args.push_back(a.v);
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(c.builtin, &index));
        RValue r;
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(args.size()), args.data());
        EXPECT_EQ(Opened().empty() ? std::string() : Opened()[0], c.opened) << c.builtin << " " << Str(args[0]);
        EXPECT_EQ(Errors().empty() ? std::string() : Errors()[0], c.error) << Str(args[0]);
        // The result is 0 whether the URL was opened or refused, so a script cannot tell the two
        // apart by it.
        EXPECT_EQ(Num(r), 0.0);
    }
}

// The browser is started as "xdg-open" with the URL as its one argument, never through a shell.
TEST_F(System, TheBrowserGetsTheUrlAsOneArgument)
{
    const fs::path dir = root / "bin";
    fs::create_directories(dir);
    {
        // The inner scope closes the script before it is run; until then its text may still sit in
        // the stream's buffer.
        std::ofstream script(dir / "xdg-open");
        // Writes the argument count, then each argument on its own line. The output goes to a
        // .part file and is then renamed, so args.txt never appears half written and the wait
        // below need only test that it exists. mv has a full path because PATH will hold nothing
        // but this directory.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (root / "args.txt").string() << ".part\"\n"
               << "/bin/mv \"" << (root / "args.txt").string() << ".part\" \"" << (root / "args.txt").string() << "\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);
    // A shell would split this URL at the space and act on the semicolon, the $( ) and the
    // ampersand.
    const bool started = System_OpenInBrowser("http://example.com/a b;$(touch x)&c");
    // Restored before the assertion, which would otherwise return early and leave the changed PATH
    // to later tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);
    // The script runs in another process, so its output is polled for. If it never comes, the text
    // read below is empty and the comparison fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(root / "args.txt") && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::ifstream f(root / "args.txt");
    std::stringstream all;
    all << f.rdbuf();
    EXPECT_EQ(all.str(), "1\nhttp://example.com/a b;$(touch x)&c\n");
}

TEST_F(System, NetworkStateAndItsModes)
{
    const std::vector<SystemInterface> loopbackOnly = {{true, true, AF_INET}};
    // The second entry decides: it is up, is not loopback and has an IP address family. The other
    // lists each lack one of these.
    const std::vector<SystemInterface> ethernet = {{true, true, AF_INET}, {true, false, AF_INET6}};
    const std::vector<SystemInterface> down = {{false, false, AF_INET}};
    const std::vector<SystemInterface> linkOnly = {{true, false, AF_PACKET}};
    EXPECT_FALSE(System_IsNetworkUpFrom(loopbackOnly));
    EXPECT_TRUE(System_IsNetworkUpFrom(ethernet));
    EXPECT_FALSE(System_IsNetworkUpFrom(down));
    EXPECT_FALSE(System_IsNetworkUpFrom(linkOnly));

    const RValue plain = Call("os_is_network_connected", {});
    EXPECT_EQ(RValue_Kind(&plain), VALUE_BOOL);
    // The real state depends on the machine, so the builtin is compared with the direct query and
    // not with a fixed value.
    EXPECT_EQ(RValue_AsReal(&plain) != 0, System_IsNetworkUp());
    // Modes 0 to 3 give the same answer as no argument and raise no error; 4 is the first value
    // refused.
    for (int mode : {0, 1, 2, 3}) EXPECT_EQ(Num(Call("os_is_network_connected", {mode})), Num(plain));
    EXPECT_TRUE(Errors().empty());
    Call("os_is_network_connected", {4});
    EXPECT_TRUE(HasError("os_is_network_connected called with unsupported attempt_connection parameter (4)\n"));
}

// The information map: the adapter keys, the machine identifier (a digest, not the id itself) and
// the word size; the script owns the map.
TEST_F(System, OsGetInfoHoldsTheAdapterAndAHashedMachineId)
{
    const RValue info = Call("os_get_info", {});
    // The map's index sits in the low 32 bits of the value.
    const int32_t index = int32_t(uint32_t(info.v64));
    const auto values = async_maps::Contents(index);
    EXPECT_EQ(values.at("udid"), OS_GetMachineId(Game_GetHeader().gameId));
    EXPECT_EQ(values.at("is64bit"), "1");
    // Only the presence of these keys is checked, as their values depend on the machine.
    for (const char* key : {"video_adapter_description", "video_adapter_vendorid", "video_adapter_deviceid",
                            "video_adapter_dedicatedvideomemory", "video_d3d11_device"})
        EXPECT_EQ(values.count(key), 1u) << key;
    std::ifstream id("/etc/machine-id");
    std::string raw;
    // Skipped when the file is missing or empty; an empty string would be found at position 0 and
    // fail the check.
    if (id >> raw) {
        EXPECT_EQ(values.at("udid").find(raw), std::string::npos);
    }
    DS_MapDestroy(index);
}

TEST_F(System, LanguageRegionConfigAndDensity)
{
    const char* keep[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    // Holds only the variables that were set, so those that were unset stay unset afterwards.
    std::map<std::string, std::string> saved;
    for (const char* k : keep)
        if (const char* v = std::getenv(k)) saved[k] = v;
    for (const char* k : keep) unsetenv(k);
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(Str(Call("os_get_language", {})), "pt");
    EXPECT_EQ(Str(Call("os_get_region", {})), "BR");
    // Both parts have 26 letters, well past the limit of 15 characters checked below.
    setenv("LANG", "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1);
    EXPECT_LE(Str(Call("os_get_language", {})).size(), 15u);
    EXPECT_LE(Str(Call("os_get_region", {})).size(), 15u);
    // Removed first, because the loop brings LANG back only if it was set before the test.
    unsetenv("LANG");
    for (const auto& kv : saved) setenv(kv.first.c_str(), kv.second.c_str(), 1);

    EXPECT_EQ(Str(Call("os_get_config", {})), "Default");
    EXPECT_EQ(Num(Call("display_get_dpi_x", {})), 96.0);  // no video subsystem in tests
    EXPECT_EQ(Str(Call("url_get_domain", {"x"})), "localhost");
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
