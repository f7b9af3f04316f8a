// Sockets against a plain C peer (bench/net_echo_peer.c, its own process on 127.0.0.1):
//  - RoundTrip: a framed 64-byte packet out and back; ours sends with network_send_packet and
//    polls Network_Process until the data event is queued, the plain client uses blocking
//    send/recv with the same framing. Target: ours within 1.5x of the plain one.
//  - Stream: bursts of 1,000 and 100,000 framed 64-byte packets; "process_us_per_packet" is the time spent
//    in Network_Process (read to queued event) per packet (target under 2 us), and the packets per
//    second of ours against the plain client's (target: at least half).
//  - ProcessIdle: Network_Process with no socket (target under 1 us).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/net/NetWebSocket.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/networking/Function_Network.h"
#include "runner/networking/NetworkEvents.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {


// The peer process: its port; closing `input` ends it.
struct Peer {
    pid_t pid = -1;
    int input = -1;
    int port = 0;
    explicit Peer(const char* mode, long count = 0)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child keeps no end of its own stdin pipe open, or it would never see it close.
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            const std::string n = std::to_string(count);
            execl(KZ_NET_ECHO_PEER, "net_echo_peer", mode, n.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        char line[32] = {};
        ssize_t got = 0;
        while (got < ssize_t(sizeof line) - 1) {
            const ssize_t r = read(out[0], line + got, 1);
            if (r <= 0 || line[got] == '\n') break;
            ++got;
        }
        close(out[0]);
        port = std::atoi(line);
    }
    ~Peer()
    {
        close(input);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
    }
};

RValue Call(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    Code_Function_Find(name, &index);
    RValue r;
    g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(args.size()), args.data());
    return r;
}
RValue Num(double v)
{
    RValue r;
    RValue_SetReal(&r, v);
    return r;
}
RValue Text(const char* t)
{
    RValue r;
    RValue_SetString(&r, t);
    return r;
}

int32_t s_events = 0;
void CountEvent(int32_t) { ++s_events; }

// Runs the queued events (counting them) outside the measured time.
void DrainEvents() { Async_Poll(); }

struct Setup {
    Setup()
    {
        Code_Function_Free();
        Network_RegisterBuiltins();
        AsyncCompletion_SetDispatch(CountEvent);
        g_network_connect_timeout = 5000;
    }
};

int32_t ConnectOurs(int port)
{
    static Setup once;
    RValue made = Call("network_create_socket", {Num(0)});
    const int32_t id = int32_t(RValue_AsReal(&made));
    Call("network_connect", {Num(id), Text("127.0.0.1"), Num(port)});
    return id;
}

// A plain blocking client of the peer, past the handshake.
int ConnectPlain(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    unsigned char buf[18];
    recv(fd, buf, 18, MSG_WAITALL);
    const uint32_t login[4] = {0x56584C31, 0x9E3779B9, 16, 0};
    send(fd, login, 16, 0);
    recv(fd, buf, 12, MSG_WAITALL);
    return fd;
}

void RoundTripOurs(benchmark::State& state)
{
    Peer peer("echo");
    const int32_t id = ConnectOurs(peer.port);
    const int32_t index = Buffer_Create(64, 1, 1);
    Buffer_Get(index)->SetUsedSize(64);
    RValue buffer;
    Buffer_SetRef(&buffer, index);
    for (auto _ : state) {
        const int32_t before = s_events;
        Call("network_send_packet", {Num(id), buffer, Num(64)});
        while (AsyncCompletion_Count() == 0 && s_events == before) {
            Network_Process();
            if (Async_Poll() > 0) break;
        }
    }
    Call("network_destroy", {Num(id)});
}
BENCHMARK(RoundTripOurs)->Unit(benchmark::kMicrosecond);

void RoundTripPlain(benchmark::State& state)
{
    Peer peer("echo");
    const int fd = ConnectPlain(peer.port);
    unsigned char packet[76] = {};
    const uint32_t header[3] = {0xDEADC0DE, 12, 64};
    std::memcpy(packet, header, 12);
    unsigned char back[76];
    for (auto _ : state) {
        send(fd, packet, sizeof packet, 0);
        recv(fd, back, 12, MSG_WAITALL);
        uint32_t n = 0;
        std::memcpy(&n, back + 8, 4);
        recv(fd, back + 12, n, MSG_WAITALL);
    }
    close(fd);
}
BENCHMARK(RoundTripPlain)->Unit(benchmark::kMicrosecond);

void StreamOurs(benchmark::State& state)
{
    const long kBurst = long(state.range(0));
    Peer peer("stream", kBurst);
    const int32_t id = ConnectOurs(peer.port);
    const int32_t index = Buffer_Create(1, 1, 1);
    Buffer_Get(index)->SetUsedSize(1);
    RValue go;
    Buffer_SetRef(&go, index);
    double inProcess = 0;
    for (auto _ : state) {
        Call("network_send_raw", {Num(id), go, Num(1)});
        long got = 0;
        while (got < kBurst) {
            const auto t0 = std::chrono::steady_clock::now();
            Network_Process();
            inProcess += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming();
            const int32_t before = s_events;
            DrainEvents();
            got += s_events - before;
            state.ResumeTiming();
        }
    }
    state.counters["process_us_per_packet"] = inProcess / double(state.iterations() * kBurst);
    state.counters["packets_per_s"] =
        benchmark::Counter(double(state.iterations() * kBurst), benchmark::Counter::kIsRate);
    Call("network_destroy", {Num(id)});
}
BENCHMARK(StreamOurs)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(100000)->Iterations(5);

void StreamPlain(benchmark::State& state)
{
    const long kBurst = long(state.range(0));
    Peer peer("stream", kBurst);
    const int fd = ConnectPlain(peer.port);
    std::vector<unsigned char> buf(1 << 20);
    for (auto _ : state) {
        send(fd, "g", 1, 0);
        long got = 0;
        size_t held = 0;
        while (got < kBurst) {
            const ssize_t r = recv(fd, buf.data() + held, buf.size() - held, 0);
            if (r <= 0) break;
            held += size_t(r);
            size_t at = 0;
            while (held - at >= 12) {
                uint32_t n;
                std::memcpy(&n, buf.data() + at + 8, 4);
                if (held - at < 12 + n) break;
                benchmark::DoNotOptimize(buf[at + 12]);
                at += 12 + n;
                ++got;
            }
            std::memmove(buf.data(), buf.data() + at, held - at);
            held -= at;
        }
    }
    state.counters["packets_per_s"] =
        benchmark::Counter(double(state.iterations() * kBurst), benchmark::Counter::kIsRate);
    close(fd);
}
BENCHMARK(StreamPlain)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(100000)->Iterations(5);

void ProcessIdle(benchmark::State& state)
{
    static Setup once;
    for (auto _ : state) Network_Process();
}
BENCHMARK(ProcessIdle);

}  // namespace

// Unmasking a WebSocket payload (both the server's reader and the client's writer use it): bytes
// per second over a 1 MiB payload, a word at a time.
static void Unmask(benchmark::State& state)
{
    std::vector<uint8_t> data(size_t(1) << 20, 0x5A);
    const uint8_t key[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        NetWebSocket_Mask(data.data(), data.size(), key);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(Unmask);

BENCHMARK_MAIN();
