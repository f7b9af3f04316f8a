// Broadcast and the all-nodes multicast group, only inside a network namespace of the test's own:
// the outer test forks, the child moves into a new namespace, makes a veth pair there (iproute2)
// and runs this same program again on the inner test, so that every socket and the interface
// watch of the runtime under test live in that namespace. Nothing reaches a real link. Where the
// namespace or the pair cannot be made the outer test is skipped with the reason.
#include "networking/NetFixture.h"

#include <net/if.h>
#include <sched.h>

#include <cstdlib>

using namespace nettest;
using builtin_call::Call;
using builtin_call::Num;

namespace {

constexpr const char* kInsideVariable = "KZ_NET_NAMESPACE_INSIDE";
constexpr int kPort = 47001;

bool Shell(const char* command) { return std::system(command) == 0; }

TEST(NetNamespaceOuter, BroadcastAndMulticastInANamespaceOfTheirOwn)
{
    if (std::getenv(kInsideVariable)) GTEST_SKIP() << "the outer half runs outside the namespace";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        // No automatic link-local addresses: the inner test adds and removes its own.
        const bool made = Shell("ip link set lo up && ip link add vx0 type veth peer name vx1 && "
                              "ip link set vx0 addrgenmode none && ip link set vx1 addrgenmode none && "
                              "ip addr add 198.18.0.1/24 dev vx0 && ip addr add 198.18.0.2/24 dev vx1 && "
                              "ip link set vx0 up && ip link set vx1 up && ip route add default dev vx0");
        if (!made) _exit(78);
        setenv(kInsideVariable, "1", 1);
        execl("/proc/self/exe", "test_networking", "--gtest_filter=NetNamespace.Inside", nullptr);
        _exit(79);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the namespace run did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77) GTEST_SKIP() << "a network namespace cannot be made here (unshare refused)";
    if (code == 78) GTEST_SKIP() << "the veth pair cannot be made in the namespace (iproute2 missing or refused)";
    EXPECT_EQ(code, 0) << "the inner test failed (its output is above)";
}

using NetNamespace = NetTest;

TEST_F(NetNamespace, Inside)
{
    if (!std::getenv(kInsideVariable)) GTEST_SKIP() << "runs only inside the namespace the outer test makes";
    const int32_t receiver = int32_t(Num(Call("network_create_socket_ext", {1, kPort})));
    const int32_t sender = int32_t(Num(Call("network_create_socket", {1})));
    ASSERT_GE(receiver, 0);
    Frame();
    EXPECT_EQ(Num(Call("network_send_broadcast", {sender, kPort, BufferWith("bcast"), 5})), 5);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }, 2000));
    EXPECT_EQ(Events()[0].payload, "bcast");
    EXPECT_EQ(Events()[0].Num("id"), receiver);

    // Multicast on: FF02::1 is joined on every link-local link, at once and as links change.
    Call("network_set_config", {6, sender});
    kzSocket* s = Socket_Get(sender);
    EXPECT_TRUE(s->m_joined.empty());
    const uint32_t vx0 = if_nametoindex("vx0");
    // The change reaches the watch as the command returns; the frames after it are bounded.
    ASSERT_TRUE(Shell("ip -6 addr add fe80::1/64 dev vx0 nodad"));
    EXPECT_TRUE(FramesUntil([&] { return s->m_joined == std::set<uint32_t>{vx0}; }, 2000));
    ASSERT_TRUE(Shell("ip -6 addr del fe80::1/64 dev vx0"));
    EXPECT_TRUE(FramesUntil([&] { return s->m_joined.empty(); }, 2000));
    ASSERT_TRUE(Shell("ip -6 addr add fe80::2/64 dev vx1 nodad"));
    EXPECT_TRUE(FramesUntil([&] { return s->m_joined == std::set<uint32_t>{if_nametoindex("vx1")}; }, 2000));
    // Off: every group is left.
    Call("network_set_config", {7, sender});
    EXPECT_TRUE(s->m_joined.empty());
}

}  // namespace
