// Fuzz target for the PSEM and PSYS readers: the input is a whole data file; its PSEM and PSYS
// chunks (found by a bounds-checked walk of the container) are handed to PSEM_Load and PSYS_Load
// with the input as the data image. When both load, every asset's name and templates are read, and
// each asset whose emission and spawn numbers are modest is made into a system, burst into another
// and stepped a few times (a file may ask for any number of particles; that is not a reader fault).
//
// Seeds are built with the data-file writer: on start-up, an empty generated corpus folder
// (".../corpus/particle_chunks" among the arguments) is filled with writer-built files.
#include <dirent.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_particle_chunks {

namespace {

DummyConsole s_quiet;
volatile size_t s_sink;

bool IsEmptyDir(const std::string& path)
{
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) empty = false;
    closedir(d);
    return empty;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void MakeSeeds(const std::string& dir)
{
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
        kztools::SParticleEmitter stream;
        stream.name = "pe_stream";
        stream.number = 3;
        stream.intervalMin = stream.intervalMax = 2;
        stream.regionWidth = stream.regionHeight = 20;
        stream.regionShape = 1;
        stream.distribution = 2;
        stream.deathType = 1;
        stream.deathNumber = 2;
        stream.lifeMin = stream.lifeMax = 2;
        kztools::SParticleEmitter burst;
        burst.name = "pe_burst";
        burst.mode = 1;
        burst.number = -4;
        burst.delayMin = 1, burst.delayMax = 3;
        kztools::SParticleEmitter absent;
        absent.absent = true;
        g.particleEmitters = {stream, burst, absent};
        kztools::SParticleSystem both;
        both.name = "ps_both";
        both.emitters = {0, 1, 2, 7, -1};
        both.drawOrder = 1;
        kztools::SParticleSystem gap;
        gap.absent = true;
        g.particleSystems = {both, gap, kztools::SParticleSystem()};
        put(g);
        g.particleSystems.clear();
        put(g);
    } catch (const std::exception&) {
        // Seeds are a help, not a need.
    }
}

bool FindChunk(const uint8_t* data, size_t size, const char* tag, CChunk* out)
{
    if (size < 8 || memcmp(data, "FORM", 4) != 0) return false;
    uint64_t pos = 8;
    while (pos + 8 <= size) {
        uint32_t length = ReadLE32(data + pos + 4);
        if (pos + 8 + length > size) return false;
        if (memcmp(data + pos, tag, 4) == 0) {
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

// Whether making and stepping assets stays small: few types with spawn numbers of at most one
// (death and step spawning in a pass follow chains as long as the type table, and spawned
// particles spawn again in later steps), few emitters, modest emission numbers.
bool TypesModest()
{
    if (ParticleType_Count() > 4) return false;
    for (int32_t t = 0; t < ParticleType_Count(); ++t) {
        const CParticleType* type = ParticleType_Get(t);
        if (type && (std::abs(int64_t(type->deathNumber)) > 1 || std::abs(int64_t(type->stepNumber)) > 1)) return false;
    }
    return true;
}

bool Modest(const CParticleSystemAsset* a)
{
    if (a->emitters.size() > 16) return false;
    for (int32_t index : a->emitters) {
        const CParticleEmitter* t = ParticleTemplate_Get(index);
        if (t && (!(std::fabs(t->number) <= 16) || t->relative)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (EndsWith(arg, "/")) arg.pop_back();
        if (EndsWith(arg, "corpus/particle_chunks") && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (16u << 20)) return 0;
    DataFile_SetImageCopy(data, (uint32_t)size);
    CChunk psem, psys;
    const bool haveEmitters = FindChunk(DataImage_Start(), DataImage_Size(), "PSEM", &psem);
    const bool haveSystems = FindChunk(DataImage_Start(), DataImage_Size(), "PSYS", &psys);
    if (haveEmitters && haveSystems && PSEM_Load(psem) && PSYS_Load(psys)) {
        size_t sink = 0;
        for (int32_t i = 0; i < ParticleTemplate_Count(); ++i)
            if (const CParticleEmitter* t = ParticleTemplate_Get(i)) sink += t->name ? strlen(t->name) : 0;
        for (int32_t i = 0; i < ParticleAsset_Count(); ++i)
            if (const CParticleSystemAsset* a = ParticleAsset_Get(i)) sink += a->name ? strlen(a->name) : 0;
        const bool types = TypesModest();
        const int32_t target = ParticleSystem_Create(-1, false);
        for (int32_t i = 0; i < ParticleAsset_Count(); ++i) {
            if (i >= 8) break;
            const CParticleSystemAsset* a = ParticleAsset_Get(i);
            if (!a) continue;
            if (!types || !Modest(a)) continue;
            const int32_t ps = ParticleSystem_InstantiateAsset(i, -1, false, -1, nullptr);
            ParticleSystem_BurstAsset(target, 5, 5, i);
            for (int step = 0; step < 4; ++step) ParticleSystem_Update(ps);
            sink += size_t(ParticleSystem_ParticleCount(ps));
        }
        ParticleSystem_Update(target);
        s_sink = sink;
    }
    Particle_FreeAll();
    ParticleAsset_FreeAll();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_particle_chunks
