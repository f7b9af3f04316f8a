// Reliable UDP on loopback: the wire form of a reliable send, delivery once with duplicates,
// malformed and short datagrams dropped with their lines, acks that match their socket and peer,
// early acks when 254 ids wait, resends on the fake clock (at most one a frame) and idle senders
// forgotten. Both ends live in this process; the layer's time is a fake clock the test moves.
#include "common/ConsoleCapture.h"
#include "networking/NetFixture.h"
#include "runner/buffer/BufferCrc.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/platform/Timing.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Num;

namespace {

class FakeClock final : public ITimingClock {
public:
    int64_t now = 1;
    int64_t NowMicroseconds() override { return now; }
    void SleepMicroseconds(int64_t) override {}
};

class ReliableUdp : public NetTest {
protected:
    FakeClock clock;
    void SetUp() override
    {
        NetTest::SetUp();
        Timing_SetClock(&clock);
    }
    void TearDown() override
    {
        NetTest::TearDown();
        // Hundreds of event buffers grow the buffer table: its arrays go too.
        Buffer_FreeTable();
        Timing_SetClock(nullptr);
    }
    void Advance(double seconds) { clock.now += int64_t(seconds * 1e6); }

    // A UDP socket bound to a free port, reliable when asked: its id, the port in *port.
    static int32_t Bound(int* port, bool reliable)
    {
        const int32_t id = int32_t(Num(Call("network_create_socket_ext", {1, 0})));
        NetAddress local;
        EXPECT_TRUE(Net_LocalAddress(Socket_Get(id)->m_handle, &local));
        *port = Net_AddressPort(local);
        if (reliable) Call("network_set_config", {2, id});
        return id;
    }
    static int32_t SendReliable(int32_t from, int port, const std::string& bytes)
    {
        return int32_t(Num(Call("network_send_udp", {from, "127.0.0.1", port, BufferWith(bytes), int(bytes.size())})));
    }
    static void SendRaw(int32_t from, int port, const std::string& bytes)
    {
        Call("network_send_udp_raw", {from, "127.0.0.1", port, BufferWith(bytes), int(bytes.size())});
    }
    // A datagram of the layer with its checksum.
    static std::string Datagram(uint32_t type, uint32_t sequence, const std::string& body)
    {
        const std::string rest = Le32(type) + Le32(sequence) + body;
        return Le32(Buffer_Crc32(rest.data(), int64_t(rest.size()))) + rest;
    }
    // Frames until `count` events arrived, then a few more so nothing else is on its way.
    static void Settle(size_t count)
    {
        ASSERT_TRUE(FramesUntil([&] { return Events().size() >= count; }));
        for (int i = 0; i < 20; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(ReliableUdp, SendsNumberedChecksummedDatagramsAndCountsThePayload)
{
    int plainPort = 0, relyPort = 0;
    Bound(&plainPort, false);
    const int32_t rely = Bound(&relyPort, true);
    EXPECT_EQ(SendReliable(rely, plainPort, std::string(100, 'r')), 100);
    EXPECT_EQ(SendReliable(rely, plainPort, ""), -4);
    Settle(2);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].payload, Datagram(kRelyData, 1, std::string(100, 'r')));
    EXPECT_EQ(Events()[1].payload, Datagram(kRelyData, 2, ""));
    EXPECT_EQ(Rely_PendingCount(), 2);
    // Option 3 turns the layer off again: a framed send is framed.
    Call("network_set_config", {3, rely});
    EXPECT_EQ(SendReliable(rely, plainPort, "abc"), 15);
}

TEST_F(ReliableUdp, DeliversOnceAndDropsBadDatagramsWithTheirLines)
{
    int receiverPort = 0, senderPort = 0;
    const int32_t receiver = Bound(&receiverPort, true);
    const int32_t sender = Bound(&senderPort, false);
    CConsoleCapture console;
    struct Case {
        std::string datagram;
        const char* line;   // null: delivered
    };
    std::string badCrc = Datagram(kRelyData, 7, "bad");
    badCrc[0] ^= 1;
    std::string shortData = Datagram(kRelyData, 8, "");
    shortData.resize(10);
    shortData.replace(0, 4, Le32(Buffer_Crc32(shortData.data() + 4, 6)));
    const Case cases[] = {
        {Datagram(kRelyData, 5, "once"), nullptr},
        {Datagram(kRelyData, 5, "once"), "Already received packet 5 from 127.0.0.1:"},
        {Le32(Buffer_Crc32("\0\0\0\0plain", 9)) + Le32(kRelyPlain) + "plain", nullptr},
        {badCrc, "RELY: crc on incoming packet from 127.0.0.1:"},
        {Datagram(3, 9, "x"), "(unknown type).  discarding!"},
        {"tiny", "(too short).  discarding!"},
        {shortData, "(too short).  discarding!"},
        {Datagram(kRelyAck, 6, Le32(12345)), nullptr},   // ids without a record change nothing
        // Empty payloads are packets too: reliable data of 0 bytes, a plain datagram of its header.
        {Datagram(kRelyData, 10, ""), nullptr},
        {Le32(Buffer_Crc32("\0\0\0\0", 4)) + Le32(kRelyPlain), nullptr},
    };
    for (const Case& c : cases) SendRaw(sender, receiverPort, c.datagram);
    Settle(4);
    ASSERT_EQ(Events().size(), 4u);
    EXPECT_EQ(Events()[0].payload, "once");
    EXPECT_EQ(Events()[0].Num("id"), receiver);
    EXPECT_EQ(Events()[1].payload, "plain");
    for (size_t i : {size_t(2), size_t(3)}) {
        EXPECT_EQ(Events()[i].Key("size"), "0");
        EXPECT_EQ(Events()[i].payload, "");
    }
    for (const Case& c : cases) {
        if (c.line) {
            EXPECT_TRUE(console.Has(c.line)) << c.line;
        }
    }
    EXPECT_TRUE(console.Has(":" + std::to_string(senderPort) + " does not match"));
}

// A sender's ring keeps its last 255 ids: the 256th overwrites the oldest, whose late copy is then
// delivered again, while a copy of the next oldest is still dropped.
TEST_F(ReliableUdp, TheRingKeepsTheLast255IdsOfASender)
{
    int receiverPort = 0, senderPort = 0;
    const int32_t receiver = Bound(&receiverPort, true);
    const int32_t sender = Bound(&senderPort, false);
    // What the receiver delivered (the plain sender also gets the receiver's acks as data).
    auto delivered = [&] {
        std::vector<std::string> out;
        for (const NetEvent& e : Events())
            if (e.Num("id") == receiver) out.push_back(e.payload);
        return out;
    };
    for (uint32_t id = 1; id <= 256; ++id) {
        SendRaw(sender, receiverPort, Datagram(kRelyData, id, std::to_string(id)));
        if (id % 32 == 0) ASSERT_TRUE(FramesUntil([&] { return delivered().size() == id; }));
    }
    CConsoleCapture console;
    SendRaw(sender, receiverPort, Datagram(kRelyData, 2, "2 again"));
    SendRaw(sender, receiverPort, Datagram(kRelyData, 1, "1 again"));
    ASSERT_TRUE(FramesUntil([&] { return delivered().size() == 257 && console.Has("Already received packet 2"); }));
    Settle(Events().size());
    const std::vector<std::string> got = delivered();
    ASSERT_EQ(got.size(), 257u);
    EXPECT_EQ(got[255], "256");
    EXPECT_EQ(got[256], "1 again");
    EXPECT_TRUE(console.Has("Already received packet 2 from 127.0.0.1:"));
}

TEST_F(ReliableUdp, AcksReachOnlyTheSocketAndPeerThatSent)
{
    int aPort = 0, bPort = 0, strangerPort = 0;
    const int32_t a = Bound(&aPort, true);
    Bound(&bPort, true);
    const int32_t stranger = Bound(&strangerPort, false);
    EXPECT_EQ(SendReliable(a, bPort, "hello"), 5);
    Settle(1);
    EXPECT_EQ(Events()[0].payload, "hello");
    // The same id acknowledged by another sender removes nothing.
    SendRaw(stranger, aPort, Datagram(kRelyAck, 900, Le32(1)));
    Settle(1);
    EXPECT_EQ(Rely_PendingCount(), 1);
    // A second later the receiver acknowledges id 1 and the sender the stranger's ack 900; both
    // acks are kept until acknowledged in turn, the data record is gone.
    Advance(1.1);
    Settle(2);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].Num("id"), stranger);
    const std::string& ack = Events()[1].payload;
    ASSERT_EQ(ack.size(), 16u);
    EXPECT_EQ(ack.substr(4, 4), Le32(kRelyAck));
    EXPECT_EQ(ack.substr(12), Le32(900));
    EXPECT_EQ(Rely_PendingCount(), 2);
}

TEST_F(ReliableUdp, AcknowledgesAtOnceWhen254IdsWait)
{
    int aPort = 0, bPort = 0;
    const int32_t a = Bound(&aPort, true);
    Bound(&bPort, true);
    for (int i = 0; i < 254; ++i) {
        SendReliable(a, bPort, std::to_string(i));
        if (i % 32 == 31) Settle(size_t(i + 1));
    }
    Settle(254);
    EXPECT_EQ(Events().size(), 254u);
    // No time passed: only the early ack round can have emptied the sender's records; the ack
    // itself waits for the other side's round.
    EXPECT_EQ(Rely_PendingCount(), 1);
}

TEST_F(ReliableUdp, ResendsEveryThreeSecondsAtMostOneAFrame)
{
    // The silent receiver is a plain socket outside the table, so frames run only the sender.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int silentPort = ntohs(address.sin_port);
    // The datagrams that arrive within 100 ms.
    auto received = [fd] {
        std::vector<std::string> got;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 100) == 1) {
            char bytes[256];
            const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
            if (n >= 0) got.emplace_back(bytes, size_t(n));
        }
        return got;
    };
    int relyPort = 0;
    const int32_t rely = Bound(&relyPort, true);
    for (const char* text : {"a", "b", "c"}) SendReliable(rely, silentPort, text);
    EXPECT_EQ(received().size(), 3u);
    Advance(2.9);
    Frame();
    EXPECT_TRUE(received().empty());
    Advance(0.2);
    for (const char* text : {"a", "b", "c"}) {
        Frame();
        const std::vector<std::string> got = received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].substr(12), text);
    }
    Frame();
    EXPECT_TRUE(received().empty());
    Advance(3.1);
    Frame();
    EXPECT_EQ(received().size(), 1u);
    // A resend through a freed socket fails and drops its record.
    Call("network_destroy", {rely});
    Advance(3.1);
    EXPECT_EQ(Rely_PendingCount(), 3);
    Rely_Process();
    EXPECT_EQ(Rely_PendingCount(), 0);
    close(fd);
}

TEST_F(ReliableUdp, IdleSendersAreForgotten)
{
    int aPort = 0, bPort = 0;
    const int32_t a = Bound(&aPort, false);
    Bound(&bPort, true);
    SendRaw(a, bPort, Datagram(kRelyData, 40, "x"));
    Settle(1);
    EXPECT_EQ(Rely_PeerCount(), 1);
    Advance(1.1);
    Frame();   // the ack round leaves nothing waiting
    Advance(30);
    Frame();
    EXPECT_EQ(Rely_PeerCount(), 1);
    Advance(31);
    Frame();
    EXPECT_EQ(Rely_PeerCount(), 0);
}

}  // namespace
