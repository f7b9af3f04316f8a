// Fuzz target for the ACRV chunk reader: the input is a whole data file; its ACRV chunk (found by a
// bounds-checked walk of the container) is handed to ACRV_Load with the input as the data image,
// then every channel of every curve is baked and evaluated, and the curves are collected again.
//
// Seeds are built with the data-file writer: on start-up, an empty generated corpus folder
// (".../corpus/acrv" among the arguments) is filled with writer-built files holding curves.
#include <dirent.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceModule.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_acrv {

namespace {

DummyConsole s_quiet;
volatile float s_sink;

bool IsEmptyDir(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) empty = false;
    closedir(d);
    return empty;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void MakeSeeds(const std::string& dir) {
    int n = 0;
    auto put = [&](const kztools::CGame& g) {
        std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(g);
        std::ofstream(dir + "/seed_" + std::to_string(n++) + ".win", std::ios::binary)
            .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    };
    try {
        kztools::CGame g;
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        kztools::SAnimCurve move;
        move.name = "ac_move";
        move.channels.push_back({"x", 0, 16, {{0, 0}, {0.5f, 3}, {1, 1}}});
        move.channels.push_back({"y", 1, 8, {{0, -5}, {0.4f, -3}, {1, -4}}});
        move.channels.push_back({"", 2, 4, {{0, 0, 0, 0, 0.2f, 1}, {1, 1, -0.2f, -1, 0, 0}}});
        kztools::SAnimCurve absent;
        absent.absent = true;
        g.animCurves = {move, absent, kztools::SAnimCurve()};
        put(g);
        kztools::SAnimCurve one;
        one.channels.push_back({"only", 1, 2, {{0.5f, 1}}});
        g.animCurves = {one};
        put(g);
    } catch (const std::exception&) {
        // Seeds are a help, not a need.
    }
}

// The ACRV chunk of a FORM container, or false.
bool FindAcrv(const uint8_t* data, size_t size, CChunk* out) {
    if (size < 8 || memcmp(data, "FORM", 4) != 0) return false;
    uint64_t pos = 8;
    while (pos + 8 <= size) {
        uint32_t length = ReadLE32(data + pos + 4);
        if (pos + 8 + length > size) return false;
        if (memcmp(data + pos, "ACRV", 4) == 0) {
            Chunk_SetTag(out, data + pos);
            out->data = const_cast<uint8_t*>(data) + pos + 8;
            out->size = length;
            out->fileOffset = (uint32_t)(pos + 8);
            return true;
        }
        pos += 8 + uint64_t(length);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    Sequence_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (EndsWith(arg, "/")) arg.pop_back();
        if (EndsWith(arg, "corpus/acrv") && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (16u << 20)) return 0;
    DataFile_SetImageCopy(data, (uint32_t)size);
    CChunk chunk;
    if (FindAcrv(DataImage_Start(), DataImage_Size(), &chunk) && ACRV_Load(chunk)) {
        float sink = 0;
        for (int32_t i = 0; i < AnimCurveManager::Capacity(); ++i) {
            CAnimCurve* c = AnimCurveManager::GetCurveFromID(i);
            if (!c) continue;
            sink += c->name ? (float)strlen(c->name) : 0.0f;
            for (int32_t k = 0; k < c->channelCount; ++k)
                for (float x : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) sink += c->channels[k]->Evaluate(x);
        }
        s_sink = sink;
    }
    AnimCurveManager::FreeAll();
    GC_Collect(4);
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_acrv
