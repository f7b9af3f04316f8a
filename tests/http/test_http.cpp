// The HTTP built-ins against a loopback server the test starts. The request module's transport is
// not part of the runner yet, so the test installs a small one of its own (a blocking HTTP/1.1
// client on a thread per request) through the transport hook: what is checked is what the
// built-ins hand to a transport (ids, urls, header text, body bytes and length, the response
// target) and the maps their result builders make, as the server sees and answers them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "code/ContractFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Buffer.h"
#include "runner/function/Function_DS.h"
#include "runner/function/Function_Http.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/run/CommandLine.h"

namespace fs = std::filesystem;

namespace {

using builtin_call::Arg;
using builtin_call::Call;
using builtin_call::Num;
using builtin_call::Str;

// ---- the loopback server ----

class LoopbackServer {
public:
    // Binding with port 0 left in the address lets the kernel pick a free port, so test runs in
    // parallel do not collide; getsockname then reads back the chosen one. The thread starts last
    // because Serve needs a listening socket.
    LoopbackServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 16);
        socklen_t n = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // On Linux, shutdown makes a blocked accept return an error, so Serve leaves its loop; m_stop
    // ends the loop when the thread is busy with a connection instead. The join has to come before
    // the members go, since Serve uses them and destroying a joinable std::thread terminates the
    // process.
    ~LoopbackServer()
    {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    int Port() const { return m_port; }
    // Returns a copy made under the lock, because the server thread may append while the test
    // reads.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_requests;
    }

private:
    // Handles one connection at a time: read the request, record it, answer by path, close.
    // Clients that connect meanwhile wait in the listen backlog.
    void Serve()
    {
        while (!m_stop) {
            const int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            std::string in;
            char buf[4096];
            size_t headerEnd = std::string::npos;
            size_t want = 0;
            while (true) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, size_t(n));
                // A request may arrive in several pieces, so the blank line is searched for in all
                // the text so far. Once found, headerEnd stays fixed and want is worked out a
                // single time; without the header it stays 0 and the request ends at the blank
                // line.
                if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
                    const size_t at = in.find("Content-Length: ");
                    // 16 is the length of "Content-Length: ", and stoul stops at the CR after the
                    // digits.
                    if (at != std::string::npos && at < headerEnd) want = std::stoul(in.substr(at + 16));
                }
                // The 4 is the blank-line marker itself: with headerEnd 100 and want 11, reading
                // stops at 115 bytes.
                if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + want) break;
            }
            {
                // Recording comes before the answer, so a client that has its response can rely on
                // Requests() holding its request.
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.push_back(in);
            }
            // Takes the text between the first two spaces: in "GET /text HTTP/1.1" they are at 3
            // and 9, giving substr(4, 5), which is "/text".
            const std::string path = in.substr(in.find(' ') + 1, in.find(' ', in.find(' ') + 1) - in.find(' ') - 1);
            std::string body = path == "/bytes" ? "0123456789" : path == "/missing" ? "no" : "hello";
            const std::string status = path == "/missing" ? "404 Not Found" : "200 OK";
            const std::string out = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nX-Served: yes\r\nConnection: close\r\n\r\n" + body;
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
            // SIGPIPE would kill the test process.
            send(c, out.data(), out.size(), MSG_NOSIGNAL);
            close(c);
        }
    }
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// ---- the test's transport ----

struct Finished {
    // Start sets the fields up to url, and Exchange fills in the rest on its own thread. The
    // builder and userData are just carried along until DeliverFinished calls the builder on the
    // test's thread.
    HttpResultBuilder builder;
    void* userData;
    // -1 for get and post, which name no buffer.
    int32_t buffer;
    int32_t id;
    std::string url;
    int32_t status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Stays false when the connection fails or no complete response header arrives. An HTTP error
    // still counts as ok: a 404 gives ok true and status 404.
    bool ok = false;
};

std::mutex g_lock;
// Holds owning pointers: Start allocates a record, Exchange puts it here under g_lock, and
// DeliverFinished deletes it.
std::vector<Finished*> g_finished;
std::vector<std::thread> g_threads;
std::atomic<int32_t> g_lastTimeout{0};

// One HTTP/1.1 exchange over loopback: "http://127.0.0.1:<port><path>".
void Exchange(Finished* f, std::string method, std::string headers, std::string body)
{
    const size_t hostStart = f->url.find("//") + 2;
    const size_t pathStart = f->url.find('/', hostStart);
    const std::string host = f->url.substr(hostStart, pathStart - hostStart);
    const int port = std::stoi(host.substr(host.find(':') + 1));
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string request = method + " " + f->url.substr(pathStart) + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers;
        // The check is case sensitive: a header spelled "content-length" does not count, and this
        // line is then added beside it. The server looks for this capitalised spelling to learn
        // how much body to wait for.
        if (!body.empty() && headers.find("Content-Length") == std::string::npos)
            request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        request += "\r\n" + body;
        send(s, request.data(), request.size(), MSG_NOSIGNAL);
        std::string in;
        char buf[4096];
        // Reading runs until the server closes the connection, which it does after each answer, so
        // the response's own Content-Length is not needed here.
        ssize_t n;
        while ((n = recv(s, buf, sizeof buf, 0)) > 0) in.append(buf, size_t(n));
        const size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            // "HTTP/1.1 " takes up nine characters, so the three digits of the status start at
            // index 9.
            f->status = std::stoi(in.substr(9, 3));
            std::istringstream lines(in.substr(0, end));
            std::string line;
            // Skips the status line, which is not a header.
            std::getline(lines, line);
            while (std::getline(lines, line)) {
                // getline splits at LF and leaves the CR behind. The last header has none, because
                // the text was cut just before the final CRLF pair, hence the test.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const size_t colon = line.find(": ");
                if (colon != std::string::npos) f->headers.push_back({line.substr(0, colon), line.substr(colon + 2)});
            }
            f->body = in.substr(end + 4);
            f->ok = true;
        }
    }
    close(s);
    // Reached on failure too, so a request that could not connect still gets its event, with ok
    // false.
    std::lock_guard<std::mutex> g(g_lock);
    g_finished.push_back(f);
}

// Returns the id at once while the exchange runs on its own thread. Url, method, headers and body
// are copied into strings, so the caller's pointers need not outlive this call.
int32_t Start(const char* url, const char* method, const char* headers, std::string body, HttpResultBuilder builder,
              int32_t buffer, void* userData, int32_t timeout)
{
    g_lastTimeout = timeout;
    Finished* f = new Finished{builder, userData, buffer, Async_NextRequestId(), url, 0, {}, {}, false};
    std::lock_guard<std::mutex> g(g_lock);
    g_threads.emplace_back(Exchange, f, std::string(method), std::string(headers ? headers : ""), std::move(body));
    // Reading f is still valid even if the exchange has finished, because deletion waits for
    // DeliverFinished, which runs on the test's thread after this returns.
    return f->id;
}

HttpTransport TestTransport()
{
    HttpTransport t;
    t.get = [](const char* url, HttpResultBuilder b, void* user, int32_t timeout) {
        return Start(url, "GET", "", "", b, -1, user, timeout);
    };
    t.post = [](const char* url, const char* body, HttpResultBuilder b, void* user, int32_t timeout) {
        // The header text must end in CRLF, since Exchange pastes it straight in front of the
        // lines that follow.
        return Start(url, "POST", "Content-Type: application/x-www-form-urlencoded\r\n", body, b, -1, user, timeout);
    };
    t.request = [](const char* url, const char* method, const char* headers, const void* body, int32_t length,
                   HttpResultBuilder b, int32_t buffer, void* user, int32_t timeout, bool) {
        std::string bytes;
        // A negative length marks the body as zero-terminated text; otherwise exactly length bytes
        // are taken, and they may include zeros. A null body is sent as an empty one.
        if (body) bytes = length < 0 ? std::string(static_cast<const char*>(body))
                                     : std::string(static_cast<const char*>(body), size_t(length));
        return Start(url, method, headers, bytes, b, buffer, user, timeout);
    };
    return t;
}

// The main thread's side: every finished request goes through its builder; the events it answers
// (subtype and map) are handed back in order, their maps kept for the test to read.
std::vector<std::pair<int32_t, int32_t>> DeliverFinished()
{
    // Joining first means every exchange started so far has stored its record before the list is
    // read. Records come in the order the exchanges finished, which may differ from the order they
    // were started, so tests match events by id.
    std::vector<std::pair<int32_t, int32_t>> events;
    for (std::thread& t : g_threads) t.join();
    g_threads.clear();
    std::vector<Finished*> done;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // Swapping the list out lets the builders run without the lock. Start takes the same lock,
        // so a builder that began another request would otherwise deadlock.
        done.swap(g_finished);
    }
    for (Finished* f : done) {
        std::vector<DSMapPair> pairs;
        // The pairs point into f->headers, just as r.url and r.data below point into f, so f has
        // to live until its builder has returned.
        for (const auto& h : f->headers) pairs.push_back({h.first.c_str(), 0, h.second.c_str()});
        HttpRequestResult r;
        r.id = f->id;
        r.url = f->url.c_str();
        r.data = reinterpret_cast<const uint8_t*>(f->body.data());
        r.length = int32_t(f->body.size());
        r.httpStatus = f->status;
        r.responseHeaders = DS_MapCreateFromPairs(int32_t(pairs.size()), pairs.data());
        r.success = f->ok;
        r.userData = f->userData;
        r.buffer = f->buffer;
        // Remains -1 if the builder hands back no map.
        int32_t map = -1;
        const int32_t subtype = f->builder(r, &map);
        events.push_back({subtype, map});
        delete f;
    }
    return events;
}

// ---- fixture ----

struct Event {
    int32_t subtype;
    int32_t map;
};

// The server is a member, so it is already listening when SetUp reads its port and goes away after
// TearDown. Each test gets a new one, with an empty request list.
class HttpTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        VM_SetErrorHandler(builtin_call::Record);
        builtin_call::Errors().clear();
        // A directory per test name, emptied first, keeps files left by an earlier run from making
        // a download check pass.
        root = fs::path(KZ_TEST_BINARY_DIR) / "http" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        File_SetRoots(root.string().c_str(), (root / "save").string().c_str());
        Options_Get().allowLeavingSandbox = false;
        DS_RegisterFunctions();
        File_RegisterBuiltins();
        Buffer_RegisterBuiltins();
        AsyncCompletion_Clear();
        HttpTransport t = TestTransport();
        Http_SetTransport(&t);
        base = "http://127.0.0.1:" + std::to_string(server.Port());
    }
    void TearDown() override
    {
        Http_SetTransport(nullptr);
        AsyncCompletion_Clear();
        File_SetRoots(nullptr, nullptr);
        // This setting outlives the fixture, and NoTransportReportsFailure turns it on; left set,
        // it would make http_get refuse to work in later tests.
        Runner_Settings().wallpaper = false;
        Buffer_FreeAll();
        DS_FreeAll();
        ContractTest::TearDown();
    }
    // Waits for all running requests, then gathers events from both routes: those finished by the
    // test's transport first, then those the built-ins queued themselves, which Async_Poll
    // dispatches.
    std::vector<Event> Events()
    {
        std::vector<Event> out;
        for (const auto& e : DeliverFinished()) out.push_back({e.first, e.second});
        // Events the built-ins posted themselves (no transport): their maps copied while they run.
        static std::vector<Event>* posted;
        std::vector<Event> mine;
        // The callback captures nothing, so it reaches this call's vector through a static
        // pointer, which is set again on each call.
        posted = &mine;
        AsyncCompletion_SetDispatch([](int32_t subtype) {
            const int32_t copy = DS_MapCreateFromPairs(0, nullptr);
            CDS_Map* to = DS_GetMap(copy);
            if (const CDS_Map* from = DS_GetMap(g_AsyncLoadMap); to && from) to->Assign(from);
            posted->push_back({subtype, copy});
        });
        Async_Poll();
        // The callback is removed before mine goes out of scope, as a later dispatch would write
        // through a dangling pointer.
        AsyncCompletion_SetDispatch(nullptr);
        out.insert(out.end(), mine.begin(), mine.end());
        return out;
    }
    // A map's value as text ("<absent>" when the key is not there).
    static std::string Value(int32_t map, const char* key)
    {
        CDS_Map* m = DS_GetMap(map);
        if (!m) return "<no map>";
        RValue k;
        RValue_SetString(&k, key);
        DSMapNode* n = m->Find(&k);
        if (!n) return "<absent>";
        if (n->value.Kind() == VALUE_STRING) return RValue_StringOrEmpty(&n->value);
        std::ostringstream o;
        // Default stream formatting prints whole doubles without a fraction, so 200.0 reads "200".
        // It keeps six significant digits, so 1000000 would read "1e+06".
        o << n->value.val;
        return o.str();
    }
    RValue HeaderMap(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        RValue map = Call("ds_map_create", {});
        for (const auto& e : entries) Call("ds_map_add", {Arg(map), e.first, e.second});
        return map;
    }
    LoopbackServer server;
    std::string base;
    fs::path root;
};

// Ids come from the shared counter one after another; only "http://" and "https://" start a request.
TEST_F(HttpTest, IdsAndUrlPrefixes)
{
    const double a = Num(Call("http_get", {base + "/text"}));
    const double b = Num(Call("http_get", {base + "/text"}));
    EXPECT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    // The upper-case entries show that the prefix match is case sensitive.
    for (const char* url : {"ftp://127.0.0.1/x", "HTTP://127.0.0.1/x", "Http://x", "127.0.0.1/x", ""})
        EXPECT_EQ(Num(Call("http_get", {url})), -1) << url;
    EXPECT_EQ(Num(Call("http_post_string", {"ftp://x", "body"})), -1);
    // The six refused calls leave no trace: two events and two server requests come from the two
    // http_get calls above.
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(Str(Call("http_get_request_crossorigin", {})), "");
}

// The connect timeout stays within 1 to 600000 and reaches the transport.
TEST_F(HttpTest, ConnectTimeoutClamps)
{
    const struct {
        double set;
        int32_t get;
    } cases[] = {{0, 1}, {-5, 1}, {1e9, 600000}, {600001, 600000}, {600000, 600000}, {2500, 2500}};
    for (const auto& c : cases) {
        Call("http_set_connect_timeout", {c.set});
        const RValue v = Call("http_get_connect_timeout", {});
        EXPECT_EQ(v.Kind(), uint32_t(VALUE_INT32));
        EXPECT_EQ(v.v32, c.get) << c.set;
    }
    // The last case left the timeout at 2500, which is the value expected at the transport below.
    Call("http_get", {base + "/text"});
    Events();
    EXPECT_EQ(g_lastTimeout.load(), 2500);
}

// A header Content-Length smaller than the buffer's bytes shortens the body and is sent with that
// length; header entries holding CR or LF and negative lengths are never sent.
TEST_F(HttpTest, RequestHeadersAndBodyLength)
{
    RValue buffer = Call("buffer_create", {16, 1, 1});
    // Writes ten bytes, 'a' to 'j', so a body of "abcd" shows that the header's 4 won over the
    // buffer's content.
    for (int i = 0; i < 10; ++i) Call("buffer_write", {Arg(buffer), 1, double('a' + i)});
    RValue headers = HeaderMap({{"content-length", "4"}, {"X-Bad", "v\r\nInjected: 1"}, {"X-Good", "ok"}});
    const double id = Num(Call("http_request", {base + "/post", "PUT", Arg(headers), Arg(buffer)}));
    EXPECT_GE(id, 0);
    RValue textHeaders = HeaderMap({{"Content-Length", "-5"}, {"Cookie", "c=1"}});
    Call("http_request", {base + "/text", "POST", Arg(textHeaders), "string body"});
    const std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 2u);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The two exchanges run on separate threads, so the server may see them in either order; the
    // method at the start of the text tells them apart.
    const std::string& put = requests[0].rfind("PUT", 0) == 0 ? requests[0] : requests[1];
    const std::string& post = requests[0].rfind("PUT", 0) == 0 ? requests[1] : requests[0];
    EXPECT_NE(put.find("content-length: 4\r\n"), std::string::npos) << put;
    EXPECT_EQ(put.substr(put.find("\r\n\r\n") + 4), "abcd");
    EXPECT_EQ(put.find("Injected"), std::string::npos);
    EXPECT_NE(put.find("X-Good: ok\r\n"), std::string::npos);
    EXPECT_EQ(post.find("-5"), std::string::npos);
    EXPECT_NE(post.find("Cookie: c=1\r\n"), std::string::npos);
    EXPECT_EQ(post.substr(post.find("\r\n\r\n") + 4), "string body");
}

// The three builders' maps: text, file and buffer (an empty buffer receives the response).
TEST_F(HttpTest, ResultMaps)
{
    const double textId = Num(Call("http_get", {base + "/text"}));
    const double fileId = Num(Call("http_get_file", {base + "/bytes", "downloads/got.bin"}));
    RValue empty = Call("buffer_create", {1, 1, 1});
    RValue noHeaders = Call("ds_map_create", {});
    const double bufferId = Num(Call("http_request", {base + "/bytes", "GET", Arg(noHeaders), Arg(empty)}));
    // The handle's low 32 bits are the buffer index. The pending request holds one reference, and
    // the check after delivery shows that it was released.
    EXPECT_EQ(Buffer_Get(int32_t(uint32_t(empty.v64)))->m_AsyncRefCount, 1);
    const double missingId = Num(Call("http_get", {base + "/missing"}));
    const std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 4u);
    // Keyed by id because the four requests can finish in any order.
    std::map<double, int32_t> byId;
    for (const Event& e : events) {
        EXPECT_EQ(e.subtype, kAsyncEventHttp);
        byId[std::stod(Value(e.map, "id"))] = e.map;
    }
    const int32_t text = byId[textId];
    EXPECT_EQ(Value(text, "url"), base + "/text");
    EXPECT_EQ(Value(text, "result"), "hello");
    EXPECT_EQ(Value(text, "http_status"), "200");
    EXPECT_EQ(Value(text, "status"), "0");
    // contentLength is absent for a text result, while the buffer result below carries it.
    EXPECT_EQ(Value(text, "contentLength"), "<absent>");
    EXPECT_EQ(Value(std::stoi(Value(text, "response_headers")), "X-Served"), "yes");
    const int32_t file = byId[fileId];
    EXPECT_EQ(Value(file, "result"), (root / "save" / "downloads" / "got.bin").string());
    EXPECT_EQ(Value(file, "status"), "0");
    std::ifstream got(root / "save" / "downloads" / "got.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), "0123456789");
    const int32_t buf = byId[bufferId];
    // For a buffer request, result, contentLength and sizeDownloaded all equal the ten bytes of
    // the "/bytes" body.
    EXPECT_EQ(Value(buf, "result"), "10");
    EXPECT_EQ(Value(buf, "contentLength"), "10");
    EXPECT_EQ(Value(buf, "sizeDownloaded"), "10");
    EXPECT_EQ(Value(buf, "status"), "0");
    IBuffer* b = Buffer_Get(int32_t(uint32_t(empty.v64)));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->Data()), 10), "0123456789");
    EXPECT_EQ(b->m_AsyncRefCount, 0);
    EXPECT_EQ(Value(byId[missingId], "http_status"), "404");
}

// Without a transport the request still takes an id; its event says it failed.
TEST_F(HttpTest, NoTransportReportsFailure)
{
    // Takes out the transport that SetUp installed. No thread is started from here on, so both
    // events come from the built-ins' own queue, and events[0] belongs to the first call.
    Http_SetTransport(nullptr);
    CConsoleCapture console;
    const double id = Num(Call("http_get", {base + "/text"}));
    EXPECT_GE(id, 0);
    EXPECT_EQ(Num(Call("http_post_string", {base + "/text", "b"})), id + 1);
    std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Value(events[0].map, "status"), "-1");
    EXPECT_EQ(Value(events[0].map, "id"), std::to_string(int(id)));
    EXPECT_EQ(Value(events[1].map, "id"), std::to_string(int(id) + 1));
    EXPECT_TRUE(console.Has("HttpError:"));
    EXPECT_TRUE(server.Requests().empty());
    // In this mode http_get answers undefined and reports an error, unlike the -1 it gives for a
    // bad url.
    Runner_Settings().wallpaper = true;
    EXPECT_EQ(Call("http_get", {base + "/text"}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(builtin_call::HasError("Error :: http_get invalid in a Live Wallpaper"));
}

}  // namespace
