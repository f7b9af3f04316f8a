// WebSocket sockets (types 6 and 7) as the socket layer drives them, over a scripted client: the
// URL forms, the upgrade of a ws URL on a secure socket, the handshake carried in messages, and
// the message kind of data events.
#include "networking/NetFixture.h"

#include <deque>

#include "common/ConsoleCapture.h"
#include "runner/networking/WebSocketClient.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Num;

namespace {

// A client that opens at once and hands out the messages the test queues.
struct ScriptedClient : WebSocketClient {
    static ScriptedClient*& Last()
    {
        static ScriptedClient* last = nullptr;
        return last;
    }
    static WebSocketURL& LastUrl()
    {
        static WebSocketURL url;
        return url;
    }
    static std::string& LastProtocol()
    {
        static std::string protocol;
        return protocol;
    }
    // The open state of the next client made: 1 open, 0 still opening, 2 failed.
    static int32_t& NextState()
    {
        static int32_t state = 1;
        return state;
    }
    std::deque<std::pair<std::string, bool>> incoming;
    std::vector<std::pair<std::string, bool>> sent;
    std::string current;
    int32_t state = 1;
    ~ScriptedClient() override
    {
        if (Last() == this) Last() = nullptr;
    }
    int32_t GetConnectState() override { return state; }
    int32_t WaitConnected(int32_t) override { return state; }
    bool Send(const void* data, int32_t size, bool text) override
    {
        sent.emplace_back(std::string(static_cast<const char*>(data), size_t(size)), text);
        // A login answer is confirmed at once, as a runner server would.
        if (size == 16) incoming.emplace_back(Confirmation(), false);
        return true;
    }
    bool Poll(const uint8_t** data, int32_t* size, bool* text) override
    {
        if (incoming.empty()) return false;
        current = incoming.front().first;
        *text = incoming.front().second;
        incoming.pop_front();
        *data = reinterpret_cast<const uint8_t*>(current.data());
        *size = int32_t(current.size());
        return true;
    }
    bool IsClosed() override { return false; }
    static WebSocketClient* Make(int32_t, const WebSocketURL& url, const char* protocol)
    {
        LastUrl() = url;
        LastProtocol() = protocol ? protocol : "<none>";
        auto* c = new ScriptedClient;
        c->state = NextState();
        c->incoming.emplace_back(Greeting(), false);
        Last() = c;
        return c;
    }
};

class WebSocketSocket : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        WebSocket_SetClientFactory(ScriptedClient::Make);
    }
    void TearDown() override
    {
        NetTest::TearDown();
        WebSocket_SetClientFactory(nullptr);
        ScriptedClient::NextState() = 1;
    }
};

TEST(WebSocketUrl, FormsAndErrors)
{
    struct Case {
        const char* text;
        bool secureDefault;
        bool ok;
        int32_t secure;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"h", false, true, 0, "h", 80, "/"},
        {"h", true, true, 1, "h", 443, "/"},
        {"wss://h:8443", false, true, 1, "h", 8443, "/"},
        {"ws://h/chat?room=1", true, true, 0, "h", 80, "/chat?room=1"},
        {"ws:///h:9", false, true, 0, "h", 9, "/"},
        {"h?x/p", false, true, 0, "h?x", 80, "/p"},
        {"ws://h:0000000000080/p", false, true, 0, "h", 80, "/p"},
        {"http://h", false, false, 0, "", 0, ""},
        {"ws://h:", false, false, 0, "", 0, ""},
        {"ws://h:65536", false, false, 0, "", 0, ""},
        {"ws://h:99999999999999", false, false, 0, "", 0, ""},
        {"ws://h:80?x", false, false, 0, "", 0, ""},
        {"ws://", false, false, 0, "", 0, ""},
        {"WS://h", false, false, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        WebSocketURL url;
        ASSERT_EQ(WebSocketURL::Parse(c.text, c.secureDefault, &url), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(url.secure, c.secure) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
    }
}

// A ws URL on a secure socket is upgraded (port 80 becomes 443, others stay); a port argument
// replaces either; a bad URL fails with its line.
TEST_F(WebSocketSocket, SecureSocketsUpgradeTheirUrl)
{
    struct Case {
        const char* text;
        int port;
        int expected;
    };
    for (const Case& c : {Case{"ws://h", 0, 443}, Case{"ws://h:8080", 0, 8080}, Case{"ws://h", 9000, 9000}}) {
        CConsoleCapture console;
        Call("network_create_socket", {7});
        EXPECT_EQ(Num(Call("network_connect_raw", {0, c.text, c.port})), 0) << c.text;
        EXPECT_TRUE(console.Has(std::string("Socket type is eSocketType_wss, but URL (") + c.text +
                                ") is insecure - upgrading to wss://\n"));
        EXPECT_EQ(ScriptedClient::LastUrl().secure, 1);
        EXPECT_EQ(ScriptedClient::LastUrl().port, c.expected) << c.text;
        Call("network_destroy", {0});
    }
    CConsoleCapture console;
    Call("network_create_socket", {6});
    EXPECT_EQ(Num(Call("network_connect", {0, "http://h", 0})), -1);
    EXPECT_TRUE(console.Has("Unable to parse WebSocket URL 'http://h'\n"));
}

// The asynchronous connect opens the client, runs the handshake in messages, and data messages
// carry their kind.
TEST_F(WebSocketSocket, HandshakeInMessagesAndMessageKinds)
{
    Call("network_create_socket", {6});
    EXPECT_EQ(Num(Call("network_connect_async", {0, "ws://example.test:1234/game", 0})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }, 1000));
    EXPECT_EQ(Events()[0].Num("type"), 4);
    EXPECT_EQ(Events()[0].Num("succeeded"), 1);
    ScriptedClient* client = ScriptedClient::Last();
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent[0].first, Login());
    EXPECT_FALSE(client->sent[0].second);
    EXPECT_EQ(Num(Call("network_send_packet", {0, BufferWith("hi"), 2})), 2);
    EXPECT_EQ(client->sent.back().first, Framed("hi"));
    EXPECT_EQ(Num(Call("network_send_raw", {0, BufferWith("txt"), 3, 2})), 3);
    EXPECT_EQ(client->sent.back(), (std::pair<std::string, bool>{"txt", true}));
    client->incoming.emplace_back(Framed("text one"), true);
    client->incoming.emplace_back(Framed("binary one"), false);
    Frame();
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[1].payload, "text one");
    EXPECT_EQ(Events()[1].Num("message_type"), 2);
    EXPECT_EQ(Events()[2].payload, "binary one");
    EXPECT_EQ(Events()[2].Num("message_type"), 1);
}

// A client that never opens times out (with its line, after the connect time-out) and one that
// fails ends at once: synchronously -1, asynchronously type 4 with "succeeded" 0; either way the
// client is gone.
TEST_F(WebSocketSocket, OpeningsThatFailOrNeverFinish)
{
    Call("network_set_config", {0, 50});
    for (const int32_t state : {0, 2}) {
        for (const bool async : {false, true}) {
            CConsoleCapture console;
            Events().clear();
            ScriptedClient::NextState() = state;
            Call("network_create_socket", {6});
            const auto start = std::chrono::steady_clock::now();
            if (async) {
                EXPECT_EQ(Num(Call("network_connect_raw_async", {0, "ws://h", 0})), 0);
                ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }, 2000));
                EXPECT_EQ(Events()[0].Num("type"), 4);
                EXPECT_EQ(Events()[0].Num("succeeded"), 0);
            } else {
                EXPECT_EQ(Num(Call("network_connect_raw", {0, "ws://h", 0})), -1);
                EXPECT_TRUE(console.Has("Socket(0): Waiting for synchronous connection to h to complete...\n"));
            }
            if (state == 0) {
                EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
                if (async) EXPECT_TRUE(console.Has("Socket(0): WebSocket connection timed out (start="));
            }
            EXPECT_EQ(ScriptedClient::Last(), nullptr) << state << async;
            Call("network_destroy", {0});
        }
    }
}

// A message that holds no packet is dropped with its line (after the unpacker's own warning).
TEST_F(WebSocketSocket, AMessageWithoutAPacketIsDropped)
{
    Call("network_create_socket", {6});
    ASSERT_EQ(Num(Call("network_connect", {0, "ws://h", 0})), 0);
    CConsoleCapture console;
    ScriptedClient::Last()->incoming.emplace_back("not a packet at all", false);
    ScriptedClient::Last()->incoming.emplace_back(Framed("after"), false);
    Frame();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].payload, "after");
    EXPECT_TRUE(console.Has("WARNING: Discarding malformed data on socket 0"));
    EXPECT_TRUE(console.Has("Got a WebSocket message, but UnpackVXS() didn't like it, dropping!\n"));
}

}  // namespace

namespace {

// The sub-protocol text set on a socket goes to its client, a later one replaces it, and a server
// id is refused with its report.
TEST_F(WebSocketSocket, TheSubProtocolTextReachesTheClient)
{
    Call("network_create_socket", {6});
    Call("network_connect_raw", {0, "ws://h", 0});
    EXPECT_EQ(ScriptedClient::LastProtocol(), "<none>");
    Call("network_set_config", {5, 0, "first"});
    Call("network_set_config", {5, 0, "chat.v2"});
    Call("network_connect_raw", {0, "ws://h", 0});
    EXPECT_EQ(ScriptedClient::LastProtocol(), "chat.v2");
    EXPECT_TRUE(builtin_call::Errors().empty());
    const int32_t server = int32_t(Num(Call("network_create_server", {1, 0, 1})));
    ASSERT_GE(server, 0);
    Call("network_set_config", {5, server, "x"});
    EXPECT_TRUE(builtin_call::HasError("unable to set WS Protocol on a server it must be a socket"));
    builtin_call::Errors().clear();
    Call("network_set_config", {3, server});
    EXPECT_TRUE(builtin_call::HasError("unable to disable reliable UDP on a server it must be a socket"));
}

}  // namespace
