// Sockets against a plain C peer (bench/net_echo_peer.c, its own process on 127.0.0.1):
//  - RoundTrip: a framed 64-byte packet out and back; ours sends with network_send_packet and
//    polls Network_Process until the data event is queued, the plain client uses blocking
//    send/recv with the same framing. Target: ours within 1.5x of the plain one. With yield:1 the
//    polling loop gives up its core after each empty poll, as a game's frame loop leaves the core
//    between frames: on a busy machine a loop that never does keeps the echoing peer waiting for
//    a core, which the blocking plain client does not (its CPU time shows our own cost).
//  - Stream: bursts of 1,000 and 100,000 framed 64-byte packets; "process_us_per_packet" is the time
//    spent in Network_Process (read to queued event) per packet (target under 2 us),
//    "process_cpu_us_per_packet" the thread's CPU time in it (without the waits for a core on a busy
//    machine), and the packets per second of ours against the plain client's (target: at least half).
//  - ProcessIdle: Network_Process with no socket (target under 1 us).
//  - ServerEcho: the peer in client mode drives 100 loopback clients, each sending a framed 64-byte
//    packet and waiting for its echo, round after round; ours is a framed server (type 0) whose
//    networking events send every packet back, the other the peer's own C server. "packets_per_s"
//    is what the clients measured (target: ours at least half the C server's);
//    "process_us_per_packet" the time in the Network_Process calls that delivered data, per
//    delivered packet (target under 2 us). yield:1 gives up the core after a poll that delivered
//    nothing, as for the round trip.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/net/NetWebSocket.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/networking/Function_Network.h"
#include "runner/networking/NetworkEvents.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Instance.h"

namespace {


// A peer process (bench/net_echo_peer.c) with the given arguments; closing `input` ends a serving
// one, a driving one ends by itself.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string pending;
    bool ended = false;  // its output closed
    explicit Child(const std::vector<std::string>& args)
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
            std::vector<char*> argv{const_cast<char*>("net_echo_peer")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KZ_NET_ECHO_PEER, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
    }
    // One line of its output once complete, waiting up to the time; false while none is.
    bool Line(std::string* line, int milliseconds)
    {
        for (;;) {
            if (const size_t end = pending.find('\n'); end != std::string::npos) {
                *line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return true;
            }
            pollfd p{output, POLLIN, 0};
            char buf[64];
            ssize_t r = 0;
            if (ended || poll(&p, 1, milliseconds) != 1) return false;
            if ((r = read(output, buf, sizeof buf)) <= 0) {
                ended = true;
                return false;
            }
            pending.append(buf, size_t(r));
        }
    }
    ~Child()
    {
        close(input);
        close(output);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
    }
};

// A serving peer ("echo", "stream" with its burst, or "server") and the port it printed.
struct Peer : Child {
    int port = 0;
    explicit Peer(const char* mode, long count = 0) : Child({mode, std::to_string(count)})
    {
        std::string line;
        if (Line(&line, 10000)) port = std::atoi(line.c_str());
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

// Wall and CPU microseconds of one Network_Process call: on a busy machine the wall time also holds
// the waits for a core, the thread's CPU time (user and system) only the call's own work.
struct ProcessTime {
    double wall = 0, cpu = 0;
};
double ThreadCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}
ProcessTime TimedProcess()
{
    const double c0 = ThreadCpuMicroseconds();
    const auto t0 = std::chrono::steady_clock::now();
    Network_Process();
    return {std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count(),
            ThreadCpuMicroseconds() - c0};
}

int32_t s_events = 0;
int32_t s_dataEvents = 0;  // data events answered by the echo
// While set, a data event is answered with its own packet, as a script would answer it.
bool s_echo = false;

RValue Num(double v);
RValue Call(const char* name, std::vector<RValue> args);

const RValue* Field(CDS_Map* map, const char* key)
{
    RValue k;
    RValue_SetString(&k, key);
    const DSMapNode* n = map ? map->Find(&k) : nullptr;
    return n ? &n->value : nullptr;
}

void CountEvent(int32_t)
{
    ++s_events;
    if (!s_echo) return;
    CDS_Map* map = DS_GetMap(g_AsyncLoadMap);
    const RValue* type = Field(map, "type");
    if (!type || RValue_AsReal(type) != 3) return;
    ++s_dataEvents;
    Call("network_send_packet", {*Field(map, "id"), *Field(map, "buffer"), *Field(map, "size")});
}

// Runs the queued events (counting them) outside the measured time.
void DrainEvents() { Async_Poll(); }

struct Setup {
    Setup()
    {
        // As the runner does at start: small blocks from the memory manager's pools.
        MemoryManager_EnablePools();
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
            if (state.range(0)) sched_yield();
        }
    }
    Call("network_destroy", {Num(id)});
}
BENCHMARK(RoundTripOurs)->Unit(benchmark::kMicrosecond)->ArgName("yield")->Arg(0)->Arg(1);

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
    double inProcess = 0, inProcessCpu = 0;
    for (auto _ : state) {
        Call("network_send_raw", {Num(id), go, Num(1)});
        long got = 0;
        while (got < kBurst) {
            const ProcessTime spent = TimedProcess();
            inProcess += spent.wall;
            inProcessCpu += spent.cpu;
            state.PauseTiming();
            const int32_t before = s_events;
            DrainEvents();
            got += s_events - before;
            state.ResumeTiming();
        }
    }
    state.counters["process_us_per_packet"] = inProcess / double(state.iterations() * kBurst);
    state.counters["process_cpu_us_per_packet"] = inProcessCpu / double(state.iterations() * kBurst);
    state.counters["packets_per_s"] =
        benchmark::Counter(double(state.iterations() * kBurst), benchmark::Counter::kIsRate);
    Call("network_destroy", {Num(id)});
}
// The small burst repeats until the pools and the receive buffer are warm, as in a running game;
// the large one is timed from its first burst (its events outgrow whatever came before).
BENCHMARK(StreamOurs)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(200);
BENCHMARK(StreamOurs)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(5);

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
BENCHMARK(StreamPlain)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(200);
BENCHMARK(StreamPlain)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(5);

constexpr int kEchoClients = 100;
constexpr int kEchoRounds = 200;

void ServerEchoOurs(benchmark::State& state)
{
    static Setup once;
    RValue made = Call("network_create_server", {Num(0), Num(0), Num(kEchoClients)});
    const int32_t server = int32_t(RValue_AsReal(&made));
    const kzServer* entry = Socket_Entry(server)->server;
    const int port = entry->m_listen->m_port;
    s_echo = true;
    double inProcess = 0, measured = 0;
    for (auto _ : state) {
        Child clients({"clients", std::to_string(kEchoClients), std::to_string(kEchoRounds), std::to_string(port)});
        std::string line;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool done = false;
        uint32_t polls = 0;
        // Until the clients have reported and left (the next round's clients need their places).
        while (!(done && entry->m_clientCount == 0) && !clients.ended && std::chrono::steady_clock::now() < limit) {
            const int32_t before = s_dataEvents;
            const auto t0 = std::chrono::steady_clock::now();
            Network_Process();
            const double spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            Async_Poll();
            if (s_dataEvents > before && !done) inProcess += spent;
            else if (s_dataEvents == before && state.range(0)) sched_yield();
            // The clients' report comes once, at the end: looked for now and then.
            if ((++polls & 63) == 0) done = done || clients.Line(&line, 0);
        }
        if (!done) state.SkipWithError("the clients did not finish");
        measured += std::atof(line.c_str());
    }
    s_echo = false;
    const double packets = double(state.iterations()) * kEchoClients * kEchoRounds;
    state.counters["process_us_per_packet"] = inProcess / packets;
    state.counters["packets_per_s"] = measured > 0 ? packets / (measured / 1e6) : 0;
    Call("network_destroy", {Num(server)});
    Async_Poll();
}
BENCHMARK(ServerEchoOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->ArgName("yield")->Arg(0)->Arg(1);

void ServerEchoPlain(benchmark::State& state)
{
    Peer peer("server");
    double measured = 0;
    for (auto _ : state) {
        Child clients({"clients", std::to_string(kEchoClients), std::to_string(kEchoRounds), std::to_string(peer.port)});
        std::string line;
        clients.Line(&line, 60000);
        measured += std::atof(line.c_str());
    }
    const double packets = double(state.iterations()) * kEchoClients * kEchoRounds;
    state.counters["packets_per_s"] = measured > 0 ? packets / (measured / 1e6) : 0;
}
BENCHMARK(ServerEchoPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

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
