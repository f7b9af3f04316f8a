// Two processes of a small game played over UDP on 127.0.0.1 through the network backend: seeded
// random inputs, delayed, jittered and lost packets, rollbacks on late inputs, and the checksums of
// every confirmed frame equal in both; a game reading a value outside the managed state parts, and
// the test names the first frame where it does.
//
// The parent test starts this same program twice running the disabled peer test, which reads its
// part from KZ_ROLLBACK_PEER ("player localPort remotePort mode outFile").
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/BuiltinCall.h"
#include "host/net/NetSocket.h"
#include "multiplayer/RollbackGame.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackPeer.h"
#include "runner/multiplayer/RollbackSession.h"

extern char** environ;

namespace rollback_peer_test {

using namespace rollback_game;

constexpr int32_t kFrames = 600;
constexpr int32_t kPartFrame = 100;  // from here the parting game reads the unmanaged value
bool g_parting = false;

// Moves player p's square (instance 100001 + p) by its input; the parting game also adds the x of the
// unmanaged instance 100004, which each process sets apart.
void OnStep(CInstance* self, CInstance*)
{
    const InputBlock& block = RollbackInput_GetSyncedBlock();
    const int32_t width = RollbackInput_GetBytesPerPlayer();
    const int32_t player = self->id - 100001;
    if (player < 0 || player > 1 || block.GetSize() < 2 * width || width < 2) return;
    const uint8_t* input = block.GetData() + player * width;
    float x = self->x + float(input[0] % 5) - 2.0f;
    const float y = self->y + float(input[1] % 3) - 1.0f;
    if (g_parting && Rollback_GetState().currentFrame >= kPartFrame) {
        CInstance* plain = Instance_FindById(100004);
        if (plain) x += plain->x;
    }
    // Through the setter, as script code moves it: the box goes stale and is saved anew.
    self->SetPosition(x, y);
}

CompiledFunctionEntry g_units[] = {{"on_step", (void*)&OnStep, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link) { FillUnits(link, g_units); }

class RollbackPeerProcess : public RollbackGame {
protected:
    std::string MakeGame() override
    {
        kztools::CGame game;
        AddCode(game, {"on_step"});
        kztools::SObject square, plain;
        square.name = "obj_square";
        square.managed = true;
        square.events = {GameEvent(3, 0, 0)};
        plain.name = "obj_plain";
        game.objects = {square, plain};
        kztools::SRoom room;
        room.name = "rm_play";
        room.width = 640;
        room.height = 480;
        room.instances = {Placed(0, 100001, 100, 240), Placed(0, 100002, 300, 240), Placed(1, 100004, 500, 240)};
        game.rooms = {room};
        return WriteGameFile(game, "rollback_peer");
    }
    CompiledCodeLinkFillFn LinkFill() override { return &CompiledCodeLink_Fill; }
};

// One peer: plays until every frame up to kFrames is confirmed, goes on answering a while so that
// the other peer gets its last inputs, and writes the confirmed checksums, one per line, then the
// rollback count.
TEST_F(RollbackPeerProcess, DISABLED_Run)
{
    const char* spec = getenv("KZ_ROLLBACK_PEER");
    ASSERT_NE(spec, nullptr);
    int player = 0, localPort = 0, remotePort = 0, parting = 0;
    char out[512] = {};
    ASSERT_EQ(std::sscanf(spec, "%d %d %d %d %511s", &player, &localPort, &remotePort, &parting, out), 5);
    g_parting = parting != 0;
    Instance_FindById(100004)->x = float(7 * player);  // outside the managed state: differs by process

    KZObjectBase* definition = Struct({});
    for (int32_t k = 0; k < 16; ++k) Set(definition, ("key" + std::to_string(k)).c_str(), Real(65 + k));
    RollbackInput_Define(definition);
    builtin_call::Call("rollback_create_game", {2});
    ASSERT_EQ(RollbackInput_GetBytesPerPlayer(), 2);

    RollbackPeerConfig config;
    config.localPlayer = player;
    config.bytesPerPlayer = 2;
    config.localPort = localPort;
    config.remotePort = remotePort;
    config.latencyMs = parting ? 0 : 60;
    config.jitterMs = parting ? 0 : 20;
    config.lossPercent = parting ? 0 : 10;
    config.seed = 1234u + uint32_t(player);
    auto* peer = new PeerBackend(Rollback_GetSessionListener(), config);
    ASSERT_TRUE(peer->IsOpen()) << Net_LastError();
    peer->SetRandomInput(true);
    Rollback_GetState().session->Install(peer);
    Rollback_GetState().localPlayerId = player;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lingerUntil = Clock::time_point::max();
    while (Clock::now() - start < std::chrono::seconds(60) && Clock::now() < lingerUntil) {
        const int32_t before = peer->Frame();
        Run_MainLoopIteration();
        if (lingerUntil == Clock::time_point::max() && int32_t(peer->ConfirmedChecksums().size()) > kFrames)
            lingerUntil = Clock::now() + std::chrono::milliseconds(1500);
        if (peer->Frame() == before) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    FILE* f = std::fopen(out, "w");
    ASSERT_NE(f, nullptr);
    for (uint32_t c : peer->ConfirmedChecksums()) std::fprintf(f, "%08x\n", c);
    std::fprintf(f, "rollbacks %d\n", peer->Rollbacks());
    std::fclose(f);
    EXPECT_GT(int32_t(peer->ConfirmedChecksums().size()), kFrames);
}

// A free UDP port on 127.0.0.1 (held only while it is read).
int32_t FreePort()
{
    NetHandle h = Net_Open(false);
    if (h == kNetNoHandle) return 0;
    NetAddress local;
    int32_t port = 0;
    if (Net_Bind(h, Net_IPv4MappedAddress(0x7F000001u, 0)) == 0 && Net_LocalAddress(h, &local))
        port = Net_AddressPort(local);
    Net_Close(h);
    return port;
}

struct PeerResult {
    std::vector<std::string> checksums;
    int rollbacks = -1;
};

// Runs both peers (bounded wait; a peer still running then is killed) and reads what each wrote.
bool RunPeers(bool parting, PeerResult results[2])
{
    const int32_t ports[2] = {FreePort(), FreePort()};
    if (!ports[0] || !ports[1] || ports[0] == ports[1]) return false;
    std::string files[2];
    pid_t pids[2] = {-1, -1};
    char path[4096] = {};
    if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0) return false;
    std::string exe = path;
    for (int p = 0; p < 2; ++p) {
        files[p] = std::string(KZ_TEST_BINARY_DIR) + "/rollback_peer_" + std::to_string(getpid()) + "_" +
                   std::to_string(p) + ".txt";
        std::remove(files[p].c_str());
        const std::string env = "KZ_ROLLBACK_PEER=" + std::to_string(p) + " " + std::to_string(ports[p]) + " " +
                                std::to_string(ports[1 - p]) + " " + (parting ? "1" : "0") + " " + files[p];
        std::vector<std::string> envs = {env};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("KZ_ROLLBACK_PEER=", 0) != 0) envs.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string a1 = "--gtest_filter=RollbackPeerProcess.DISABLED_Run", a2 = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), a1.data(), a2.data(), nullptr};
        if (posix_spawn(&pids[p], exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pids[p] = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool ok = pids[0] > 0 && pids[1] > 0;
    for (pid_t& pid : pids) {
        while (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                pid = -1;
            } else if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ok = false;
                pid = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    for (int p = 0; p < 2; ++p) {
        std::ifstream in(files[p]);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("rollbacks ", 0) == 0) results[p].rollbacks = std::stoi(line.substr(10));
            else results[p].checksums.push_back(line);
        }
        if (!getenv("KZ_KEEP_PEER_FILES")) std::remove(files[p].c_str());
    }
    return ok;
}

// The first frame whose checksums differ (-1: none within both lists).
int32_t FirstParting(const PeerResult results[2])
{
    const size_t n = std::min(results[0].checksums.size(), results[1].checksums.size());
    for (size_t k = 0; k < n; ++k)
        if (results[0].checksums[k] != results[1].checksums[k]) return int32_t(k);
    return -1;
}

TEST(RollbackPeers, TwoProcessesStayInSyncThroughLatencyAndLoss)
{
    PeerResult results[2];
    ASSERT_TRUE(RunPeers(false, results));
    for (const PeerResult& r : results) ASSERT_GT(int32_t(r.checksums.size()), kFrames);
    EXPECT_EQ(FirstParting(results), -1) << "the peers' states part at frame " << FirstParting(results);
    EXPECT_GT(results[0].rollbacks + results[1].rollbacks, 0) << "late inputs must have rolled the game back";
}

TEST(RollbackPeers, ReadingAnUnmanagedValuePartsThePeers)
{
    PeerResult results[2];
    RunPeers(true, results);
    ASSERT_GT(int32_t(std::min(results[0].checksums.size(), results[1].checksums.size())), kPartFrame + 1);
    // The state after frame kPartFrame's step is the first to differ.
    EXPECT_EQ(FirstParting(results), kPartFrame + 1) << "the peers' states part at frame " << FirstParting(results);
}

}  // namespace rollback_peer_test
