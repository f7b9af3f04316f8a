// Fuzz target for WAV images: the input is handed to Wav_CreateBuffer (the loader of a data-file
// sound's RIFF WAVE image) with a current audio context; a buffer it makes is read back whole (as
// the mixer would) and deleted. The reader must never read past the input, and a refused image must
// leave no buffer behind.
//
// Seeds are built on start-up into an empty generated corpus folder (".../corpus/wav" among the
// arguments): WAV images from the data-file writer's tone maker and hand-made variants.
#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/KzalSources.h"
#include "tools/datawin/AudioEncode.h"

namespace fuzz_wav {

namespace {

AudioContext* s_context = nullptr;
volatile uint32_t s_sink;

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
    auto put = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(dir + "/seed_" + std::to_string(n++) + ".wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    kztools::STone t;
    t.seconds = 0.01;
    put(kztools::Tone_MakeWav(t));
    t.channels = 2;
    t.bits = 8;
    t.rate = 8000;
    put(kztools::Tone_MakeWav(t));
    std::vector<uint8_t> odd = kztools::Wav_Make(22050, 1, 16, std::vector<uint8_t>(33, 7));
    put(odd);
    // A LIST chunk before "fmt ".
    std::vector<uint8_t> list = kztools::Wav_Make(11025, 2, 16, std::vector<uint8_t>(64, 3));
    const uint8_t extra[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    list.insert(list.begin() + 12, extra, extra + sizeof extra);
    put(list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    s_context = AudioContext_Create(nullptr);
    AudioContext_SetCurrent(s_context);
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (EndsWith(arg, "/")) arg.pop_back();
        if (EndsWith(arg, "corpus/wav") && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so a read past the end is one the sanitizer sees.
    std::vector<uint8_t> copy(data, data + size);
    int32_t id = Wav_CreateBuffer(copy.data(), copy.size());
    uint32_t sink = 0;
    {
        HostLock lock(s_context->lock);
        if (id) {
            const ALBuffer* b = ALContext_FindBuffer(s_context, uint32_t(id));
            if (!b) abort();
            const auto* bytes = static_cast<const uint8_t*>(b->data);
            for (uint32_t i = 0; i < b->size; ++i) sink += bytes[i];
        } else if (s_context->bufferHead) {
            abort();  // a refused image left a buffer behind
        }
    }
    s_sink = sink;
    if (id) kzalDeleteBuffers(1, &id);
    return 0;
}

}  // namespace fuzz_wav
