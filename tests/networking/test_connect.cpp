// Connecting and the handshake against a peer in a process of its own on 127.0.0.1 or ::1: a peer
// that greets in pieces and checks the login, one that gets a greeting byte wrong, one that
// confirms with wrong words, one that stays silent; synchronous and asynchronous connects, and
// connects to a closed port.
#include "networking/NetFixture.h"

#include "common/ConsoleCapture.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Num;

namespace {

enum class Peer { Good, WrongGreetingByte, WrongWords, Silent };

// Accepts one client and plays its part; exits 0 when the client behaved as a good client must
// (the login answer right, then one framed packet "ping" answered with "pong").
int PlayPeer(int listenFd, Peer kind)
{
    const int c = AcceptWithin(listenFd, 5000);
    if (c < 0) return 10;
    if (kind == Peer::Silent) {
        ReadWithin(c, 1, 1500);
        return 0;
    }
    std::string greeting = Greeting();
    if (kind == Peer::WrongGreetingByte) greeting[7] ^= 0x20;
    // The greeting in three pieces, apart in time.
    SendAll(c, greeting.substr(0, 5));
    usleep(20000);
    SendAll(c, greeting.substr(5, 8));
    usleep(20000);
    SendAll(c, greeting.substr(13));
    if (kind == Peer::WrongGreetingByte) {
        ReadWithin(c, 1, 500);
        return 0;
    }
    if (ReadWithin(c, 16, 3000) != Login()) return 11;
    SendAll(c, kind == Peer::WrongWords ? Le32(kProofWordC) + Le32(kProofWordD ^ 1) + Le32(12) : Confirmation());
    if (kind == Peer::WrongWords) return 0;
    if (ReadWithin(c, 16, 3000) != Framed("ping")) return 12;
    SendAll(c, Framed("pong"));
    ReadWithin(c, 1, 1000);
    close(c);
    return 0;
}

struct Family {
    bool v6;
    const char* host;
};

class Connect : public NetTest, public ::testing::WithParamInterface<Family> {};

TEST_P(Connect, SynchronousConnectReturnsAfterTheHandshakeAndPacketsFlow)
{
    int port = 0;
    const int fd = Listen(GetParam().v6, &port);
    ASSERT_GE(fd, 0);
    PeerProcess peer([&] { return PlayPeer(fd, Peer::Good); });
    close(fd);
    CConsoleCapture console;
    const int32_t id = int32_t(Num(Call("network_create_socket", {0})));
    EXPECT_EQ(Num(Call("network_connect", {id, GetParam().host, port})), 0);
    const std::string n = std::to_string(id);
    for (const std::string& line :
         {"Starting VXS handshake for socket(" + n + ") at t=", "Socket(" + n + "): Handshake step 1 completed.\n",
          "ProcessVXSHandshakeData2 returning true " + n + "\n", "Socket(" + n + "): Handshake completed.\n",
          "Socket(" + n + "): Synchronous connection completed\n"})
        EXPECT_TRUE(console.Has(line)) << line;
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Num(Call("network_send_packet", {id, BufferWith("ping"), 4})), 16);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].payload, "pong");
    Call("network_destroy", {id});
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_P(Connect, AsynchronousConnectReturnsTheIdAtOnceAndFinishesWithTypeFour)
{
    int port = 0;
    const int fd = Listen(GetParam().v6, &port);
    ASSERT_GE(fd, 0);
    PeerProcess peer([&] { return PlayPeer(fd, Peer::Good); });
    close(fd);
    CConsoleCapture console;
    const int32_t id = int32_t(Num(Call("network_create_socket", {0})));
    EXPECT_EQ(Num(Call("network_connect_async", {id, GetParam().host, port})), id);
    EXPECT_FALSE(g_network_async_connect);
    EXPECT_TRUE(console.Has("ConnectWrap with g_network_async_connect setting handshake state to 1 " +
                            std::to_string(id) + "\n"));
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    const NetEvent& e = Events()[0];
    EXPECT_EQ(e.keys.size(), 6u);
    EXPECT_EQ(e.Num("type"), 4);
    EXPECT_EQ(e.Num("id"), id);
    EXPECT_EQ(e.Num("socket"), id);
    EXPECT_EQ(e.Num("succeeded"), 1);
    EXPECT_EQ(e.Key("ip"), GetParam().v6 ? "::1" : "127.0.0.1");
    EXPECT_EQ(e.Num("port"), port);
    Call("network_send_packet", {id, BufferWith("ping"), 4});
    ASSERT_TRUE(FramesUntil([] { return Events().size() == 2; }));
    EXPECT_EQ(Events()[1].payload, "pong");
    Call("network_destroy", {id});
    EXPECT_EQ(peer.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loopback, Connect, ::testing::Values(Family{false, "127.0.0.1"}, Family{true, "::1"}),
                         [](const auto& info) { return info.param.v6 ? std::string("IPv6") : std::string("IPv4"); });

using Handshake = NetTest;

// A handshake that goes wrong: the line that says where, a failed connect, and no handle left.
TEST_F(Handshake, WrongGreetingsAndWrongWordsFailTheirStep)
{
    struct Case {
        Peer kind;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {Peer::WrongGreetingByte, {"Socket(0): Handshake step 1 failed (format mismatch).\n"}},
        {Peer::WrongWords,
         {"ProcessVXSHandshakeData2 failed SIG1 " + std::to_string(int32_t(kProofWordC)) + " SIG2 " +
              std::to_string(int32_t(kProofWordD ^ 1)) + " Size 12\n",
          "Socket(0): Handshake step 2 failed (format mismatch).\n"}},
    };
    for (const Case& c : cases) {
        int port = 0;
        const int fd = Listen(false, &port);
        PeerProcess peer([&] { return PlayPeer(fd, c.kind); });
        close(fd);
        CConsoleCapture console;
        ASSERT_EQ(Num(Call("network_create_socket", {0})), 0);
        EXPECT_EQ(Num(Call("network_connect", {0, "127.0.0.1", port})), -1);
        for (const std::string& line : c.lines) EXPECT_TRUE(console.Has(line)) << line;
        EXPECT_EQ(Socket_Get(0)->m_handle, kNetNoHandle);
        Call("network_destroy", {0});
        EXPECT_EQ(peer.Wait(), 0);
    }
}

// With a 100 ms time-out a silent peer ends the asynchronous handshake in step 1.
TEST_F(Handshake, ASilentPeerTimesOutInStepOne)
{
    int port = 0;
    const int fd = Listen(false, &port);
    PeerProcess peer([&] { return PlayPeer(fd, Peer::Silent); });
    close(fd);
    CConsoleCapture console;
    Call("network_set_config", {0, 100});
    Call("network_create_socket", {0});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Num(Call("network_connect_async", {0, "127.0.0.1", port})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Events()[0].Num("type"), 4);
    EXPECT_EQ(Events()[0].Num("succeeded"), 0);
    EXPECT_TRUE(console.Has("Socket(0): Handshake step 1 timed out (start="));
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_EQ(Socket_Get(0)->m_handle, kNetNoHandle);
    Call("network_destroy", {0});
    EXPECT_EQ(peer.Wait(), 0);
}

// Nothing listens: a synchronous connect fails with -1 and no handle; an asynchronous one posts
// type 4 with "succeeded" 0.
TEST_F(Handshake, AClosedPortFailsBothWays)
{
    int port = 0;
    close(Listen(false, &port));
    CConsoleCapture console;
    Call("network_create_socket", {0});
    EXPECT_EQ(Num(Call("network_connect", {0, "127.0.0.1", port})), -1);
    EXPECT_EQ(Socket_Get(0)->m_handle, kNetNoHandle);
    EXPECT_TRUE(console.Has("Socket(0): Connection to 127.0.0.1 failed (111)\n"));
    EXPECT_TRUE(console.Has("Socket ConnectWrap failed error:-1\n"));
    EXPECT_EQ(Num(Call("network_connect_async", {0, "127.0.0.1", port})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    // The failure keeps the address the connect was made to, though the socket is closed.
    const std::map<std::string, std::string> keys = {{"type", "4"},  {"id", "0"},           {"socket", "0"},
                                                     {"succeeded", "0"}, {"ip", "127.0.0.1"}, {"port", std::to_string(port)}};
    EXPECT_EQ(Events()[0].keys, keys);
    EXPECT_EQ(Socket_Get(0)->m_handle, kNetNoHandle);
}

// A listener on loopback whose accept queue is full (its connections are never accepted): new
// connection requests to it are dropped, so a connect neither succeeds nor is refused.
struct FullListener {
    FullListener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), len), 0);
        EXPECT_EQ(listen(fd, 0), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        for (int i = 0; i < 2; ++i) {
            queued.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            connect(queued.back(), reinterpret_cast<sockaddr*>(&a), len);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FullListener()
    {
        for (int q : queued) close(q);
        close(fd);
    }
    int fd = -1;
    int port = 0;
    std::vector<int> queued;
};

// With a 100 ms time-out the synchronous connect fails with the time-out line and the asynchronous
// one ends, after the time-out, in type 4 with "succeeded" 0.
TEST_F(Handshake, AConnectThatIsNeverAnsweredTimesOut)
{
    FullListener listener;
    const int port = listener.port;
    CConsoleCapture console;
    Call("network_set_config", {0, 100});
    Call("network_create_socket", {0});
    EXPECT_EQ(Num(Call("network_connect", {0, "127.0.0.1", port})), -1);
    EXPECT_TRUE(console.Has("Socket(0): Connection to 127.0.0.1 failed (timeout)\n"));
    EXPECT_EQ(Socket_Get(0)->m_handle, kNetNoHandle);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Num(Call("network_connect_async", {0, "127.0.0.1", port})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }, 3000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(Events()[0].Num("type"), 4);
    EXPECT_EQ(Events()[0].Num("succeeded"), 0);
    EXPECT_TRUE(console.Has("Socket(0): Socket connection timed out (start="));
    EXPECT_EQ(Socket_Get(0)->m_handle, kNetNoHandle);
}

// A negative time-out has passed at once: a synchronous connect that is never answered fails with
// the time-out line at once (run in a process of its own, so that an endless wait is killed).
TEST_F(Handshake, ANegativeTimeOutEndsAnUnansweredConnectAtOnce)
{
    FullListener listener;
    const int port = listener.port;
    Call("network_set_config", {0, -5});
    Call("network_create_socket", {0});
    PeerProcess attempt([&] {
        CConsoleCapture console;
        const double r = Num(Call("network_connect", {0, "127.0.0.1", port}));
        return r == -1 && console.Has("Socket(0): Connection to 127.0.0.1 failed (timeout)\n") ? 0 : 1;
    });
    EXPECT_EQ(attempt.Wait(3000), 0);
}

// A raw connect runs no handshake: the first bytes are data.
TEST_F(Handshake, RawConnectsSkipTheHandshake)
{
    int port = 0;
    const int fd = Listen(false, &port);
    PeerProcess peer([&] {
        const int c = AcceptWithin(fd, 5000);
        SendAll(c, "hello");
        return ReadWithin(c, 3, 3000) == "abc" ? 0 : 1;
    });
    close(fd);
    Call("network_create_socket", {0});
    EXPECT_EQ(Num(Call("network_connect_raw", {0, "127.0.0.1", port})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].payload, "hello");
    EXPECT_EQ(Num(Call("network_send_raw", {0, BufferWith("abc"), 3})), 3);
    EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace
