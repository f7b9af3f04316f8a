// Fuzz target for queued byte ranges (buffer sounds and what a play queue plays): the input's first
// bytes choose the sample format, layout, rate and up to four (offset, length) ranges, the rest is
// the bytes. Each range goes to KZAL_BufferSoundCreate as the runner's wrappers would pass it
// (unchecked here, so refusals are exercised too); the sounds that are made are queued on a
// streaming source and mixed to their end, as a play queue's voice is. A made buffer must lie
// within the input; a refused one must leave no record and no buffer.
//
// Seeds: a few hand-made inputs written into an empty generated corpus folder
// (".../corpus/audio_queue").
#include <cstdint>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/openal/KzalSources.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_audio_queue {

namespace {

AudioContext* s_context = nullptr;
ALCdevice_null* s_device = nullptr;

void Quiet(int, const char*, ...) {}

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

constexpr size_t kHeader = 4 + 4 * 4;

void MakeSeeds(const std::string& dir)
{
    auto seed = [&](int n, uint8_t format, uint8_t layout, uint16_t rateK, std::vector<uint16_t> ranges, size_t bytes) {
        std::vector<uint8_t> v = {format, layout, uint8_t(rateK), uint8_t(rateK >> 8)};
        ranges.resize(8, 0);
        for (uint16_t r : ranges) {
            v.push_back(uint8_t(r));
            v.push_back(uint8_t(r >> 8));
        }
        for (size_t i = 0; i < bytes; ++i) v.push_back(uint8_t(i * 37));
        fuzzseeds::Write(dir + "/seed_" + std::to_string(n), v);
    };
    seed(0, 2, 0, 48000, {0, 960, 960, 960}, 1920);
    seed(1, 1, 1, 22050, {0, 100, 100, 101, 300, 400}, 700);
    seed(2, 2, 1, 44100, {0, 1000, 4, 1001}, 1100);
    seed(3, 1, 2, 8000, {10, 5000}, 64);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const KZAL_LoggingFunctions quiet = {Quiet};
    KZAL_SetLoggingFunctions(&quiet);
    s_context = AudioContext_Create(nullptr);
    AudioContext_SetCurrent(s_context);
    Audio_SetMainMixBus(new AudioBusManager());
    s_device = new ALCdevice_null();
    InitPanning(s_device);
    s_context->device = s_device;
    fuzzseeds::FromArguments(*argc, *argv, "audio_queue", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader) return 0;
    const int32_t format = data[0] == 1 ? 1 : 2;
    const int32_t layout = data[1] % 3;
    const int32_t rate = int32_t(U16(data + 2)) + 1;
    // The bytes the ranges point into: exactly what follows the header.
    std::vector<uint8_t> bytes(data + kHeader, data + size);
    std::vector<int32_t> sounds, buffers;
    for (int r = 0; r < 4; ++r) {
        const int32_t offset = int32_t(U16(data + 4 + 4 * r));
        const int32_t length = int32_t(U16(data + 6 + 4 * r));
        // The runner refuses a range outside the buffer before calling; that rule is kept here.
        if (size_t(offset) + size_t(length) > bytes.size()) continue;
        int32_t id = -1;
        if (KZAL_BufferSoundCreate(bytes.data(), r, format, rate, offset, length, layout, &id) != KZAL_OK) {
            size_t records = 0;
            for (const AudioAsset* a : AudioAsset_BufferTable()) records += a ? 1 : 0;
            if (records != sounds.size()) abort();  // a refused sound leaves nothing behind
            continue;
        }
        const AudioAsset* a = Audio_FindAsset(id);
        HostLock lock(s_context->lock);
        const ALBuffer* b = ALContext_FindBuffer(s_context, uint32_t(a->alBuffer));
        if (!b) abort();
        // The bytes themselves, or (16-bit samples at an odd address) a copy the buffer owns.
        const auto* p = static_cast<const uint8_t*>(b->data);
        if (!b->ownsData && (p < bytes.data() || p + b->size > bytes.data() + bytes.size())) abort();
        if (b->ownsData && (format == 1 || (reinterpret_cast<uintptr_t>(p) & 1) || b->size != uint32_t(length))) abort();
        sounds.push_back(id);
        buffers.push_back(a->alBuffer);
    }
    if (!buffers.empty()) {
        int32_t src = 0;
        kzalGenSources(1, &src);
        kzalSourcei(src, KZAL_SOURCE_TYPE, KZAL_STREAMING);
        kzalSourceQueueBuffers(src, int32_t(buffers.size()), buffers.data());
        kzalSourcePlay(src);
        std::vector<float> out(512 * 2);
        int32_t state = KZAL_PLAYING;
        for (int i = 0; i < 400 && state != KZAL_STOPPED; ++i) {
            Device_Render(s_device, out.data(), 512);
            kzalGetSourcei(src, KZAL_SOURCE_STATE, &state);
        }
        kzalSourceStop(src);
        kzalDeleteSources(1, &src);
    }
    for (int32_t id : sounds) {
        int32_t back = -1;
        if (KZAL_BufferSoundFree(id, &back) != KZAL_OK) abort();
    }
    if (s_context->bufferHead) abort();  // every buffer went with its sound
    AudioAsset_BufferTable().clear();
    return 0;
}

}  // namespace fuzz_audio_queue
