// Shared set-up of the remote debugger's tests: a writer-built game started in-process the way the
// executable starts it, requests built as the debugger sends them, replies read back, and a
// debugger client in a process of its own that speaks plain POSIX sockets to a server the test
// starts on 127.0.0.1. The client is prepared before the fork and allocates nothing afterwards;
// every wait on either side is bounded.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/RunnerProcess.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/debug/DebugEvents.h"
#include "runner/debug/Debugger.h"
#include "runner/debug/DebuggerWire.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace dbgtest {

// ---- requests ----

inline void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += char(uint8_t(v >> (8 * i)));
}
inline void Put64(std::string& s, uint64_t v)
{
    Put32(s, uint32_t(v));
    Put32(s, uint32_t(v >> 32));
}
inline void PutF64(std::string& s, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    Put64(s, v);
}
inline void PutString(std::string& s, const std::string& text)
{
    Put32(s, uint32_t(text.size() + 1));
    s += text;
    s += '\0';
}

// A whole request: the 16-byte header with its length, then the body.
inline std::string Request(uint32_t command, const std::string& body = {})
{
    std::string s;
    Put32(s, kDebuggerMagic);
    Put32(s, 44);
    Put32(s, uint32_t(16 + body.size()));
    Put32(s, command);
    return s + body;
}

// The reply ProcessDebugPacket builds for a request (no link).
inline std::vector<uint8_t> Ask(const std::string& request)
{
    std::vector<uint8_t> reply;
    ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
    return reply;
}

// A reader over a reply's body (after its 12-byte header), with the header checked.
inline DbgReader Body(const std::vector<uint8_t>& reply, uint32_t command)
{
    EXPECT_GE(reply.size(), 12u);
    DbgReader r(reply.data(), reply.size());
    EXPECT_EQ(r.U32(), kDebuggerMagic);
    EXPECT_EQ(r.U32(), uint32_t(reply.size()));
    EXPECT_EQ(r.U32(), command);
    return r;
}

// A reply kept together with its reader (header checked), for a reply made in the same line.
struct ReplyReader : DbgReader {
    std::vector<uint8_t> bytes;
    ReplyReader(std::vector<uint8_t> reply, uint32_t command) : DbgReader(nullptr, 0), bytes(std::move(reply))
    {
        data = bytes.data();
        size = bytes.size();
        EXPECT_GE(size, 12u);
        EXPECT_EQ(U32(), kDebuggerMagic);
        EXPECT_EQ(U32(), uint32_t(size));
        EXPECT_EQ(U32(), command);
    }
    ReplyReader(const ReplyReader&) = delete;
    ReplyReader& operator=(const ReplyReader&) = delete;
};

// ---- the game ----

// Assembly lines as one JSON string value.
inline std::string Asm(const std::vector<std::string>& lines)
{
    std::string s = "\"";
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k) s += "\\n";
        for (char c : lines[k]) {
            if (c == '"') s += "\\\"";
            else s += c;
        }
    }
    return s + "\"";
}

inline void StartGame(const std::string& path, std::vector<std::string> extra = {})
{
    InternalBuiltins_Register();
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    args.insert(args.end(), extra.begin(), extra.end());
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    ASSERT_TRUE(Runner_PreInit());
    Runner_Init();
}

inline void StopGame()
{
    Debug_StopServer();
    if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

// ---- a debugger client in its own process ----

// What the client does, prepared before the fork: send a request and maybe read one reply, or send
// a status request until the game's paused word is the one wanted.
struct ClientStep {
    enum Kind { kSend, kAsk, kWaitPaused } kind;
    std::string request;
    uint32_t paused = 1;
};

class DebugClient {
public:
    // Runs the steps against 127.0.0.1:port in a child process; each reply is appended to a file
    // as u32 length and the bytes (a wait records its last status reply).
    DebugClient(int port, const std::vector<ClientStep>& steps) : m_steps(steps)
    {
        m_path = std::string(KZ_TEST_BINARY_DIR) + "/dbgclient_" + std::to_string(getpid()) + ".bin";
        const int out = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid == 0) _exit(Run(port, out));
        close(out);
    }
    ~DebugClient() { Wait(0); }

    bool Done()
    {
        if (m_pid <= 0) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == 0) return false;
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return true;
    }
    // The child's exit code, or -1 when it had to be killed.
    int Wait(int milliseconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                m_pid = -1;
                m_code = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_code;
    }
    // The replies the client recorded, in order.
    std::vector<std::vector<uint8_t>> Replies() const
    {
        std::vector<std::vector<uint8_t>> out;
        FILE* f = std::fopen(m_path.c_str(), "rb");
        if (!f) return out;
        for (;;) {
            uint8_t n[4];
            if (std::fread(n, 1, 4, f) != 4) break;
            const uint32_t len = uint32_t(n[0]) | uint32_t(n[1]) << 8 | uint32_t(n[2]) << 16 | uint32_t(n[3]) << 24;
            std::vector<uint8_t> r(len);
            if (len && std::fread(r.data(), 1, len, f) != len) break;
            out.push_back(std::move(r));
        }
        std::fclose(f);
        std::remove(m_path.c_str());
        return out;
    }

private:
    // Exit codes: 0 done, 2 no connection, 3 no greeting, 4 no confirmation, 5 a reply missing,
    // 6 a wait that never saw the paused word.
    int Run(int port, int out)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 2;
        static uint8_t buf[1 << 22];
        if (!ReadN(fd, buf, 18)) return 3;
        uint8_t login[16];
        const uint32_t words[4] = {0x56584C31u, 0x9E3779B9u, 16, 0};
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 4; ++i) login[w * 4 + i] = uint8_t(words[w] >> (8 * i));
        SendN(fd, login, 16);
        if (!ReadN(fd, buf, 12)) return 4;
        for (const ClientStep& s : m_steps) {
            if (s.kind == ClientStep::kSend) {
                SendN(fd, s.request.data(), s.request.size());
                continue;
            }
            uint32_t len = 0;
            bool seen = false;
            for (int attempt = 0; attempt < 2000 && !seen; ++attempt) {
                SendN(fd, s.request.data(), s.request.size());
                if (!ReadReply(fd, buf, sizeof buf, &len)) return 5;
                seen = s.kind == ClientStep::kAsk || (len >= 16 && Word(buf + 12) == s.paused);
                if (!seen) usleep(2000);
            }
            if (!seen) return 6;
            uint8_t n[4];
            for (int i = 0; i < 4; ++i) n[i] = uint8_t(len >> (8 * i));
            if (write(out, n, 4) != 4 || write(out, buf, len) != ssize_t(len)) return 7;
        }
        close(fd);
        return 0;
    }
    static uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
    static void SendN(int fd, const void* p, size_t n) { send(fd, p, n, MSG_NOSIGNAL); }
    static bool ReadN(int fd, uint8_t* p, size_t n)
    {
        size_t got = 0;
        while (got < n) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 5000) != 1) return false;
            const ssize_t r = recv(fd, p + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }
    // A reply: magic and length first (the debug-info reply has no command word).
    static bool ReadReply(int fd, uint8_t* p, size_t capacity, uint32_t* len)
    {
        if (!ReadN(fd, p, 8)) return false;
        *len = Word(p + 4);
        if (*len < 8 || *len > capacity) return false;
        return ReadN(fd, p + 8, *len - 8);
    }

    std::vector<ClientStep> m_steps;
    std::string m_path;
    pid_t m_pid = -1;
    int m_code = -1;
};

// Runs main-loop iterations until the client is done (at most `milliseconds`); its exit code.
inline int ServeUntilDone(DebugClient& client, int milliseconds = 10000)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!client.Done() && std::chrono::steady_clock::now() < limit) {
        Run_MainLoopIteration();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return client.Wait(0);
}

}  // namespace dbgtest
