// Datagram sockets on loopback: a framed datagram delivers its payload and any other datagram is
// delivered whole; each event names its own sender; the framed send counts its header; an empty
// datagram does not hold back the ones behind it.
#include "networking/NetFixture.h"

#include <functional>
#include <string>

#include "common/ConsoleCapture.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Num;

namespace {

class Udp : public NetTest {
protected:
    // A UDP socket bound to a free port: its id, the port in *port.
    static int32_t Bound(int* port)
    {
        const int32_t id = int32_t(Num(Call("network_create_socket_ext", {1, 0})));
        NetAddress local;
        EXPECT_TRUE(Net_LocalAddress(Socket_Get(id)->m_handle, &local));
        *port = Net_AddressPort(local);
        return id;
    }
};

TEST_F(Udp, FramedDatagramsGiveTheirPayloadAndOthersArriveWhole)
{
    int receiverPort = 0, senderPort = 0;
    const int32_t receiver = Bound(&receiverPort);
    const int32_t sender = Bound(&senderPort);
    EXPECT_EQ(Num(Call("network_send_udp", {sender, "127.0.0.1", receiverPort, BufferWith(std::string(100, 'p')), 100})),
              112);
    const std::string claimsMore = Le32(kPacketMagic) + Le32(12) + Le32(50) + "short";
    EXPECT_EQ(Num(Call("network_send_udp_raw", {sender, "127.0.0.1", receiverPort, BufferWith(claimsMore),
                                                int(claimsMore.size())})),
              int(claimsMore.size()));
    EXPECT_EQ(Num(Call("network_send_udp_raw", {sender, "::1", receiverPort, BufferWith("plain"), 5})), 5);
    ASSERT_TRUE(FramesUntil([] { return Events().size() == 3; }));
    EXPECT_EQ(Events()[0].payload, std::string(100, 'p'));
    EXPECT_EQ(Events()[1].payload, claimsMore);
    EXPECT_EQ(Events()[2].payload, "plain");
    for (const NetEvent& e : Events()) {
        EXPECT_EQ(e.Num("id"), receiver);
        EXPECT_EQ(e.Num("port"), senderPort);
    }
    EXPECT_EQ(Events()[0].Key("ip"), "127.0.0.1");
    EXPECT_EQ(Events()[2].Key("ip"), "::1");
}

TEST_F(Udp, EachDatagramNamesItsOwnSender)
{
    int receiverPort = 0, portA = 0, portB = 0;
    Bound(&receiverPort);
    const int32_t a = Bound(&portA);
    const int32_t b = Bound(&portB);
    Call("network_send_udp", {a, "127.0.0.1", receiverPort, BufferWith("from a"), 6});
    Call("network_send_udp", {b, "127.0.0.1", receiverPort, BufferWith("from b"), 6});
    Call("network_send_udp", {a, "127.0.0.1", receiverPort, BufferWith("again a"), 7});
    ASSERT_TRUE(FramesUntil([] { return Events().size() == 3; }));
    const int ports[] = {portA, portB, portA};
    const char* texts[] = {"from a", "from b", "again a"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Events()[i].payload, texts[i]);
        EXPECT_EQ(Events()[i].Num("port"), ports[i]);
        EXPECT_EQ(Events()[i].Key("ip"), "127.0.0.1");
    }
}

TEST_F(Udp, AnEmptyDatagramDoesNotHoldBackTheOthers)
{
    int receiverPort = 0, senderPort = 0;
    Bound(&receiverPort);
    const int32_t sender = Bound(&senderPort);
    Call("network_send_udp_raw", {sender, "127.0.0.1", receiverPort, BufferWith(""), 0});
    Call("network_send_udp_raw", {sender, "127.0.0.1", receiverPort, BufferWith("after"), 5});
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].payload, "after");
}

// A size beyond the buffer sends the buffer's bytes; a name that does not resolve gives -1.
TEST_F(Udp, SizesAreBoundedByTheBufferAndUnknownHostsFail)
{
    int receiverPort = 0, senderPort = 0;
    Bound(&receiverPort);
    const int32_t sender = Bound(&senderPort);
    EXPECT_EQ(Num(Call("network_send_udp_raw", {sender, "127.0.0.1", receiverPort, BufferWith("four"), 1000})), 4);
    EXPECT_EQ(Num(Call("network_send_udp_raw", {sender, "", receiverPort, BufferWith("four"), 4})), -1);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].payload, "four");
}

// A port another program holds: bound on the retry with address reuse when that program allowed
// reuse too, else both bind lines, -1 and the id free again.
TEST_F(Udp, APortInUseBindsOnTheReuseRetryOnlyWhenItsHolderAllowsReuse)
{
    for (bool holderAllows : {false, true}) {
        CConsoleCapture console;
        const int holder = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        if (holderAllows) setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;  // clashes with the socket's any-address bind
        socklen_t len = sizeof a;
        ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), len), 0);
        getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
        const int port = ntohs(a.sin6_port);
        const double id = Num(Call("network_create_socket_ext", {1, port}));
        EXPECT_TRUE(console.Has("): Can't bind port\n")) << holderAllows;
        EXPECT_TRUE(console.Has("Setting SO_REUSEADDR and retrying...")) << holderAllows;
        EXPECT_EQ(console.Has("): Can't bind port even with SO_REUSEADDR\n"), !holderAllows);
        if (holderAllows) {
            EXPECT_EQ(id, 0);
            Call("network_destroy", {0});
        } else {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(Socket_InUseCount(), 0);
        }
        close(holder);
    }
}

// A port number outside 0 to 65535 names no port: creating, connecting and sending with one fail
// with the range line instead of using the number cut to 16 bits (65536 + p is port p), and a
// failed creation leaves its id free.
TEST_F(Udp, PortsOutsideTheRangeAreRefusedNotCut)
{
    int receiverPort = 0;
    const int32_t receiver = Bound(&receiverPort);
    int listenPort = 0;
    const int listener = Listen(false, &listenPort);
    const int32_t sender = int32_t(Num(Call("network_create_socket", {1})));
    const int32_t tcp = int32_t(Num(Call("network_create_socket", {0})));
    const int32_t ws = int32_t(Num(Call("network_create_socket", {6})));
    CConsoleCapture console;
    const struct {
        const char* name;
        std::function<RValue()> call;
        int port;
    } cases[] = {
        {"ext", [] { return Call("network_create_socket_ext", {1, 65536}); }, 65536},
        {"ext negative", [] { return Call("network_create_socket_ext", {1, -1}); }, -1},
        {"server", [] { return Call("network_create_server", {0, 70000, 2}); }, 70000},
        {"server negative", [] { return Call("network_create_server_raw", {1, -2, 2}); }, -2},
        {"connect", [&] { return Call("network_connect_raw", {tcp, "127.0.0.1", listenPort + 65536}); }, listenPort + 65536},
        {"websocket", [&] { return Call("network_connect", {ws, "ws://127.0.0.1/", listenPort + 65536}); },
         listenPort + 65536},
        {"udp", [&] { return Call("network_send_udp", {sender, "127.0.0.1", receiverPort + 65536, BufferWith("abc"), 3}); },
         receiverPort + 65536},
        {"udp raw", [&] { return Call("network_send_udp_raw", {sender, "127.0.0.1", receiverPort - 65536, BufferWith("abc"), 3}); },
         receiverPort - 65536},
        {"broadcast", [&] { return Call("network_send_broadcast", {sender, 65536, BufferWith("abc"), 3}); }, 65536},
    };
    for (const auto& c : cases) {
        EXPECT_LT(Num(c.call()), 0) << c.name;
        EXPECT_TRUE(console.Has("Error: port " + std::to_string(c.port) + " is out of range (0 to 65535)\n")) << c.name;
    }
    EXPECT_EQ(Socket_InUseCount(), 4);
    EXPECT_EQ(Socket_Get(tcp)->m_handle, kNetNoHandle);
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(AcceptWithin(listener, 0), -1);
    close(listener);
    Call("network_destroy", {receiver});
}

}  // namespace
