// Fuzz target for the audio chunks of the data file: the input is a whole data file; its SOND,
// AGRP and AUDO chunks (found by a bounds-checked walk of the container) go to their loaders with
// the input as the data image, in that order, and every sound that got data is then prepared (its
// length prefix checked, its WAV image made into a buffer) as the layer's start does. The tables
// are emptied after each input.
//
// Seeds are built with the data-file writer: on start-up, an empty generated corpus folder
// (".../corpus/audio_chunks" among the arguments) is filled with writer-built files with sounds.
#include <dirent.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/Error.h"
#include "tools/datawin/AudioEncode.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_audio_chunks {

namespace {

DummyConsole s_quiet;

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
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    try {
        kztools::CGame g;
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        kztools::STone t;
        t.seconds = 0.01;
        kztools::SSound a;
        a.name = "snd_a";
        a.data = kztools::Tone_MakeWav(t);
        a.length = 0.01f;
        kztools::SSound empty;
        empty.absent = true;
        kztools::SSound b = a;
        b.name = "snd_b";
        b.group = 1;
        g.sounds = {a, empty, b, a};
        g.sounds[3].name = "snd_d";
        g.audioGroups = {"audiogroup_default", "music"};
        put(g);
        g.sounds = {a};
        g.audioGroups.clear();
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
        const uint32_t length = ReadLE32(data + pos + 4);
        if (pos + 8 + length > size) return false;
        if (memcmp(data + pos, tag, 4) == 0) {
            Chunk_SetTag(out, data + pos);
            out->data = const_cast<uint8_t*>(data) + pos + 8;
            out->size = length;
            out->fileOffset = uint32_t(pos + 8);
            return true;
        }
        pos += 8 + uint64_t(length);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    AudioContext_SetCurrent(AudioContext_Create(nullptr));
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (EndsWith(arg, "/")) arg.pop_back();
        if (EndsWith(arg, "corpus/audio_chunks") && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (16u << 20)) return 0;
    DataFile_SetImageCopy(data, uint32_t(size));
    CChunk chunk;
    bool ok = true;
    if (FindChunk(DataImage_Start(), DataImage_Size(), "SOND", &chunk)) ok = Sound_Load(chunk);
    if (ok && FindChunk(DataImage_Start(), DataImage_Size(), "AGRP", &chunk)) ok = AudioGroup_Load(chunk);
    if (ok && FindChunk(DataImage_Start(), DataImage_Size(), "AUDO", &chunk)) ok = Audio_LoadData(chunk);
    if (ok)
        for (AudioAsset* a : AudioAsset_DataTable())
            if (a) AudioAsset_Prepare(a);
    AudioGroup_Manager().Clear();
    AudioAsset_FreeAll();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_audio_chunks
