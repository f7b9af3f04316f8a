// Load time of a data file of about 40 MB, from disk to the end of both passes (then unloaded).
//
// The file is built once with the data-file writer into the working folder: 24 MB of embedded
// texture data, 12 MB of byte code in 6,000 code entries of the older format (so the second pass
// renumbers every instruction), 60,000 strings, 2,000 paths of 64 points, texture pages, objects and
// rooms. The first read brings it into the page cache, so the figures are warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runner/code/Error.h"
#include "runner/path/Path.h"
#include "runner/run/Console.h"
#include "runner/run/DataFile.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

const char* kPath = "bench_load_40mb.win";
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
        c.name = "gml_Script_code_" + std::to_string(i);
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
        g.objects.push_back(o);
    }
    for (int i = 0; i < 50; ++i) {
        kztools::SRoom r;
        r.name = "rm_" + std::to_string(i);
        g.rooms.push_back(r);
    }
    return g;
}

bool EnsureFile() {
    static bool made = false;
    if (made) return true;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::DataWin_Build(BigGame(14), {}, bytes, error)) {
        fprintf(stderr, "bench_load: cannot build the data file: %s\n", error.c_str());
        return false;
    }
    std::ofstream(kPath, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    made = true;
    return true;
}

void BM_LoadDataFile(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    if (!EnsureFile()) {
        state.SkipWithError("no data file");
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state) {
        bool ok = DataFile_ReadGameFile(kPath) && Code_Load(DataImage_Start(), DataImage_Size()) && LoadGameData();
        if (!ok) {
            state.SkipWithError("load failed");
            break;
        }
        bytes += DataImage_Size();
        state.PauseTiming();
        Game_Unload();
        Path_FreeAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)bytes);
    state.counters["MB"] = (double)bytes / state.iterations() / 1048576.0;
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parts: reading the file alone, and the two passes alone over an image already in memory.
void BM_ReadFileOnly(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    if (!EnsureFile()) return state.SkipWithError("no data file");
    for (auto _ : state) {
        if (!DataFile_ReadGameFile(kPath)) return state.SkipWithError("read failed");
        state.PauseTiming();
        Game_Unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PassesOnly(benchmark::State& state) {
    g_pErrorConsole = g_pInfoConsole = g_pDebugConsole = &s_quiet;
    if (!EnsureFile()) return state.SkipWithError("no data file");
    for (auto _ : state) {
        state.PauseTiming();
        DataFile_ReadGameFile(kPath);
        state.ResumeTiming();
        if (!Code_Load(DataImage_Start(), DataImage_Size()) || !LoadGameData())
            return state.SkipWithError("load failed");
        state.PauseTiming();
        Game_Unload();
        Path_FreeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PassesOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
