// Fuzz target for the remote debugger's requests: a writer-built game (instances, globals holding a
// struct and an array, data structures, a buffer) is started once; each input's first byte picks
// the command (every one, the unknown ones too) and the rest is its body. The reply must state its
// own length, and no request may crash or read outside its bytes. The built-in functions are
// dropped after start-up, so a watch's code cannot reach beyond the script machine.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/code/Code_Function.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/debug/Debugger.h"
#include "runner/ds/DS.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Exec.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/GameJson.h"

namespace fuzz_debug_packet {

namespace {

bool StartGame()
{
    const char* json = R"({
      "name": "fuzzdebugger", "debug": true,
      "objects": [{"name": "obj_a", "events": [{"type": "create", "asm":
        "pushi.e 5\npop.v.i self.hp\npushi.e 3\nconv.i.v\npush.s \"own\"\nconv.s.v\ncall.i @@NewObject@@/2\npop.v.v global.box\npushi.e 9\nconv.i.v\npushi.e 8\nconv.i.v\ncall.i @@NewVXLArray@@/2\npop.v.v global.arr"}]}],
      "rooms": [{"name": "rm_main", "instances": [{"object": "obj_a", "x": 1, "y": 2}]}]
    })";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, "/tmp", bytes, error)) return false;
    const std::string path = "/tmp/fuzz_debug_packet_" + std::to_string(getpid()) + ".win";
    fuzzseeds::Write(path, bytes);
    InternalBuiltins_Register();
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) return false;
    Runner_Init();
    Run_MainLoopIteration();
    std::remove(path.c_str());
    const int32_t list = DS_ListCreate();
    for (int k = 0; k < 60; ++k) DS_ListAddInt64(list, k);
    RValue grid;
    DS_GridCreate(&grid, 3, 4);
    Buffer_Create(1500, 1, 1);
    Code_Function_Free();
    std::atexit([] {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
    });
    return g_RunRoom != nullptr;
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](uint8_t command, const std::vector<uint32_t>& words, const char* name) {
        std::vector<uint8_t> b = {command};
        for (uint32_t w : words) Put32(b, w);
        fuzzseeds::Write(folder + "/" + name, b);
    };
    const uint32_t id = g_RunRoom && g_RunRoom->active.head ? uint32_t(g_RunRoom->active.head->id) : 100000;
    seed(1, {7, 3}, "status");
    seed(2, {}, "game_data");
    seed(7, {2, id, 5}, "instances");
    seed(8, {1, 0x1000, 0}, "objects");
    seed(9, {1, 0x1000, 0, 1, 0}, "breakpoint");
    seed(10, {1, 4, 2, 'x', 8, 0, 0, 0, 0, 0}, "watch");
    seed(11, {0x7F}, "vm_state");
    seed(12, {1, 0x2000, 0, 0}, "arrays");
    seed(13, {3, 0, 0, 10, 5, 0, 0xFFFFFFFFu, 1, 0, 0}, "ds");
    seed(16, {2, 0, 1, 7, 0}, "buffers");
    seed(17, {0, 0, 3, 0, 0, 0, 0x40100000u}, "set_element");
    seed(18, {1, 0, 1}, "pixels");
    seed(19, {3, 15, 1, 0, 0, 22, 1, 0}, "several");
    seed(21, {}, "debug_info");
    seed(22, {1, 0, 0}, "flex");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!StartGame()) std::abort();
    fuzzseeds::FromArguments(*argc, *argv, "debug_packet", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    // The packet in a block of exactly its size, so any read past it is caught.
    std::vector<uint8_t> packet;
    Put32(packet, kDebuggerMagic);
    Put32(packet, 44);
    Put32(packet, uint32_t(16 + size - 1));
    Put32(packet, data[0] % 24);
    packet.insert(packet.end(), data + 1, data + size);
    std::vector<uint8_t> reply;
    ProcessDebugPacket(nullptr, &reply, packet.data(), int32_t(packet.size()));
    if (!reply.empty()) {
        if (reply.size() < 8) std::abort();
        const uint32_t length = uint32_t(reply[4]) | uint32_t(reply[5]) << 8 | uint32_t(reply[6]) << 16 |
                                uint32_t(reply[7]) << 24;
        if (length != reply.size()) std::abort();
    }
    // What a request leaves behind goes: breakpoints, a pause, a step, a lifted table.
    VM_ClearBreakpoints();
    Debug_SetPaused(false);
    g_VMDebug.stepMode = -1;
    g_VMDebug.keepBreakpointsOut = false;
    return 0;
}

}  // namespace fuzz_debug_packet
