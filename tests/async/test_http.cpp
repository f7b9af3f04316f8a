// HTTP requests as request records against servers the tests start on 127.0.0.1: the three kinds
// of request and what the server receives, the response in the record (body, headers, statuses),
// progress events, the eight-thread limit and the waiting requests, block growth, failures and the
// refused cases (self-signed TLS, other schemes, redirects to them).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "common/LoopbackHttpServer.h"
#include "host/http/HttpTransfer.h"
#include "runner/run/CommandLine.h"
#include "common/AsyncFixture.h"

using namespace asynctest;
using Server = LoopbackHttpServer;

namespace {

class Http : public AsyncTest {
protected:
    void SetUp() override
    {
        AsyncTest::SetUp();
        Http_ClearCookies();
    }
    // Starts a GET and answers its id.
    static int32_t Get(const std::string& url, int32_t timeout = 5000)
    {
        const int32_t id = Async_PeekRequestId();
        HTTP_Get(url.c_str(), KeepFinished, nullptr, nullptr, timeout);
        return id;
    }
    static HTTP_REQ_CONTEXT* Record(int32_t id) { return Async_FindRecord(id); }
    static int32_t StatusOf(int32_t id)
    {
        HTTP_REQ_CONTEXT* r = Record(id);
        return r ? r->m_Status.load() : -1;
    }
};

// The three request kinds: what the server sees, and what the finished record holds. A header
// name sent twice keeps its first value.
TEST_F(Http, GetPostAndCustomRequestsReachTheServerAndFillTheirRecords)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        rs.headers = {{"Content-Type", "text/plain"}, {"X-Twice", "first"}, {"X-Twice", "second"}};
        rs.body = r.method + " " + r.path + " [" + r.body + "]";
        return rs;
    });
    const int32_t get = Get(server.Url("/get?q=1"));
    const int32_t post = Async_PeekRequestId();
    HTTP_Post(server.Url("/post").c_str(), "a=1&b=two", KeepFinished, nullptr, nullptr, 5000);
    const int32_t custom = Async_PeekRequestId();
    const char body[] = {'x', 0, 'y'};
    HTTP_Request(server.Url("/put").c_str(), "PUT", "X-One: 1\r\nX-Two: 2\r\n", body, KeepFinished, nullptr, nullptr,
                 5000, 3, false);
    EXPECT_EQ(post, get + 1);
    EXPECT_EQ(custom, post + 1);
    ASSERT_TRUE(PollUntil([] { return Done().size() == 3; }));

    const Finished* g = FinishedWithId(get);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->body, "GET /get?q=1 []");
    EXPECT_EQ(g->httpStatus, 200);
    EXPECT_EQ(g->done, 1);
    EXPECT_EQ(g->error, "");
    EXPECT_EQ(g->headers.at("Content-Type"), "text/plain");
    EXPECT_EQ(g->headers.at("X-Twice"), "first");
    EXPECT_EQ(FinishedWithId(post)->body, "POST /post [a=1&b=two]");
    EXPECT_EQ(FinishedWithId(custom)->body, std::string("PUT /put [x\0y]", 14));

    std::map<std::string, Server::Request> seen;
    for (const Server::Request& r : server.Requests()) seen[r.method] = r;
    EXPECT_EQ(seen["GET"].Header("user-agent"), "Vexlo HTTP");
    EXPECT_EQ(seen["POST"].Header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen["PUT"].Header("x-one"), "1");
    EXPECT_EQ(seen["PUT"].Header("x-two"), "2");
    // Each finished record fired one event with the callback's map (progress events, which carry
    // the URL, may come before), then was deleted.
    int finals = 0;
    for (const SeenEvent& e : Events()) {
        EXPECT_EQ(e.subtype, kAsyncEventHttp);
        if (!e.values.count("url")) ++finals;
    }
    EXPECT_EQ(finals, 3);
    EXPECT_EQ(Async_CountRecords(), 0);
}

// A method that is not an HTTP token could write a request line of its own: it is refused before
// anything is sent. Header lines are sent one by one, so a CR or LF in a value cannot add a line.
TEST_F(Http, MethodsMustBeTokensAndHeaderTextCannotAddLines)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        rs.body = r.Header("x-a") + "|" + r.Header("injected");
        return rs;
    });
    CConsoleCapture console;
    HTTP_SetUsed(true);
    const int32_t bad = Async_PeekRequestId();
    HTTP_Request(server.Url("/").c_str(), "GET / HTTP/1.1\r\nX: y", "", nullptr, KeepFinished, nullptr, nullptr, 5000,
                 0, false);
    const int32_t lines = Async_PeekRequestId();
    HTTP_Request(server.Url("/").c_str(), "GET", "X-A: 1\rInjected: 2\n\r\n", nullptr, KeepFinished, nullptr, nullptr,
                 5000, 0, false);
    ASSERT_TRUE(PollUntil([] { return Done().size() == 2; }));
    EXPECT_EQ(FinishedWithId(bad)->done, 0);
    EXPECT_NE(FinishedWithId(bad)->error.find("HttpOpenRequest"), std::string::npos);
    EXPECT_TRUE(console.Has("HttpError:HttpOpenRequest"));
    // "Injected: 2" arrives as a header line of its own making, not glued into X-A's value.
    EXPECT_EQ(FinishedWithId(lines)->body, "1|2");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// While the body arrives the record is receiving (3) and every poll fires a progress event with
// the URL, the announced length and the bytes so far; a custom request whose method is "post" in
// lower case stays at 1 until then.
TEST_F(Http, ProgressEventsWhileReceiving)
{
    Server server([](const Server::Request&) {
        Server::Response rs;
        rs.body = std::string(1000, 'p');
        rs.gate = "rest";
        rs.gateAfterBytes = 400;
        return rs;
    });
    Server held([](const Server::Request&) {
        Server::Response rs;
        rs.gate = "go";
        rs.gateBeforeHead = true;
        return rs;
    });
    const std::string url = server.Url("/slow");
    const int32_t id = Get(url);
    const int32_t lower = Async_PeekRequestId();
    HTTP_Request(held.Url("/").c_str(), "post", "", "b", KeepFinished, nullptr, nullptr, 5000, -1, false);
    ASSERT_TRUE(PollUntil([&] { return Record(id) && Record(id)->m_Received.load() == 400; }));
    Events().clear();
    Async_Poll();
    Async_Poll();
    ASSERT_EQ(Events().size(), 2u);
    for (const SeenEvent& e : Events()) {
        EXPECT_EQ(e.subtype, kAsyncEventHttp);
        const std::map<std::string, std::string> want = {
            {"id", std::to_string(id)}, {"status", "1"}, {"url", url}, {"contentLength", "1000"}, {"sizeDownloaded", "400"}};
        EXPECT_EQ(e.values, want);
        EXPECT_EQ(g_DSMaps.Get(e.map), nullptr);  // destroyed after its event
    }
    EXPECT_EQ(StatusOf(lower), kAsyncStatusRunning);
    server.Open("rest");
    held.Open("go");
    ASSERT_TRUE(PollUntil([] { return Done().size() == 2; }));
    EXPECT_EQ(FinishedWithId(id)->body, std::string(1000, 'p'));
    EXPECT_EQ(FinishedWithId(lower)->done, 1);
}

// Eight threads at most: the ninth request waits with status 9 and fires nothing; an ended
// thread lets the oldest waiting request start in the next poll, and two ends in one poll start
// two (not just one, as a reaper that waits for the count to drop to seven would).
TEST_F(Http, NineRequestsTheNinthWaitsAndWaitingOnesStartOldestFirst)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        rs.body = r.path;
        rs.gate = r.path;
        rs.gateBeforeHead = true;
        return rs;
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < 11; ++i) ids.push_back(Get(server.Url("/" + std::to_string(i))));
    for (int i = 0; i < 8; ++i) EXPECT_NE(StatusOf(ids[i]), kAsyncStatusWaitGet) << i;
    for (int i = 8; i < 11; ++i) EXPECT_EQ(StatusOf(ids[i]), kAsyncStatusWaitGet) << i;
    EXPECT_EQ(HTTP_RunningThreads(), 8);
    ASSERT_TRUE(PollUntil([&] { return server.Requests().size() == 8; }));
    Async_Poll();
    EXPECT_TRUE(Events().empty());  // nothing received, nothing waiting fires

    server.Open("/0");
    ASSERT_TRUE(PollUntil([&] { return FinishedWithId(ids[0]) != nullptr; }));
    EXPECT_NE(StatusOf(ids[8]), kAsyncStatusWaitGet);  // the oldest waiting one started
    EXPECT_EQ(StatusOf(ids[9]), kAsyncStatusWaitGet);
    EXPECT_EQ(StatusOf(ids[10]), kAsyncStatusWaitGet);

    // Two threads end before one poll: both waiting requests start in it.
    server.Open("/1");
    server.Open("/2");
    const auto ended = [&](int i) {
        const auto* w = static_cast<HTTP_REQ_CONTEXT_WIN32*>(Record(ids[i]));
        return w && w->m_ThreadEnded.load();
    };
    // No poll runs until both threads have ended.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(ended(1) && ended(2)) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Async_Poll();
    EXPECT_NE(StatusOf(ids[9]), kAsyncStatusWaitGet);
    EXPECT_NE(StatusOf(ids[10]), kAsyncStatusWaitGet);
    EXPECT_EQ(HTTP_RunningThreads(), 8);
    for (int i = 3; i < 11; ++i) server.Open("/" + std::to_string(i));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 11; }));
    for (int i = 0; i < 11; ++i) EXPECT_EQ(FinishedWithId(ids[i])->body, "/" + std::to_string(i));
}

// The block: 128 KiB at the start, content length + 1 when one is announced, else growth by half
// each time it fills (131,072 -> 196,608 -> 294,912 for 200,000 bytes).
TEST_F(Http, BlocksGrowByHalfOrFitTheAnnouncedLength)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        rs.body = std::string(r.path == "/chunked" ? 200000 : 300000, 'b');
        rs.chunked = r.path == "/chunked";
        return rs;
    });
    const int32_t chunked = Get(server.Url("/chunked"));
    const int32_t sized = Get(server.Url("/sized"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 2; }));
    EXPECT_EQ(FinishedWithId(chunked)->blockSize, 294912);
    EXPECT_EQ(FinishedWithId(chunked)->received, 200000);
    EXPECT_EQ(FinishedWithId(chunked)->contentLength, -1);
    EXPECT_EQ(FinishedWithId(sized)->blockSize, 300001);
    EXPECT_EQ(FinishedWithId(sized)->received, 300000);
    EXPECT_EQ(FinishedWithId(sized)->contentLength, 300000);
}

// A length past 2 GiB (and the bound) fails the request instead of overflowing or reserving it.
TEST_F(Http, AnAnnouncedLengthPastTwoGibibytesFailsTheRequest)
{
    Server server([](const Server::Request&) {
        Server::Response rs;
        rs.body = "x";
        rs.contentLength = "3000000000";
        return rs;
    });
    const int32_t id = Get(server.Url("/huge"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 1; }));
    EXPECT_EQ(FinishedWithId(id)->done, 0);
    EXPECT_NE(FinishedWithId(id)->error.find("InternetReadFile"), std::string::npos);
    EXPECT_EQ(FinishedWithId(id)->blockSize, 131072);
}

// The response bound: 256 MiB unless options.ini's HttpMaxResponseBytes says otherwise. A length
// announced past it fails at the head (nothing reserved); a body that sends more than it, without a
// length, is counted as it arrives and stopped there; a body of exactly the bound is whole.
TEST_F(Http, ResponsesPastTheBoundFailAsTheyArrive)
{
    EXPECT_EQ(HTTP_GetMaxResponseBytes(), int64_t(256) << 20);
    Server server([](const Server::Request& r) {
        Server::Response rs;
        if (r.path == "/announced") {
            rs.body = "x";
            rs.contentLength = std::to_string((int64_t(256) << 20) + 1);
        } else {
            rs.body = std::string(r.path == "/over" ? 250001 : 250000, 'b');
            rs.chunked = true;
        }
        return rs;
    });
    const int32_t announced = Get(server.Url("/announced"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 1; }));
    EXPECT_EQ(FinishedWithId(announced)->done, 0);
    EXPECT_EQ(FinishedWithId(announced)->blockSize, 131072);
    EXPECT_NE(FinishedWithId(announced)->error.find("too large"), std::string::npos);

    const std::string ini = std::string(KZ_TEST_BINARY_DIR) + "/http_bound_options.ini";
    std::ofstream(ini) << "[DEFAULT]\nHttpMaxResponseBytes=250000\n";
    ASSERT_TRUE(Runner_ReadOptionsIni(ini.c_str()));
    EXPECT_EQ(HTTP_GetMaxResponseBytes(), 250000);
    const int32_t over = Get(server.Url("/over"));
    const int32_t exact = Get(server.Url("/exact"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 3; }));
    HTTP_SetMaxResponseBytes(kHttpDefaultMaxResponse);
    EXPECT_EQ(FinishedWithId(over)->done, 0);
    EXPECT_LE(FinishedWithId(over)->received, 250000);
    EXPECT_LE(FinishedWithId(over)->blockSize, 250001);
    EXPECT_NE(FinishedWithId(over)->error.find("InternetReadFile: the response is too large"), std::string::npos);
    EXPECT_EQ(FinishedWithId(exact)->done, 1);
    EXPECT_EQ(FinishedWithId(exact)->received, 250000);
}

// Nothing listens: the record finishes with status 7, done 0 and its first HTTP status (200), and
// the reaper prints the error line when HTTP was used.
TEST_F(Http, AnUnreachablePortEndsWithAnErrorLine)
{
    int port = 0;
    {
        Server gone([](const Server::Request&) { return Server::Response(); });
        port = gone.Port();
    }
    CConsoleCapture console;
    HTTP_SetUsed(true);
    const int32_t id = Get("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(PollUntil([] { return !Done().empty(); }));
    const Finished* f = FinishedWithId(id);
    EXPECT_EQ(f->done, 0);
    EXPECT_EQ(f->httpStatus, 200);
    EXPECT_EQ(f->error.rfind("InternetConnect: ", 0), 0u) << f->error;
    EXPECT_TRUE(console.Has("HttpError:InternetConnect: ")) << console.Get();
}

// A server that accepts and then goes quiet (before its head, or in the middle of the body) does not
// hold a request thread for ever: once nothing has moved for the stall time the request fails,
// keeping what had arrived.
TEST_F(Http, AServerThatGoesQuietFailsTheRequestAfterTheStallTime)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        rs.body = std::string(1000, 'q');
        rs.gate = "never";
        rs.gateBeforeHead = r.path == "/silent";
        rs.gateAfterBytes = 100;
        return rs;
    });
    const int32_t keep = HTTP_GetStallTimeout();
    HTTP_SetStallTimeout(1);
    const int32_t silent = Get(server.Url("/silent"));
    const int32_t halfway = Get(server.Url("/halfway"));
    const bool ended = PollUntil([] { return Done().size() == 2; }, 15);
    HTTP_SetStallTimeout(keep);
    ASSERT_TRUE(ended);
    EXPECT_EQ(FinishedWithId(silent)->done, 0);
    EXPECT_EQ(FinishedWithId(silent)->error.rfind("HttpSendRequest: ", 0), 0u) << FinishedWithId(silent)->error;
    EXPECT_EQ(FinishedWithId(halfway)->done, 0);
    EXPECT_EQ(FinishedWithId(halfway)->received, 100);
    EXPECT_EQ(FinishedWithId(halfway)->error.rfind("InternetReadFile: ", 0), 0u) << FinishedWithId(halfway)->error;
}

// Refused: a server whose certificate nobody vouches for, schemes other than http and https, and a
// redirect to one of them. None of them reaches a body.
TEST_F(Http, SelfSignedTlsOtherSchemesAndRedirectsToThemAreRefused)
{
    Server tls([](const Server::Request&) {
        Server::Response rs;
        rs.body = "secret";
        return rs;
    }, true);
    Server plain([](const Server::Request& r) {
        Server::Response rs;
        rs.status = 302;
        rs.headers = {{"Location", r.path == "/to-file" ? "file:///etc/hostname" : "ftp://127.0.0.1/x"}};
        rs.body = "moved";
        return rs;
    });
    const int32_t selfSigned = Get(tls.Url("/"));
    const int32_t file = Get("file:///etc/hostname");
    const int32_t toFile = Get(plain.Url("/to-file"));
    const int32_t toFtp = Get(plain.Url("/to-ftp"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 4; }));
    for (int32_t id : {selfSigned, file, toFile, toFtp}) {
        const Finished* f = FinishedWithId(id);
        EXPECT_EQ(f->done, 0) << id;
        EXPECT_NE(f->error, "") << id;
        EXPECT_EQ(f->body.find("secret"), std::string::npos);
    }
    EXPECT_NE(FinishedWithId(selfSigned)->error.find("HttpSendRequest"), std::string::npos)
        << FinishedWithId(selfSigned)->error;
    EXPECT_EQ(FinishedWithId(file)->error, "InternetConnect: Unsupported protocol");
    EXPECT_TRUE(tls.Requests().empty());  // no request got through the handshake
}

// A trust file vouches for the test server's certificate (subject-alternative name 127.0.0.1):
// the request that was refused without it now reaches the body; emptied, the default bundle holds
// again and refuses it.
TEST_F(Http, ATrustFileLetsItsCertificateThrough)
{
    Server tls([](const Server::Request&) {
        Server::Response rs;
        rs.body = "trusted";
        return rs;
    }, true);
    const std::string pem = std::string(KZ_TEST_BINARY_DIR) + "/http_trust.pem";
    ASSERT_TRUE(tls.WriteCertificatePem(pem));
    Http_SetTrustFile(pem);
    const int32_t trusted = Get(tls.Url("/"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 1; }));
    Http_SetTrustFile("");
    const int32_t untrusted = Get(tls.Url("/"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 2; }));
    EXPECT_EQ(FinishedWithId(trusted)->done, 1) << FinishedWithId(trusted)->error;
    EXPECT_EQ(FinishedWithId(trusted)->body, "trusted");
    EXPECT_EQ(FinishedWithId(untrusted)->done, 0);
    EXPECT_NE(FinishedWithId(untrusted)->error.find("HttpSendRequest"), std::string::npos);
}

// With KZ_HTTP_LOOPBACK_ONLY=1 only 127.0.0.1 and ::1 are reached: any other host is refused before
// a name is looked up (the request's error line says so), and every connection a transfer opens (a
// redirect's, a proxy's) must go to one of those two addresses.
TEST_F(Http, TheLoopbackGuardRefusesEveryOtherHost)
{
    const char* before = std::getenv("KZ_HTTP_LOOPBACK_ONLY");
    const std::string saved = before ? before : "";
    setenv("KZ_HTTP_LOOPBACK_ONLY", "1", 1);
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {{"http://127.0.0.1:8080/a", true}, {"https://[::1]:443/", true},     {"http://localhost/", false},
                 {"http://example.com/", false},     {"http://127.0.0.1.x.y/", false}, {"http://10.0.0.1/", false},
                 {"http://[::ffff:127.0.0.1]/", false}};
    for (const Case& c : cases) {
        std::string url, error;
        ASSERT_TRUE(Http_PrepareUrl(c.url, &url, &error)) << c.url;
        EXPECT_EQ(Http_LoopbackGuardAllows(url), c.allowed) << c.url;
    }
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v6.sin6_addr = in6addr_loopback;
    EXPECT_TRUE(Http_IsLoopbackAddress(reinterpret_cast<sockaddr*>(&v4)));
    EXPECT_TRUE(Http_IsLoopbackAddress(reinterpret_cast<sockaddr*>(&v6)));
    v4.sin_addr.s_addr = htonl(0x0A000001);  // 10.0.0.1
    v6.sin6_addr = in6addr_any;
    EXPECT_FALSE(Http_IsLoopbackAddress(reinterpret_cast<sockaddr*>(&v4)));
    EXPECT_FALSE(Http_IsLoopbackAddress(reinterpret_cast<sockaddr*>(&v6)));

    Server local([](const Server::Request&) {
        Server::Response rs;
        rs.body = "here";
        return rs;
    });
    CConsoleCapture console;
    HTTP_SetUsed(true);
    const int32_t refused = Get("http://example.com/");
    const int32_t reached = Get(local.Url("/"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 2; }));
    if (before) setenv("KZ_HTTP_LOOPBACK_ONLY", saved.c_str(), 1);
    else unsetenv("KZ_HTTP_LOOPBACK_ONLY");
    EXPECT_EQ(FinishedWithId(refused)->done, 0);
    EXPECT_NE(FinishedWithId(refused)->error.find("HttpError:"), std::string::npos) << FinishedWithId(refused)->error;
    EXPECT_TRUE(console.Has("HttpError:InternetConnect: HttpError: only 127.0.0.1")) << console.Get();
    EXPECT_EQ(FinishedWithId(reached)->body, "here");
}

// Cookies live in one jar shared by the requests, except those that ask for none; a user name and
// password in the URL reach the server as basic authorisation.
TEST_F(Http, CookiesAreSharedUnlessRefusedAndCredentialsComeFromTheUrl)
{
    Server server([](const Server::Request& r) {
        Server::Response rs;
        if (r.path == "/set") rs.headers = {{"Set-Cookie", "token=abc; Path=/"}};
        rs.body = r.Header("cookie") + "|" + r.Header("authorization");
        return rs;
    });
    Get(server.Url("/set"));
    ASSERT_TRUE(PollUntil([] { return Done().size() == 1; }));
    const int32_t shared = Get(server.Url("/check"));
    const int32_t none = Async_PeekRequestId();
    HTTP_Request(server.Url("/check").c_str(), "GET", "", nullptr, KeepFinished, nullptr, nullptr, 5000, 0, true);
    const int32_t user = Get("http://kim:pw@127.0.0.1:" + std::to_string(server.Port()) + "/auth");
    ASSERT_TRUE(PollUntil([] { return Done().size() == 4; }));
    EXPECT_EQ(FinishedWithId(shared)->body, "token=abc|");
    EXPECT_EQ(FinishedWithId(none)->body, "|");
    EXPECT_EQ(FinishedWithId(user)->body, "token=abc|Basic a2ltOnB3");  // base64 of "kim:pw"
}

// The URL as the transfer uses it, and the announced length as the record believes it.
TEST(HttpText, UrlsAreCanonicalAndLengthsValidated)
{
    struct UrlCase {
        const char* in;
        const char* out;  // "" when refused
    };
    const UrlCase urls[] = {
        {"http://host:443/path", "https://host:443/path"},
        {"HTTP://h/a b", "http://h/a%20b"},
        {"example.com/x", "http://example.com/x"},
        {"  https://h/  ", "https://h/"},
        {"ftp://h/", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
    };
    for (const UrlCase& c : urls) {
        std::string out, error;
        const bool ok = Http_PrepareUrl(c.in, &out, &error);
        EXPECT_EQ(ok ? out : std::string(), c.out) << c.in << " " << error;
    }
    struct LengthCase {
        const char* head;
        int64_t length;
    };
    const LengthCase lengths[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 42\r\n\r\n", 42},
        {"HTTP/1.1 200 OK\r\ncontent-length:7\r\n", 7},
        {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n", 5},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n", -1},
        {"HTTP/1.1 200 OK\r\n", -1},
    };
    for (const LengthCase& c : lengths) EXPECT_EQ(Http_ParseContentLength(c.head), c.length) << c.head;
}

}  // namespace
