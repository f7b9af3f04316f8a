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
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Buffer.h"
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
        Buffer_RegisterBuiltins();
        HttpBridge_Install();
        savedTimeout = HTTP_GetConnectTimeout();
    }
    void TearDown() override
    {
        AsyncTest::TearDown();
        Buffer_FreeAll();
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

// What each kind of response leaves in the final map: statuses other than 200 still complete, a
// chunked body arrives whole, a redirect reports the page it led to, and a body cut short of its
// announced length fails with what had arrived.
TEST_F(HttpBuiltins, StatusesChunkedBodiesRedirectsAndCutBodies)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        if (r.path == "/missing") {
            rs.status = 404;
            rs.body = "none here";
        } else if (r.path == "/chunked") {
            rs.chunked = true;
            rs.chunkSize = 7;
            rs.body = std::string(100, 'c');
        } else if (r.path == "/moved") {
            rs.status = 302;
            rs.headers = {{"Location", "/target"}, {"X-From", "moved"}};
        } else if (r.path == "/target") {
            rs.headers = {{"X-From", "target"}};
            rs.body = "arrived";
        } else if (r.path == "/cut") {
            rs.contentLength = "50";
            rs.body = "only part";
        } else if (r.path == "/empty") {
            rs.status = 204;
        }
        return rs;
    });
    const struct {
        const char* path;
        const char* status;
        const char* httpStatus;
        std::string result;
    } cases[] = {
        {"/missing", "0", "404", "none here"}, {"/chunked", "0", "200", std::string(100, 'c')},
        {"/moved", "0", "200", "arrived"},     {"/cut", "-1", "200", "only part"},
        {"/empty", "0", "204", ""},
    };
    std::vector<double> ids;
    for (const auto& c : cases) ids.push_back(Num(Call("http_get", {server.Url(c.path)})));
    ASSERT_TRUE(AwaitFinals(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FinalEvent* e = FinalWithId(ids[i]);
        ASSERT_NE(e, nullptr) << cases[i].path;
        EXPECT_EQ(e->values.at("url"), server.Url(cases[i].path));
        EXPECT_EQ(e->values.at("status"), cases[i].status) << cases[i].path;
        EXPECT_EQ(e->values.at("http_status"), cases[i].httpStatus) << cases[i].path;
        EXPECT_EQ(e->values.at("result"), cases[i].result) << cases[i].path;
        EXPECT_EQ(e->values.count("contentLength"), 0u) << cases[i].path;
    }
    // The headers are the final response's.
    EXPECT_EQ(FinalWithId(ids[2])->headers.at("X-From"), "target");
}

// The header map of http_request: a map that was destroyed (or never was) sends no header lines
// and the request still goes; a large map is sent whole.
TEST_F(HttpBuiltins, RequestHeaderMapsDestroyedEmptyAndLarge)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        size_t own = 0;
        for (const auto& h : r.headers)
            if (h.first.rfind("x-h", 0) == 0) ++own;
        rs.body = std::to_string(own) + "|" + r.Header("x-h0") + "|" + r.Header("x-h499");
        return rs;
    });
    RValue gone = Call("ds_map_create", {});
    Call("ds_map_add", {Arg(gone), "X-H0", "stale"});
    Call("ds_map_destroy", {Arg(gone)});
    const double destroyed = Num(Call("http_request", {server.Url("/"), "GET", Arg(gone), ""}));
    const double never = Num(Call("http_request", {server.Url("/"), "GET", -1, ""}));
    RValue large = Call("ds_map_create", {});
    for (int i = 0; i < 500; ++i)
        Call("ds_map_add", {Arg(large), "X-H" + std::to_string(i), std::string(64, char('a' + i % 26))});
    const double many = Num(Call("http_request", {server.Url("/"), "GET", Arg(large), ""}));
    ASSERT_TRUE(AwaitFinals(3));
    EXPECT_EQ(FinalWithId(destroyed)->values.at("result"), "0||");
    EXPECT_EQ(FinalWithId(never)->values.at("result"), "0||");
    EXPECT_EQ(FinalWithId(many)->values.at("result"),
              "500|" + std::string(64, 'a') + "|" + std::string(64, char('a' + 499 % 26)));
    for (double id : {destroyed, never, many}) EXPECT_EQ(FinalWithId(id)->values.at("status"), "0");
}

// The Content-Length line of http_request always names the bytes that are sent: a smaller value
// cuts a text body as it cuts a buffer's, a larger one (or one given with no body at all) is
// written with the true length, and two such entries give one line.
TEST_F(HttpBuiltins, RequestContentLengthNamesTheBytesSent)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        size_t lines = 0;
        for (const auto& h : r.headers) lines += h.first == "content-length";
        rs.body = r.body + "|" + r.Header("content-length") + "|" + std::to_string(lines);
        return rs;
    });
    auto lengths = [&](std::initializer_list<const char*> values) {
        RValue map = Call("ds_map_create", {});
        const char* keys[] = {"Content-Length", "content-length"};
        size_t i = 0;
        for (const char* v : values) Call("ds_map_add", {Arg(map), keys[i++], v});
        return map;
    };
    RValue noBuffer;
    RValue_SetReal(&noBuffer, 9999);
    const struct {
        RValue headers;
        RValue body;
        const char* method;
        std::string answer;
    } cases[] = {
        {lengths({"3"}), Arg("abcdef").v, "PUT", "abc|3|1"},
        {lengths({"10"}), Arg("ab").v, "PUT", "ab|2|1"},
        {lengths({"3"}), noBuffer, "PUT", "|0|1"},
        {lengths({"5", "2"}), Arg("abcdef").v, "POST", "ab|2|1"},
    };
    std::vector<double> ids;
    for (const auto& c : cases)
        ids.push_back(Num(Call("http_request", {server.Url("/"), c.method, Arg(c.headers), Arg(c.body)})));
    ASSERT_TRUE(PollUntil([&] { return Finals().size() >= std::size(cases); }, 5));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(FinalWithId(ids[i])->values.at("result"), cases[i].answer) << i;
        EXPECT_EQ(FinalWithId(ids[i])->values.at("status"), "0") << i;
    }
}

// http_get_file keeps its download in the save area: a name that climbs out of it stays at the
// save area's top, and an absolute path outside the game's and the save folders is not written at
// all and its event fails; so is a name ending in a separator (a folder, not a file).
TEST_F(HttpBuiltins, DownloadsStayInTheSaveArea)
{
    Server server([](const Server::Request&) {
        Server::Response rs;
        rs.body = "payload";
        return rs;
    });
    const fs::path elsewhere = root.parent_path() / "DownloadsStayInTheSaveArea_elsewhere.txt";
    fs::remove(elsewhere);
    const double inside = Num(Call("http_get_file", {server.Url("/f"), "sub/got.txt"}));
    const double climbing = Num(Call("http_get_file", {server.Url("/f"), "../climbed.txt"}));
    const double absolute = Num(Call("http_get_file", {server.Url("/f"), elsewhere.string()}));
    const double folder = Num(Call("http_get_file", {server.Url("/f"), "folder/"}));
    ASSERT_TRUE(AwaitFinals(4));
    EXPECT_EQ(FinalWithId(folder)->values.at("status"), "-1");
    EXPECT_FALSE(fs::exists(root / "save" / "folder"));
    EXPECT_EQ(FinalWithId(inside)->values.at("status"), "0");
    EXPECT_EQ(FinalWithId(inside)->values.at("result"), (root / "save" / "sub" / "got.txt").string());
    EXPECT_TRUE(fs::exists(root / "save" / "sub" / "got.txt"));
    EXPECT_EQ(FinalWithId(climbing)->values.at("result"), (root / "save" / "climbed.txt").string());
    EXPECT_FALSE(fs::exists(root / "climbed.txt"));
    EXPECT_EQ(FinalWithId(absolute)->values.at("status"), "-1");
    EXPECT_FALSE(fs::exists(elsewhere));
}

// Requests still running when the runner shuts down go without their events, and give back what
// their results would have taken: the download's path (no file is written) and the response
// buffer's reference.
TEST_F(HttpBuiltins, RequestsDroppedAtShutdownGiveBackWhatTheyHeld)
{
    Server server([](const Server::Request&) {
        Server::Response rs;
        rs.body = "late";
        rs.gate = "never";
        rs.gateBeforeHead = true;
        return rs;
    });
    RValue target = Call("buffer_create", {1, 1, 1});
    IBuffer* b = Buffer_Get(int32_t(RValue_AsReal(&target)));
    ASSERT_NE(b, nullptr);
    RValue noHeaders = Call("ds_map_create", {});
    EXPECT_GE(Num(Call("http_get_file", {server.Url("/f"), "late.txt"})), 0);
    EXPECT_GE(Num(Call("http_request", {server.Url("/b"), "GET", Arg(noHeaders), Arg(target)})), 0);
    EXPECT_EQ(b->m_AsyncRefCount, 1);
    ASSERT_TRUE(PollUntil([&] { return server.Requests().size() == 2; }));
    AsyncCompletion_Clear();
    EXPECT_EQ(Async_CountRecords(), 0);
    EXPECT_TRUE(Finals().empty());
    EXPECT_EQ(b->m_AsyncRefCount, 0);
    EXPECT_FALSE(fs::exists(root / "save" / "late.txt"));
}

// A script may destroy the response-header map during the event and make maps of its own, which
// can take the freed slot: the record's own clean-up after the event leaves such a map alone.
TEST_F(HttpBuiltins, AMapThatTakesTheSlotOfDestroyedResponseHeadersSurvivesTheRecord)
{
    Server server([](const Server::Request&) {
        Server::Response rs;
        rs.headers = {{"X-A", "1"}};
        rs.body = "b";
        return rs;
    });
    static int32_t made;
    made = -1;
    AsyncCompletion_SetDispatch([](int32_t subtype) {
        const std::map<std::string, std::string> values = async_maps::Contents(g_AsyncLoadMap);
        if (subtype != kAsyncEventHttp || !values.count("result")) return;
        const int32_t headers = std::stoi(values.at("response_headers"));
        DS_MapDestroy(headers);
        made = DS_MapCreateFromPairs(0, nullptr);
        DS_MapAddString(made, "kept", "yes");
        Finals().push_back({values, {}});
    });
    Call("http_get", {server.Url("/")});
    ASSERT_TRUE(AwaitFinals(1));
    ASSERT_GE(made, 0);
    EXPECT_EQ(async_maps::Contents(made)["kept"], "yes");
}

}  // namespace
