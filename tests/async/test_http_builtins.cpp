// The HTTP built-ins over the request records (the runner's own bridge, as the game runs them)
// against servers the tests start on 127.0.0.1: the maps of their events, failures reported on
// the console, and the settings the built-ins share with the request module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/AsyncFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "common/LoopbackHttpServer.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_DS.h"
#include "runner/function/Function_Http.h"
#include "runner/run/HttpBridge.h"

using namespace asynctest;
using builtin_call::Arg;
using builtin_call::Call;
using builtin_call::Num;
using Server = LoopbackHttpServer;
namespace fs = std::filesystem;

namespace {

// Each final event with the contents of its response-header map, read while the event runs (the
// map goes with the record right after it).
struct FinalEvent {
    std::map<std::string, std::string> values, headers;
};
std::vector<FinalEvent>& Finals()
{
    static std::vector<FinalEvent> finals;
    return finals;
}
void CaptureFinal(int32_t subtype)
{
    Capture(subtype);
    const std::map<std::string, std::string> values = async_maps::Contents(g_AsyncLoadMap);
    if (subtype != kAsyncEventHttp || !values.count("result")) return;
    FinalEvent e;
    e.values = values;
    e.headers = async_maps::Contents(std::stoi(values.at("response_headers")));
    Finals().push_back(e);
}

class HttpBuiltins : public AsyncTest {
protected:
    void SetUp() override
    {
        AsyncTest::SetUp();
        AsyncCompletion_SetDispatch(CaptureFinal);
        Finals().clear();
        Http_ClearCookies();
        VM_SetErrorHandler(builtin_call::Record);
        builtin_call::Errors().clear();
        root = fs::path(KZ_TEST_BINARY_DIR) / "http_builtins" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        File_SetRoots(root.string().c_str(), (root / "save").string().c_str());
        Options_Get().allowLeavingSandbox = false;
        DS_RegisterFunctions();
        File_RegisterBuiltins();
        HttpBridge_Install();
        savedTimeout = HTTP_GetConnectTimeout();
    }
    void TearDown() override
    {
        AsyncTest::TearDown();
        HTTP_SetConnectTimeout(savedTimeout);
        Http_SetTransport(nullptr);
        File_SetRoots(nullptr, nullptr);
        VM_SetErrorHandler(nullptr);
    }
    // Polls until `count` final events have run.
    static bool AwaitFinals(size_t count) { return PollUntil([&] { return Finals().size() >= count; }); }
    static const FinalEvent* FinalWithId(double id)
    {
        for (const FinalEvent& e : Finals())
            if (e.values.count("id") && std::stod(e.values.at("id")) == id) return &e;
        return nullptr;
    }
    fs::path root;
    int32_t savedTimeout = 0;
};

// A request that fails before a response names its failure on the console once HTTP has been
// used by a built-in, and its event says so: status -1, the initial HTTP status 200, no body.
TEST_F(HttpBuiltins, AFailedRequestPrintsItsErrorAndReportsStatusMinusOne)
{
    int port = 0;
    {
        Server gone([](const Server::Request&) { return Server::Response{}; });
        port = gone.Port();
    }
    CConsoleCapture console;
    Call("http_set_connect_timeout", {2000});
    const double id = Num(Call("http_get", {"http://127.0.0.1:" + std::to_string(port) + "/x"}));
    ASSERT_GE(id, 0);
    ASSERT_TRUE(AwaitFinals(1));
    const FinalEvent* e = FinalWithId(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->values.at("status"), "-1");
    EXPECT_EQ(e->values.at("http_status"), "200");
    EXPECT_EQ(e->values.at("result"), "");
    EXPECT_TRUE(console.Has("HttpError:InternetConnect")) << console.Get();
}

// The connect timeout is one setting: what a script sets is what every request of the runner uses
// (extensions and sprites added from URLs too).
TEST_F(HttpBuiltins, TheConnectTimeoutIsSharedWithTheRequestModule)
{
    Call("http_set_connect_timeout", {2500});
    EXPECT_EQ(HTTP_GetConnectTimeout(), 2500);
    HTTP_SetConnectTimeout(7000);
    EXPECT_EQ(Call("http_get_connect_timeout", {}).v32, 7000);
}

}  // namespace
