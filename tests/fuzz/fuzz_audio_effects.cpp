// Fuzz target for the engine effects as the render thread meets them: the input is a little program
// that makes effects of any type with any parameter values (NaN, infinities and huge values
// included), changes parameters, tells them about new devices (rates and channel counts from 1 to
// 8) and runs blocks of any channel count (1 to 12) and length through them, also chained in an EQ.
// Whatever the values, no effect may read or write outside the block or its own state, and the
// factory must refuse unknown types.
//
// Input, byte by byte (missing bytes read as 0): per step an operation byte, then its operands:
//   0 make: type, 8 parameter doubles, rate choice, channel choice
//   1 set: effect, index, double
//   2 device change: rate choice, channel choice (every effect)
//   3 block: channel count, frame count (2 bytes), effect mask (which effects run, in order)
//   4 EQ link: slot, effect (into the first EQ made, when there is one)
// Seeds are made on start-up into an empty generated corpus folder (".../corpus/audio_effects").
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "runner/kzal/bus/AudioEffects.h"

namespace fuzz_audio_effects {

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte()
    {
        if (!n) return 0;
        --n;
        return *p++;
    }
    double Double()
    {
        uint8_t b[8];
        for (uint8_t& x : b) x = Byte();
        double d;
        memcpy(&d, b, 8);
        return d;
    }
};

const int32_t kRates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000, 1};

void MakeSeeds(const std::string& dir)
{
    int k = 0;
    auto put = [&](const std::vector<uint8_t>& bytes) { fuzzseeds::Write(dir + "/seed_" + std::to_string(k++), bytes); };
    auto dbl = [](std::vector<uint8_t>& out, double d) {
        uint8_t b[8];
        memcpy(b, &d, 8);
        out.insert(out.end(), b, b + 8);
    };
    for (uint8_t type = 0; type < 12; ++type) {
        std::vector<uint8_t> s = {0, type};
        for (int i = 0; i < 8; ++i) dbl(s, i == 0 ? 0.0 : 0.5 * i);
        s.push_back(4);                       // 48000
        s.push_back(1);                       // stereo
        s.insert(s.end(), {3, 2, 0, 4, 1});   // a stereo block of 1024 frames
        s.insert(s.end(), {2, 3, 5});         // to 44100, six channels
        s.insert(s.end(), {3, 6, 200, 0, 1}); // a six-channel block
        s.insert(s.end(), {3, 9, 50, 0, 1});  // more channels than any device
        put(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "audio_effects", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    std::vector<std::shared_ptr<AudioEffect>> effects;
    std::vector<float> block;
    for (int step = 0; step < 64 && in.n; ++step) {
        switch (in.Byte() % 5) {
            case 0: {
                const int32_t type = int32_t(int8_t(in.Byte()));
                double params[8];
                for (double& p : params) p = in.Double();
                const int32_t rate = kRates[in.Byte() % 8];
                const int32_t channels = 1 + in.Byte() % 8;
                std::shared_ptr<AudioEffect> e = AudioEffect_Create(type, params, 8, rate, channels);
                if ((type < 0 || type > 11) != !e) __builtin_trap();
                if (e && effects.size() < 8) effects.push_back(e);
                break;
            }
            case 1: {
                const uint8_t which = in.Byte();
                const int32_t index = int32_t(int8_t(in.Byte()));
                const double v = in.Double();
                if (!effects.empty()) effects[which % effects.size()]->SetParam(index, v);
                break;
            }
            case 2: {
                const int32_t rate = kRates[in.Byte() % 8];
                const int32_t channels = 1 + in.Byte() % 8;
                for (auto& e : effects) e->OnDeviceChanged(rate, channels);
                break;
            }
            case 3: {
                const int32_t channels = 1 + in.Byte() % 12;
                const int32_t frames = int32_t(in.Byte() | (in.Byte() << 8)) % 4097;
                const uint8_t mask = in.Byte();
                block.assign(size_t(channels) * size_t(frames), 0.0f);
                for (size_t i = 0; i < block.size(); ++i) block[i] = float(std::sin(double(i) * 0.01)) * 0.9f;
                for (size_t k = 0; k < effects.size(); ++k)
                    if (mask & (1u << k)) effects[k]->Process(block.data(), channels, frames);
                break;
            }
            case 4: {
                const int32_t slot = int32_t(int8_t(in.Byte()));
                const uint8_t which = in.Byte();
                EQEffect* eq = nullptr;
                for (auto& e : effects)
                    if ((eq = dynamic_cast<EQEffect*>(e.get()))) break;
                if (eq && effects[which % effects.size()].get() != eq)
                    eq->SetSlot(slot, effects[which % effects.size()]);
                break;
            }
        }
    }
    return 0;
}

}  // namespace fuzz_audio_effects
