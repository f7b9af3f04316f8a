// Packets cut out of a stream: a socket of the table reads one end of a local stream pair, the
// test writes the other end one read at a time, and each frame's events show what was cut. Two
// packets in one read, a packet over two reads, a short read held, malformed data, raw sockets,
// debugger packets, and the length checks (a header that would wrap, a packet over the limit, a
// debugger total shorter than its header).
#include "networking/NetFixture.h"

#include <fcntl.h>

#include "common/ConsoleCapture.h"
#include "runner/run/CommandLine.h"

using namespace nettest;

namespace {

class Framing : public NetTest {
protected:
    // A stream socket in the table over one end of a socket pair; the test writes the other end.
    int32_t Open(bool raw = false, int32_t type = kSocketTCP)
    {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        peer = pair[1];
        const int32_t id = Socket_Alloc();
        kzSocket* s = new kzSocket(pair[0], type, false);
        s->AllocateReceiveBuffer(64);
        s->m_raw = raw;
        s->m_id = id;
        Socket_Entry(id)->socket = s;
        return id;
    }
    // Writes one read's worth and runs a frame.
    void Arrive(const std::string& bytes)
    {
        SendAll(peer, bytes);
        Frame();
    }
    std::vector<std::string> Delivered() const
    {
        std::vector<std::string> out;
        for (const NetEvent& e : Events()) out.push_back(e.payload);
        return out;
    }
    void TearDown() override
    {
        if (peer >= 0) close(peer);
        NetTest::TearDown();
    }
    int peer = -1;
};

using Texts = std::vector<std::string>;

TEST_F(Framing, TwoPacketsInOneReadGiveTwoEventsInOrder)
{
    const int32_t id = Open();
    Arrive(Framed("first") + Framed("second packet"));
    EXPECT_EQ(Delivered(), (Texts{"first", "second packet"}));
    ASSERT_EQ(Events().size(), 2u);
    // A plain TCP data event: exactly these keys, no "message_type", no "server".
    const NetEvent& e = Events()[0];
    EXPECT_EQ(e.keys.size(), 6u);
    EXPECT_EQ(e.Num("type"), 3);
    EXPECT_EQ(e.Num("id"), id);
    EXPECT_EQ(e.Num("size"), 5);
    EXPECT_EQ(e.Key("buffer"), "ref");
    EXPECT_NE(e.Key("ip"), "<absent>");
    EXPECT_NE(e.Key("port"), "<absent>");
}

// With -networkdebug every packet read and every framed packet written is dumped: 16 bytes a line,
// the offset, the bytes in hex, a tab, then letters and digits as they are and anything else as '.'.
TEST_F(Framing, NetworkDebugDumpsWhatIsReadAndWritten)
{
    CConsoleCapture console;
    Runner_Settings().networkDebug = true;
    const int32_t id = Open();
    Arrive(Framed("Hello, world 0123456789"));
    EXPECT_TRUE(console.Has("RCV : 00000000 ::  48 65 6c 6c 6f 2c 20 77 6f 72 6c 64 20 30 31 32\t H e l l o . . w o r l d . 0 1 2\n"
                            "00000010 ::  33 34 35 36 37 38 39\t 3 4 5 6 7 8 9\n"));
    builtin_call::Call("network_send_packet", {id, BufferWith("ok!"), 3});
    Runner_Settings().networkDebug = false;
    EXPECT_TRUE(console.Has("WRI : 00000000 ::  6f 6b 21\t o k .\n"));
    EXPECT_EQ(ReadWithin(peer, 15, 1000), Framed("ok!"));
}

TEST_F(Framing, ASplitPacketIsDeliveredAfterItsSecondReadAndShortReadsAreHeld)
{
    Open();
    const std::string packet = Framed(std::string(100, 'z'));
    Arrive(packet.substr(0, 5));
    Arrive(packet.substr(5, 40));
    EXPECT_TRUE(Events().empty());
    Arrive(packet.substr(45) + Framed("next").substr(0, 3));
    EXPECT_EQ(Delivered(), (Texts{std::string(100, 'z')}));
    Arrive(Framed("next").substr(3));
    EXPECT_EQ(Delivered(), (Texts{std::string(100, 'z'), "next"}));
}

TEST_F(Framing, MalformedDataIsDroppedWithAWarningAndTheConnectionKept)
{
    CConsoleCapture console;
    const int32_t id = Open();
    Arrive("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(console.Has("WARNING: Discarding malformed data on socket " + std::to_string(id) +
                            " - are you mixing raw/non-raw network APIs?\n"));
    // A header whose size word is not 12 is malformed too.
    Arrive(Le32(kPacketMagic) + Le32(16) + Le32(0) + "xxxx");
    EXPECT_TRUE(Events().empty());
    Arrive(Framed("still open"));
    EXPECT_EQ(Delivered(), (Texts{"still open"}));
}

TEST_F(Framing, RawSocketsDeliverEachReadWhole)
{
    Open(true);
    Arrive(Framed("a") + "tail");
    Arrive("x");
    EXPECT_EQ(Delivered(), (Texts{Framed("a") + "tail", "x"}));
}

TEST_F(Framing, DebuggerPacketsGoWholeOnceCompleteAndShortTotalsAreMalformed)
{
    CConsoleCapture console;
    Open();
    const std::string debug = Le32(kDebugPacketMagic) + Le32(44) + Le32(20) + "12345678";
    Arrive(debug.substr(0, 14));
    EXPECT_TRUE(Events().empty());
    Arrive(debug.substr(14));
    EXPECT_EQ(Delivered(), (Texts{debug}));
    // Totals of 0 and 11 cannot hold their own header: dropped, never a packet or a stuck loop.
    for (uint32_t total : {0u, 11u}) {
        Arrive(Le32(kDebugPacketMagic) + Le32(44) + Le32(total) + "abcd");
        EXPECT_EQ(Events().size(), 1u) << total;
    }
    EXPECT_TRUE(console.Has("WARNING: Discarding malformed data"));
}

// A length that would wrap in 32 bits when the header is added, or that passes the limit, closes
// the connection with its line instead of holding bytes for ever.
TEST_F(Framing, LengthsOverTheLimitCloseTheConnection)
{
    struct Case {
        uint32_t length;
        int32_t limit;
    };
    for (const Case& c : {Case{0xFFFFFFF8u, 16 * 1024 * 1024}, Case{65, 64}}) {
        CConsoleCapture console;
        Network_SetMaxPacketSize(c.limit);
        const int32_t id = Open();
        Arrive(Le32(kPacketMagic) + Le32(12) + Le32(c.length) + "abc");
        EXPECT_TRUE(Events().empty());
        EXPECT_TRUE(console.Has("Socket(" + std::to_string(id) + "): Packet of")) << c.length;
        EXPECT_EQ(Socket_Get(id)->m_handle, kNetNoHandle) << c.length;
        Socket_Free(id);
        close(peer);
        peer = -1;
    }
    // At the limit the packet is taken.
    Network_SetMaxPacketSize(64);
    Open();
    Arrive(Framed(std::string(64, 'k')));
    EXPECT_EQ(Delivered(), (Texts{std::string(64, 'k')}));
}

// The receive buffer grows for what waits, so a packet larger than it arrives in one read.
TEST_F(Framing, AReadLargerThanTheReceiveBufferIsTakenWhole)
{
    Open();
    const std::string big(100000, 'q');
    SendAll(peer, Framed(big));
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Delivered(), (Texts{big}));
}

// The unpacker alone, on datagram sockets and a server's client before its login: what one call
// takes from the bytes given.
TEST(Unpack, DatagramsAndClientStatesCutAsTheirKindAsks)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t clientState;   // -1: not a server's client
        std::string bytes;
        bool taken;
        std::string payload;
    };
    const std::string claimsMore = Le32(kPacketMagic) + Le32(12) + Le32(50) + "short";
    const std::vector<Case> cases = {
        {"framed datagram", kSocketUDP, -1, Framed("payload"), true, "payload"},
        {"plain datagram", kSocketUDP, -1, "hello", true, "hello"},
        {"datagram claiming more", kSocketUDP, -1, claimsMore, true, claimsMore},
        {"login in one piece", kSocketTCP, kClientAwaitingLogin, Login() + "rest", true, Login()},
        {"login short", kSocketTCP, kClientAwaitingLogin, Login().substr(0, 10), false, ""},
        {"upgrade request", kSocketWS, kClientAwaitingUpgrade, "GET / HTTP/1.1", true, "GET / HTTP/1.1"},
    };
    for (const Case& c : cases) {
        kzSocket s(c.type);
        if (c.clientState >= 0) {
            s.m_server = reinterpret_cast<kzServer*>(&s);
            s.m_clientState = c.clientState;
        }
        std::string bytes = c.bytes;
        uint8_t* cursor = reinterpret_cast<uint8_t*>(bytes.data());
        uint8_t* end = cursor + bytes.size();
        uint8_t* payload = nullptr;
        int32_t size = 0;
        EXPECT_EQ(s.UnpackVXS(&cursor, &end, &payload, &size), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(payload), size_t(size)), c.payload) << c.name;
        }
        s.m_server = nullptr;
    }
    // The rest of the login comes in a second piece.
    kzSocket s(kSocketTCP);
    s.m_server = reinterpret_cast<kzServer*>(&s);
    s.m_clientState = kClientAwaitingLogin;
    std::string first = Login().substr(0, 10), second = Login().substr(10);
    uint8_t* cursor = reinterpret_cast<uint8_t*>(first.data());
    uint8_t* end = cursor + first.size();
    uint8_t* payload = nullptr;
    int32_t size = 0;
    EXPECT_FALSE(s.UnpackVXS(&cursor, &end, &payload, &size));
    cursor = reinterpret_cast<uint8_t*>(second.data());
    end = cursor + second.size();
    ASSERT_TRUE(s.UnpackVXS(&cursor, &end, &payload, &size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(payload), size_t(size)), Login());
    s.m_server = nullptr;
}

}  // namespace
