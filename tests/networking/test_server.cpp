// Socket servers on loopback against plain clients of the test: the login (whole and in two
// pieces), a wrong login, the client maximum and its refusal, raw servers, disconnects, destroying
// a server with clients, our own client against our own server; the WebSocket upgrade (the RFC's
// sample key, missing and malformed headers, a request in pieces) and server-side frames.
#include "networking/NetFixture.h"

#include "common/ConsoleCapture.h"
#include "runner/networking/Server.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Errors;
using builtin_call::HasError;
using builtin_call::Num;

namespace {

class Servers : public NetTest {
protected:
    // A server on a free port: its id, the port in *port.
    static int32_t Serve(int32_t type, int maxClients, bool raw, int* port)
    {
        const int32_t id = int32_t(Num(Call(raw ? "network_create_server_raw" : "network_create_server", {type, 0, maxClients})));
        EXPECT_GE(id, 0);
        *port = Socket_Entry(id)->server->m_listen->m_port;
        return id;
    }
    static int Dial(int port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    }
    // Runs frames while reading what the client gets, until n bytes came.
    static std::string Receive(int fd, size_t n)
    {
        std::string got;
        FramesUntil([&] {
            const std::string more = ReadWithin(fd, n - got.size(), 1);
            got += more;
            return got.size() >= n;
        }, 3000);
        return got;
    }
};

TEST_F(Servers, LoginAdmitsWholeOrInPiecesAndPacketsArrive)
{
    int port = 0;
    const int32_t server = Serve(0, 4, false, &port);
    for (bool pieces : {false, true}) {
        Events().clear();
        CConsoleCapture console;
        const int fd = Dial(port);
        EXPECT_EQ(Receive(fd, 18), Greeting());
        if (pieces) {
            SendAll(fd, Login().substr(0, 10));
            Frame();
            EXPECT_TRUE(Events().empty());
            SendAll(fd, Login().substr(10));
        } else {
            SendAll(fd, Login());
        }
        EXPECT_EQ(Receive(fd, 12), Confirmation());
        ASSERT_EQ(Events().size(), 1u);
        const NetEvent& connect = Events()[0];
        EXPECT_EQ(connect.Num("type"), 1);
        EXPECT_EQ(connect.Num("id"), server);
        EXPECT_EQ(connect.Num("port"), port);
        EXPECT_EQ(connect.Key("ip"), "::ffff:127.0.0.1");
        // "other_port": the client's own port, as the server sees its peer.
        sockaddr_in self{};
        socklen_t selfLength = sizeof self;
        getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLength);
        EXPECT_EQ(connect.Num("other_port"), ntohs(self.sin_port));
        const int32_t client = connect.Num("socket");
        SendAll(fd, Framed("a") + Framed("bb"));
        ASSERT_TRUE(FramesUntil([] { return Events().size() == 3; }));
        EXPECT_EQ(Events()[1].payload, "a");
        EXPECT_EQ(Events()[2].Num("id"), client);
        EXPECT_EQ(Events()[2].Num("server"), server);
        close(fd);
        ASSERT_TRUE(FramesUntil([] { return Events().size() == 4; }));
        EXPECT_EQ(Events()[3].Num("type"), 2);
        EXPECT_EQ(Events()[3].Num("socket"), client);
        EXPECT_EQ(Events()[3].Num("port"), port);
        EXPECT_EQ(Events()[3].Num("other_port"), ntohs(self.sin_port));
        EXPECT_EQ(Events()[3].Key("ip"), "::ffff:127.0.0.1");
        EXPECT_TRUE(console.Has("Client(" + std::to_string(client) + ") Connected: ::ffff:127.0.0.1\n"));
        EXPECT_TRUE(console.Has("Client(" + std::to_string(client) + ") Disconnected: ::ffff:127.0.0.1\n"));
        EXPECT_EQ(Socket_EntryInUse(client), nullptr);
    }
}

TEST_F(Servers, AWrongLoginGetsNothingAndFreesItsId)
{
    CConsoleCapture console;
    int port = 0;
    Serve(0, 4, false, &port);
    const int fd = Dial(port);
    Receive(fd, 18);
    SendAll(fd, Le32(kProofWordA) + Le32(kProofWordB ^ 4) + Le32(16) + Le32(0));
    FramesUntil([&] { return console.Has("ERROR: login failed\n"); }, 2000);
    EXPECT_TRUE(console.Has("ERROR: login failed\n"));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Socket_InUseCount(), 1);
    EXPECT_EQ(Num(Call("network_create_socket", {3})), 1);
    close(fd);
}

// A client whose packet header (or, on a WebSocket server, frame header) claims more than the
// limit is closed by the unpacker: the server counts that as the client leaving (type 2, its id
// and its place among the clients free again), never keeps it, unread, in its set.
TEST_F(Servers, AClientClosedForAnOversizedPacketLeavesTheServer)
{
    const std::string upgrade = "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    for (const bool webSocket : {false, true}) {
        Network_FreeAll();
        Events().clear();
        CConsoleCapture console;
        Network_SetMaxPacketSize(64);
        int port = 0;
        const int32_t server = Serve(webSocket ? 6 : 0, 1, webSocket, &port);
        const int first = Dial(port);
        if (webSocket) {
            SendAll(first, upgrade);
            EXPECT_NE(Receive(first, 129).find("101 Switching Protocols"), std::string::npos);
            // A binary frame whose 64-bit length is far over the limit.
            SendAll(first, std::string("\x82\xFF\0\0\0\x01\0\0\0\0", 10) + "abcd");
        } else {
            EXPECT_EQ(Receive(first, 18), Greeting());
            SendAll(first, Login());
            EXPECT_EQ(Receive(first, 12), Confirmation());
            SendAll(first, Le32(kPacketMagic) + Le32(12) + Le32(65) + "abc");
        }
        ASSERT_TRUE(FramesUntil([] { return Events().size() == 2; }, 2000)) << webSocket;
        EXPECT_TRUE(console.Has("is over the limit of 64 bytes, closing")) << webSocket;
        const int32_t client = Events()[0].Num("socket");
        EXPECT_EQ(Events()[1].Num("type"), 2);
        EXPECT_EQ(Events()[1].Num("id"), server);
        EXPECT_EQ(Events()[1].Num("socket"), client);
        EXPECT_EQ(Socket_EntryInUse(client), nullptr);
        EXPECT_EQ(Socket_Entry(server)->server->m_clientCount, 0);
        // Its place is free: the next client is admitted, not refused.
        const int second = Dial(port);
        ASSERT_TRUE(FramesUntil([&] { return webSocket ? Socket_InUseCount() == 2 : !ReadWithin(second, 18, 1).empty(); },
                                2000))
            << webSocket;
        close(first);
        close(second);
    }
}

TEST_F(Servers, TheMaximumRefusesWithByeAndRawServersAdmitAtOnce)
{
    int port = 0;
    Serve(0, 1, true, &port);
    const int first = Dial(port);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].Num("type"), 1);
    EXPECT_EQ(ReadWithin(first, 1, 50), "");  // no greeting on a raw server
    CConsoleCapture console;
    const int second = Dial(port);
    EXPECT_EQ(Receive(second, 6), "VX:BYE");
    EXPECT_TRUE(console.Has("Client Refused: ::ffff:127.0.0.1\n"));
    EXPECT_EQ(ReadWithin(second, 1, 500), "");  // and closed
    SendAll(first, "raw bytes");
    ASSERT_TRUE(FramesUntil([] { return Events().size() == 2; }));
    EXPECT_EQ(Events()[1].payload, "raw bytes");
    close(first);
    close(second);
}

// Destroying a server frees the ids of the clients it holds; our own client reaches our own server
// in the same process (the synchronous connect keeps the servers answering while it waits).
TEST_F(Servers, OwnClientAgainstOwnServerAndDestroyingTheServer)
{
    int port = 0;
    const int32_t server = Serve(0, 4, false, &port);
    const int32_t client = int32_t(Num(Call("network_create_socket", {0})));
    EXPECT_EQ(Num(Call("network_connect", {client, "127.0.0.1", port})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    const int32_t accepted = Events()[0].Num("socket");
    EXPECT_EQ(Socket_InUseCount(), 3);
    Call("network_send_packet", {client, BufferWith("hello"), 5});
    ASSERT_TRUE(FramesUntil([] { return Events().size() == 2; }));
    EXPECT_EQ(Events()[1].payload, "hello");
    EXPECT_EQ(Events()[1].Num("server"), server);
    Call("network_destroy", {server});
    EXPECT_EQ(Socket_EntryInUse(accepted), nullptr);
    EXPECT_EQ(Socket_InUseCount(), 1);
}

// The client count follows the clients: destroying an accepted client's id makes room for the
// next one, and a connection that finds the table full is refused without being counted.
TEST_F(Servers, DestroyedClientsMakeRoomAndAFullTableRefuses)
{
    int port = 0;
    const int32_t server = Serve(0, 1, true, &port);
    kzServer* sv = Socket_Entry(server)->server;
    const int first = Dial(port);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    const int32_t accepted = Events()[0].Num("socket");
    EXPECT_EQ(sv->m_clientCount, 1);
    Call("network_destroy", {accepted});
    EXPECT_EQ(sv->m_clientCount, 0);
    Events().clear();
    const int second = Dial(port);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].Num("type"), 1);
    EXPECT_EQ(sv->m_clientCount, 1);
    close(first);
    close(second);
    ASSERT_TRUE(FramesUntil([&] { return sv->m_clientCount == 0; }));
    while (Num(Call("network_create_socket", {3})) >= 0) {}
    Events().clear();
    const int third = Dial(port);
    EXPECT_EQ(Receive(third, 6), "VX:BYE");
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(sv->m_clientCount, 0);
    close(third);
}

TEST_F(Servers, CreationChecksItsArguments)
{
    int port = 0;
    struct Case {
        std::vector<builtin_call::Arg> args;
        const char* error;
    };
    EXPECT_GE(Num(Call("network_create_server", {1, 0, 1014})), 0);
    EXPECT_TRUE(Errors().empty());
    Call("network_create_server", {0, 0, 1015});
    EXPECT_TRUE(HasError("Maximum number of clients for server must be less than 1014 on this platform"));
    Call("network_create_server", {0, 0, 0});
    EXPECT_TRUE(HasError("Maximum number of clients for server cannot be less than 1"));
    // The count is checked before the type is read.
    Errors().clear();
    Call("network_create_server", {"tcp", 0, 0});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Maximum number of clients for server cannot be less than 1");
    Call("network_create_server", {7, 0, 2});
    EXPECT_TRUE(HasError("Error: WSS not yet implemented"));
    Call("network_set_config", {2, 0});
    EXPECT_TRUE(HasError("unable to enable reliable UDP on a server it must be a socket"));
    // A start that fails frees its entry: a port another socket listens on, a type without sockets.
    const int holder = Listen(false, &port);
    CConsoleCapture console;
    EXPECT_EQ(Num(Call("network_create_server", {0, port, 2})), -1);
    EXPECT_TRUE(console.Has("cannot bind port "));
    EXPECT_EQ(Num(Call("network_create_server", {3, 0, 2})), -1);
    EXPECT_TRUE(console.Has("Error: Can't open main server socket\n"));
    EXPECT_EQ(Socket_InUseCount(), 1);
    close(holder);
}

// A datagram server: one type 3 event per datagram with its sender, framed headers stripped.
TEST_F(Servers, DatagramServersPostEachDatagram)
{
    int port = 0;
    const int32_t server = Serve(1, 1, false, &port);
    const int32_t sender = int32_t(Num(Call("network_create_socket", {1})));
    Call("network_send_udp", {sender, "127.0.0.1", port, BufferWith("framed"), 6});
    Call("network_send_udp_raw", {sender, "127.0.0.1", port, BufferWith("plain"), 5});
    ASSERT_TRUE(FramesUntil([] { return Events().size() == 2; }));
    EXPECT_EQ(Events()[0].payload, "framed");
    EXPECT_EQ(Events()[1].payload, "plain");
    EXPECT_EQ(Events()[1].Num("id"), server);
    EXPECT_EQ(Events()[1].Key("ip"), "127.0.0.1");
}

TEST(WebSocketUpgrade, TheSampleKeyGivesItsAcceptValue)
{
    char accept[29];
    ASSERT_TRUE(WebSocket_AcceptValue("dGhlIHNhbXBsZSBub25jZQ==", 24, accept));
    EXPECT_STREQ(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST_F(Servers, UpgradeRequestsAnsweredOrRefusedWithTheirReason)
{
    const std::string good = "GET /chat HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    struct Case {
        std::string request;
        const char* reason;   // null: answered
    };
    const std::vector<Case> cases = {
        {good, nullptr},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade:websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\r\nupgrade: websocket\r\nconnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         "'Connection' was not sent"},
        {"POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
        {std::string("\x16\x03\x01\x00xxxx", 8), "first packet isn't a HTTP request"},   // a TLS hello
    };
    for (const Case& c : cases) {
        Network_FreeAll();
        CConsoleCapture console;
        int port = 0;
        Serve(6, 2, false, &port);
        const int fd = Dial(port);
        // The request in two pieces: it is answered only once it is whole.
        SendAll(fd, c.request.substr(0, 7));
        for (int i = 0; i < 5; ++i) Frame();
        SendAll(fd, c.request.substr(7));
        if (!c.reason) {
            const std::string answer = Receive(fd, 149);
            EXPECT_NE(answer.find("HTTP/1.1 101 Switching Protocols\r\n"), std::string::npos);
            EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"), std::string::npos);
            // Then the greeting, in a binary frame.
            EXPECT_EQ(answer.substr(answer.size() - 20), std::string("\x82\x12", 2) + Greeting());
            EXPECT_TRUE(console.Has("Socket(1): WebSocket handshake completed, switching to WS protocol.\n"));
        } else {
            FramesUntil([&] { return console.Has("WS handshake failed"); }, 2000);
            EXPECT_TRUE(console.Has(std::string("): WS handshake failed (") + c.reason + ").\n")) << c.reason;
            EXPECT_EQ(Socket_InUseCount(), 1) << c.reason;
            // A request that is none fails on its first piece and is dumped byte by byte.
            if (c.request[0] == 'P') EXPECT_TRUE(console.Has("Request data: P O S T   /  \n"));
            if (c.request[0] == '\x16') EXPECT_TRUE(console.Has("Request data: 16 03 01 00 x x x\n"));
        }
        close(fd);
    }
}

// Frames of a server-side connection, decoded from bytes as a client sends them.
class Frames : public ::testing::Test {
protected:
    Frames() : socket(kSocketWS)
    {
        socket.m_server = reinterpret_cast<kzServer*>(&socket);
        socket.m_clientState = kClientLoggedIn;
    }
    ~Frames() override { socket.m_server = nullptr; }
    static std::string Frame(uint8_t head, const std::string& payload, bool masked = true)
    {
        std::string f(1, char(head));
        const size_t n = payload.size();
        const char mask = masked ? char(0x80) : 0;
        if (n <= 125) f += char(mask | char(n));
        else if (n < 65536) f += std::string{char(mask | 126), char(n >> 8), char(n)};
        else {
            f += char(mask | 127);
            for (int i = 7; i >= 0; --i) f += char(uint64_t(n) >> (8 * i));
        }
        const uint8_t key[4] = {0x11, 0x22, 0x33, 0x44};
        if (masked) f.append(reinterpret_cast<const char*>(key), 4);
        for (size_t i = 0; i < n; ++i) f += masked ? char(payload[i] ^ key[i & 3]) : payload[i];
        return f;
    }
    // Every message the bytes give, as "t:" or "b:" and the text.
    std::vector<std::string> Messages(std::string bytes)
    {
        std::vector<std::string> out;
        uint8_t* cursor = reinterpret_cast<uint8_t*>(bytes.data());
        uint8_t* end = cursor + bytes.size();
        uint8_t* message = nullptr;
        int32_t size = 0;
        bool text = false;
        while (socket.UnpackWebSocket(&cursor, &end, &message, &size, &text))
            out.push_back(std::string(text ? "t:" : "b:") + std::string(reinterpret_cast<char*>(message), size_t(size)));
        return out;
    }
    kzSocket socket;
};
using Texts = std::vector<std::string>;

TEST_F(Frames, WholeFragmentedSplitAndControlFrames)
{
    CConsoleCapture console;
    EXPECT_EQ(Messages(Frame(0x81, "hello")), (Texts{"t:hello"}));
    // Text without FIN, a ping, two continuations: one message (the pong goes to a closed handle).
    EXPECT_EQ(Messages(Frame(0x01, "ab") + Frame(0x89, "p") + Frame(0x00, "cd") + Frame(0x80, "ef")), (Texts{"t:abcdef"}));
    // A 127-form length and a header split over two reads are held over.
    const std::string big = Frame(0x82, std::string(70000, 'x'));
    EXPECT_TRUE(Messages(big.substr(0, 1)).empty());
    EXPECT_TRUE(Messages(big.substr(1, 5000)).empty());
    EXPECT_EQ(Messages(big.substr(5001)), (Texts{"b:" + std::string(70000, 'x')}));
    EXPECT_TRUE(Messages(Frame(0x88, std::string("\x03\xe8", 2))).empty());
    EXPECT_TRUE(console.Has("): Connection closed, error code 1000.\n"));
    EXPECT_TRUE(Messages(Frame(0x88, "")).empty());
    EXPECT_TRUE(console.Has("): Connection closed, no error.\n"));
    EXPECT_TRUE(Messages(Frame(0x83, "zz") + Frame(0x81, "lost")).empty());
    EXPECT_TRUE(console.Has("Unknown WebSocket opcode 3 (header is 0x83"));
}

TEST_F(Frames, LengthsOverTheLimitClose)
{
    CConsoleCapture console;
    Network_SetMaxPacketSize(100);
    std::string header = {char(0x82), char(0xFF)};
    for (int i = 0; i < 8; ++i) header += char(0xFF);
    EXPECT_TRUE(Messages(header).empty());
    EXPECT_TRUE(console.Has("is over the limit of 100 bytes, closing"));
    Network_SetMaxPacketSize(16 * 1024 * 1024);
}

TEST(WebSocketEncode, HeaderSizesAndShortCapacity)
{
    for (auto [size, header] : {std::pair{125, 2}, std::pair{126, 4}, std::pair{65536, 10}}) {
        std::vector<uint8_t> out(size_t(size + header));
        std::string payload(size_t(size), 'k');
        int32_t capacity = int32_t(out.size()) - 1;
        EXPECT_FALSE(EncodeWebSocketFrame(out.data(), &capacity, payload.data(), size, true));
        EXPECT_EQ(capacity, size + header);
        ASSERT_TRUE(EncodeWebSocketFrame(out.data(), &capacity, payload.data(), size, false));
        EXPECT_EQ(out[0], 0x82);
        EXPECT_EQ(out[1], header == 2 ? size : header == 4 ? 126 : 127);
        EXPECT_EQ(out[size_t(header)], 'k');
    }
}

}  // namespace
