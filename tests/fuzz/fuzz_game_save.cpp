// Fuzz target for saved games: a writer-built game is started once, and every input is checked
// and, when the check passes, applied to it, once packed and once padded (read in place and with
// typed reads). No input may crash, read outside its bytes, fail to apply after passing the check
// or leave the game without a current room.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/GameSave.h"
#include "runner/run/Run.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace fuzz_game_save {

namespace {

bool StartGame()
{
    kztools::CGame game;
    kztools::SObject a, b;
    a.name = "obj_a";
    b.name = "obj_b";
    game.objects = {a, b};
    kztools::SRoom r0, r1;
    r0.name = "rm_a";
    r1.name = "rm_b";
    r1.enableViews = true;
    kztools::SView v;
    v.visible = true;
    r1.views = {v};
    for (int k = 0; k < 3; ++k) {
        kztools::SInstance i;
        i.object = k % 2;
        i.id = 100001 + k;
        i.x = 10 * k;
        r0.instances.push_back(i);
    }
    game.rooms = {r0, r1};
    const std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    const std::string path = "/tmp/fuzz_game_save_" + std::to_string(getpid()) + ".win";
    fuzzseeds::Write(path, bytes);
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) return false;
    Runner_Init();
    Run_MainLoopIteration();
    std::remove(path.c_str());
    // The game ends with the process, as a runner's does.
    std::atexit([] {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
    });
    return g_RunRoom != nullptr;
}

std::vector<uint8_t> SaveBytes(int alignment = 1)
{
    const int32_t index = Buffer_Create(1024, eBuffer_Grow, alignment);
    IBuffer* b = Buffer_Get(index);
    std::vector<uint8_t> out;
    if (b && GameSave_Write(b)) out.assign(b->Data(), b->Data() + b->Tell());
    Buffer_Delete(index);
    return out;
}

void MakeSeeds(const std::string& folder)
{
    const std::vector<uint8_t> whole = SaveBytes();
    fuzzseeds::Write(folder + "/room0", whole);
    fuzzseeds::Write(folder + "/cut", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)));
    fuzzseeds::Write(folder + "/room0_padded", SaveBytes(8));
    Run_RequestRoom(1);
    Run_MainLoopIteration();
    fuzzseeds::Write(folder + "/room1", SaveBytes());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!StartGame()) std::abort();
    fuzzseeds::FromArguments(*argc, *argv, "game_save", MakeSeeds);
    return 0;
}

namespace {
// The input as a save in a buffer of exactly `size` bytes (so any read past them is caught) with the
// given alignment: 1 is walked and read over its bytes in place, 8 with typed reads and padding.
void CheckAndApply(const uint8_t* data, size_t size, int alignment)
{
    void* block = std::malloc(size ? size : 1);
    if (size) std::memcpy(block, data, size);
    Buffer_Standard buffer(block, int32_t(size), eBuffer_Fixed, alignment, false);
    buffer.SetUsedSize(int32_t(size));
    std::string why;
    if (GameSave_Check(&buffer, &why)) {
        if (!GameSave_Apply(&buffer)) std::abort();  // a stream that passed the check must apply
        if (!g_RunRoom) std::abort();
    }
    std::free(block);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    CheckAndApply(data, size, 1);
    CheckAndApply(data, size, 8);
    return 0;
}

}  // namespace fuzz_game_save
