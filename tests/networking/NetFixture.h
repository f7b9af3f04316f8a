// Shared set-up of the socket tests: the network built-ins registered on an empty table, script
// errors recorded, every networking event kept with its keys and its payload, frames run as the
// update runs them (poll, then the asynchronous-event pass), and peers in processes of their own
// (fork) that speak plain POSIX sockets on loopback. Every wait is bounded.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/AsyncMaps.h"
#include "common/BuiltinCall.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/Code_Function.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/networking/Function_Network.h"
#include "runner/networking/NetworkEvents.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/ArgGetters.h"
#include "runner/variable/Variable_Instance.h"

namespace nettest {

struct NetEvent {
    std::map<std::string, std::string> keys;
    std::string payload;   // the bytes of the data event's buffer
    std::string Key(const std::string& k) const
    {
        auto it = keys.find(k);
        return it == keys.end() ? std::string("<absent>") : it->second;
    }
    int Num(const std::string& k) const { return std::atoi(Key(k).c_str()); }
};

inline std::vector<NetEvent>& Events()
{
    static std::vector<NetEvent> events;
    return events;
}

inline void Capture(int32_t subtype)
{
    if (subtype != kAsyncEventNetworking) return;
    NetEvent e;
    e.keys = async_maps::Contents(g_AsyncLoadMap);
    DSLockScope hold;
    if (CDS_Map* m = DS_GetMap(g_AsyncLoadMap)) {
        RValue key;
        RValue_SetString(&key, "buffer");
        if (DSMapNode* n = m->Find(&key)) {
            const int32_t index = KZGRefCheck(&n->value, 0, kRefTagBuffer, nullptr, true);
            if (IBuffer* b = Buffer_Get(index)) e.payload.assign(reinterpret_cast<const char*>(b->Data()), size_t(b->UsedSize()));
            e.keys["buffer"] = "ref";
        }
        RValue_Free(&key);
    }
    Events().push_back(e);
}

// One frame of the network: the poll, then the asynchronous-event pass.
inline void Frame()
{
    Network_Process();
    Async_Poll();
}

// Runs frames until the condition holds or the time runs out (1 ms apart).
template <class Cond> bool FramesUntil(Cond cond, int milliseconds = 5000)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Frame();
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A buffer holding bytes, as the reference value a script passes.
inline RValue BufferWith(const std::string& bytes)
{
    const int32_t index = Buffer_Create(int32_t(bytes.size() ? bytes.size() : 1), 1, 1);
    IBuffer* b = Buffer_Get(index);
    if (!bytes.empty()) std::memcpy(b->Data(), bytes.data(), bytes.size());
    b->SetUsedSize(int32_t(bytes.size()));
    RValue v;
    Buffer_SetRef(&v, index);
    return v;
}

inline std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint8_t(v >> (8 * i)));
    return s;
}
inline std::string Framed(const std::string& payload)
{
    return Le32(kPacketMagic) + Le32(12) + Le32(uint32_t(payload.size())) + payload;
}
inline std::string Greeting() { return std::string(kGreeting, 18); }
inline std::string Confirmation() { return Le32(kProofWordC) + Le32(kProofWordD) + Le32(12); }
inline std::string Login() { return Le32(kProofWordA) + Le32(kProofWordB) + Le32(16) + Le32(0); }

// ---- plain POSIX helpers for peers ----

// A listening TCP socket on the loopback of the family (port 0: any free one); its port in *port.
inline int Listen(bool v6, int* port)
{
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    *port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return fd;
}

// Accepts one connection within the time.
inline int AcceptWithin(int listenFd, int milliseconds)
{
    pollfd p{listenFd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) != 1) return -1;
    return accept(listenFd, nullptr, nullptr);
}

// Reads exactly n bytes within the time; what arrived.
inline std::string ReadWithin(int fd, size_t n, int milliseconds)
{
    std::string out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (out.size() < n) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left < 0 || poll(&p, 1, left) != 1) break;
        char buf[4096];
        const ssize_t r = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0) break;
        out.append(buf, size_t(r));
    }
    return out;
}

inline void SendAll(int fd, const std::string& bytes) { send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// A peer in a process of its own: the child runs `body` and exits with its answer (0 = all it
// expected happened). Waiting for it is bounded; a peer still running then is killed.
class PeerProcess {
public:
    explicit PeerProcess(std::function<int()> body)
    {
        fflush(nullptr);
        m_pid = fork();
        if (m_pid == 0) _exit(body());
    }
    ~PeerProcess() { Wait(); }
    // The child's exit code, or -1 when it had to be killed or did not exit normally.
    int Wait(int milliseconds = 5000)
    {
        if (m_pid <= 0) return m_code;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return m_code = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_pid = -1;
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_code;
    }

private:
    pid_t m_pid = -1;
    int m_code = -1;
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AsyncCompletion_Clear();
        AsyncCompletion_SetDispatch(Capture);
        Events().clear();
        Code_Function_Free();
        Network_RegisterBuiltins();
        g_network_connect_timeout = 5000;
        g_network_async_connect = false;
        Network_SetMaxPacketSize(16 * 1024 * 1024);
    }
    void TearDown() override
    {
        Network_FreeAll();
        AsyncCompletion_Clear();
        AsyncCompletion_SetDispatch(nullptr);
        g_network_connect_timeout = 50000;
        g_network_async_connect = false;
        DS_FreeAll();
        Buffer_FreeAll();
    }
    builtin_call::ErrorRecorder errors;
};

}  // namespace nettest
