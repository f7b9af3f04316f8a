// The network client demo as a user runs it (`runner -game examples/netclient/data.win -headless
// -frames 60 -lastframe out.png port=N`), through example_check against its reference pictures:
// over TCP against a peer this test starts on a free 127.0.0.1 port (the greeting and login, then
// every framed packet answered with "echo " and its text), and in UDP mode as two copies that ping
// each other. expected.png shows the connect line ("type 4 id 0 succeeded 1") and the three echoes
// in order; expected_udp.png the first ping a copy got and the first answer to its own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kProof[4] = {0x56584C31, 0x9E3779B9, 0x7F4A7C15, 0x2545F491};

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint8_t(v >> (8 * i)));
    return s;
}
uint32_t Load32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

// Reads what arrives within the time (empty when the peer closed or nothing came).
std::string ReadSome(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) != 1) return std::string();
    char buf[4096];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string CheckCommand(const std::string& args)
{
    return std::string(KZ_EXAMPLE_CHECK) + " --runner " + KZ_RUNNER_EXE + " --game " + KZ_NETCLIENT_DEMO +
           " --frames 60 --tolerance 2 " + args;
}

TEST(NetclientDemo, TcpDrawsTheConnectAndThreeEchoes)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), len), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    std::atomic<int> echoed{0};
    std::thread peer([&] {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 20000) != 1) return;
        const int c = accept(listener, nullptr, nullptr);
        send(c, "VX:Vantel-Connect", 18, MSG_NOSIGNAL);
        std::string in;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool loggedIn = false;
        while (std::chrono::steady_clock::now() < limit && echoed < 3) {
            const std::string more = ReadSome(c, 200);
            in += more;
            if (!loggedIn && in.size() >= 16) {
                if (Load32(in, 0) != kProof[0] || Load32(in, 4) != kProof[1]) break;
                const std::string confirm = Le32(kProof[2]) + Le32(kProof[3]) + Le32(12);
                send(c, confirm.data(), confirm.size(), MSG_NOSIGNAL);
                in.erase(0, 16);
                loggedIn = true;
            }
            while (loggedIn && in.size() >= 12 && in.size() >= 12 + Load32(in, 8)) {
                const uint32_t n = Load32(in, 8);
                std::string text = in.substr(12, n);
                in.erase(0, 12 + n);
                if (!text.empty() && text.back() == '\0') text.pop_back();
                const std::string reply = "echo " + text + std::string(1, '\0');
                const std::string packet = Le32(0xDEADC0DE) + Le32(12) + Le32(uint32_t(reply.size())) + reply;
                send(c, packet.data(), packet.size(), MSG_NOSIGNAL);
                ++echoed;
            }
        }
        ReadSome(c, 3000);
        close(c);
    });
    const std::string out = std::string(KZ_TEST_BINARY_DIR) + "/netclient";
    const int code = std::system(CheckCommand("--expected " + std::string(KZ_NETCLIENT_SOURCE) + "/expected.png --out " + out +
                                     " -- port=" + std::to_string(port))
                                     .c_str());
    peer.join();
    close(listener);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(echoed.load(), 3);
}

TEST(NetclientDemo, UdpCopiesPingEachOther)
{
    // Two free UDP ports on 127.0.0.1, released just before the copies bind them.
    int ports[2];
    int fds[2];
    for (int i = 0; i < 2; ++i) {
        fds[i] = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fds[i], reinterpret_cast<sockaddr*>(&a), len);
        getsockname(fds[i], reinterpret_cast<sockaddr*>(&a), &len);
        ports[i] = ntohs(a.sin_port);
    }
    close(fds[0]);
    close(fds[1]);
    int codes[2] = {-1, -1};
    std::thread copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = std::thread([&, i] {
            const std::string out = std::string(KZ_TEST_BINARY_DIR) + "/netclient_udp" + std::to_string(i);
            codes[i] = std::system(CheckCommand("--expected " + std::string(KZ_NETCLIENT_SOURCE) + "/expected_udp.png --out " +
                                       out + " -- udp port=" + std::to_string(ports[i]) +
                                       " peer=" + std::to_string(ports[1 - i]))
                                       .c_str());
        });
    }
    for (std::thread& t : copies) t.join();
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
}

}  // namespace
