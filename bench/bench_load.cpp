// Load time of a data file of about 40 MB, from disk to the end of both passes and the data side of
// game preparation (game speed and options, objects and their event lists), then unloaded.
//
// The files are built once with the data-file writer into the working folder: 24 MB of embedded
// texture data, 12 MB of byte code in 6,000 code entries, 60,000 strings, 2,000 paths of 64 points,
// texture pages, 500 objects and 50 rooms; one in the current format and one in the older format
// (whose code the second pass renumbers word by word). The first read brings each into the page
// cache, so the figures are warm (BM_LoadDataFileCold drops the file from the cache first). Run
// from the build folder's bench/ directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/value/Error.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/run/FrameTimer.h"
#include "runner/value/Error.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

// One file per format version: 17 (current: code used in place) and 14 (older: every
// instruction renumbered by the second pass).
std::string PathFor(int version) { return "bench_load_40mb_v" + std::to_string(version) + ".win"; }
DummyConsole s_quiet;

kztools::CGame BigGame(int version) {
    kztools::CGame g;
    g.header.formatVersion = version;
    for (int i = 0; i < 6; ++i) {
        kztools::STexture t;
        t.width = t.height = 2048;
        t.image.assign(4u << 20, (uint8_t)i);
        g.textures.push_back(t);
    }
    for (int i = 0; i < 6000; ++i) {
        kztools::SCodeEntry c;
        c.name = "vxl_Script_code_" + std::to_string(i);
        c.bytes.resize(2048);
        for (size_t w = 0; w + 12 <= c.bytes.size(); w += 12) {
            // A comparison, then an instruction with an 8-byte operand.
            const uint32_t words[3] = {0x11220000u, 0x45000000u, 0x3FF00000u};
            for (int k = 0; k < 3; ++k)
                for (int b = 0; b < 4; ++b) c.bytes[w + 4 * k + b] = (uint8_t)(words[k] >> (8 * b));
        }
        g.code.push_back(std::move(c));
    }
    for (int i = 0; i < 60000; ++i) g.strings.Intern("string number " + std::to_string(i));
    for (int i = 0; i < 2000; ++i) {
        kztools::SPath p;
        p.name = "pth_" + std::to_string(i);
        p.kind = i & 1;
        for (int k = 0; k < 64; ++k) p.points.push_back({(float)(k * 7 % 300), (float)(k * 13 % 200), 100});
        g.paths.push_back(std::move(p));
    }
    kztools::SPageEntry page;
    page.srcW = page.srcH = 32;
    g.pageEntries.assign(5000, page);
    for (int i = 0; i < 500; ++i) {
        kztools::SObject o;
        o.name = "obj_" + std::to_string(i);
        // Families of ten: the head has step, alarm and draw events and a collision with the next
        // family's head; the others inherit them and add a create event.
        if (i % 10 == 0) {
            o.events = {{3, 0, 0}, {2, 0, 0}, {8, 0, 0}, {4, (i + 10) % 500, 0}};
        } else {
            o.parent = i - 1;
            o.events = {{0, 0, 0}};
        }
        g.objects.push_back(o);
    }
    for (int i = 0; i < 50; ++i) {
        kztools::SRoom r;
        r.name = "rm_" + std::to_string(i);
        g.rooms.push_back(r);
    }
    return g;
}

// The data side of game preparation as start-up runs it.
bool PrepareData() {
    g_FrameTimer.SetFPS(Game_GetHeader().gameSpeed);
    Options_Apply();
    return DataFile_PrepareObjects();
}

bool EnsureFile(int version) {
    static bool made[32] = {};
    if (made[version]) return true;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::DataWin_Build(BigGame(version), {}, bytes, error)) {
        fprintf(stderr, "bench_load: cannot build the data file: %s\n", error.c_str());
        return false;
    }
    std::ofstream(PathFor(version), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    made[version] = true;
    return true;
}

void BM_LoadDataFile(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    const int version = (int)state.range(0);
    if (!EnsureFile(version)) {
        state.SkipWithError("no data file");
        return;
    }
    const std::string path = PathFor(version);
    uint64_t bytes = 0;
    for (auto _ : state) {
        bool ok = DataFile_ReadGameFile(path.c_str()) && Code_Load(DataImage_Start(), DataImage_Size()) &&
                  LoadGameData() && PrepareData();
        if (!ok) {
            state.SkipWithError("load failed");
            break;
        }
        bytes += DataImage_Size();
        state.PauseTiming();
        ObjectLists_Free();
        Game_Unload();
        Path_FreeAll();
        Object_FreeAll();
        Room_Free();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)bytes);
    state.counters["MB"] = (double)bytes / state.iterations() / 1048576.0;
}
BENCHMARK(BM_LoadDataFile)->Arg(17)->Arg(14)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Cold-ish: the file's pages are dropped from the page cache before each load (only this file's,
// so other work on the machine is not disturbed), so the read goes to the disk or its cache.
void BM_LoadDataFileCold(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    if (!EnsureFile(17)) return state.SkipWithError("no data file");
    const std::string path = PathFor(17);
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd >= 0) {
            fdatasync(fd);
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
        state.ResumeTiming();
        if (!DataFile_ReadGameFile(path.c_str()) || !Code_Load(DataImage_Start(), DataImage_Size()) ||
            !LoadGameData() || !PrepareData())
            return state.SkipWithError("load failed");
        state.PauseTiming();
        ObjectLists_Free();
        Game_Unload();
        Path_FreeAll();
        Object_FreeAll();
        Room_Free();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDataFileCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// The parts: reading the file alone, and the two passes alone over an image already in memory.
void BM_ReadFileOnly(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    if (!EnsureFile(17)) return state.SkipWithError("no data file");
    for (auto _ : state) {
        if (!DataFile_ReadGameFile(PathFor(17).c_str())) return state.SkipWithError("read failed");
        state.PauseTiming();
        Game_Unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PassesOnly(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    const int version = (int)state.range(0);
    if (!EnsureFile(version)) return state.SkipWithError("no data file");
    for (auto _ : state) {
        state.PauseTiming();
        DataFile_ReadGameFile(PathFor(version).c_str());
        state.ResumeTiming();
        if (!Code_Load(DataImage_Start(), DataImage_Size()) || !LoadGameData() || !PrepareData())
            return state.SkipWithError("load failed");
        state.PauseTiming();
        ObjectLists_Free();
        Game_Unload();
        Path_FreeAll();
        Object_FreeAll();
        Room_Free();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PassesOnly)->Arg(17)->Arg(14)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
