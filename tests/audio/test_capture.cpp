// The capture device: the converter to 16 kHz mono, the ring, the device list and the device itself
// on a fake capture system that plays scripted packets, and once through SDL's disk driver reading a
// file of known samples (no microphone anywhere).
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "AudioTestUtil.h"
#include "host/audio/AudioCapture.h"
#include "runner/kzal/openal/ALCcapture.h"

namespace {

// The conversion written out independently: output i is the input frame the walk stands on.
std::vector<int16_t> Expected(const std::vector<float>& in, int channels, int rate)
{
    const int64_t step = int64_t(double(rate) / 16000.0 * 16384.0);
    std::vector<int16_t> out;
    int64_t pos = 0, frac = 0;
    const int64_t frames = int64_t(in.size()) / channels;
    while (pos < frames) {
        frac += step;
        double v = channels == 1 ? in[size_t(pos)] * 32767.0
                                 : (double(in[size_t(pos) * 2 + 1]) * 32767.0 + double(in[size_t(pos) * 2]) * 32767.0) * 0.5;
        v = std::fmax(-32768.0, std::fmin(32767.0, v));
        out.push_back(int16_t(std::trunc(v)));
        pos += frac >> 14;
        frac &= 0x3FFF;
    }
    return out;
}

std::vector<float> Wave(size_t frames, int channels, double hz, double rate)
{
    std::vector<float> v(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v[f * size_t(channels) + size_t(c)] = float(0.6 * std::sin(2 * M_PI * hz * (1 + c) * double(f) / rate) + 0.05 * c);
    return v;
}

// A capture system of scripted devices: every open device reads from one shared packet queue.
class FakeCapture final : public IAudioCaptureSystem {
public:
    std::vector<std::string> names{"Fake microphone", "Second"};
    AudioCaptureFormat format{16000, 1};
    std::mutex lock;
    std::deque<float> pending;  // interleaved samples not read yet

    void Push(const std::vector<float>& samples)
    {
        std::lock_guard<std::mutex> g(lock);
        pending.insert(pending.end(), samples.begin(), samples.end());
    }
    std::vector<std::string> DeviceNames() override { return names; }
    std::unique_ptr<IAudioCaptureBackend> Open(const std::string& name, std::string* reason) override
    {
        if (name == "Broken") {
            *reason = "the device is gone";
            return nullptr;
        }
        return std::make_unique<Backend>(this);
    }

private:
    struct Backend final : IAudioCaptureBackend {
        explicit Backend(FakeCapture* o) : owner(o) {}
        FakeCapture* owner;
        const AudioCaptureFormat& Format() const override { return owner->format; }
        uint32_t Read(float* out, uint32_t maxFrames) override
        {
            std::lock_guard<std::mutex> g(owner->lock);
            const size_t ch = size_t(owner->format.channels);
            const size_t frames = std::min<size_t>(maxFrames, owner->pending.size() / ch);
            std::copy(owner->pending.begin(), owner->pending.begin() + std::ptrdiff_t(frames * ch), out);
            owner->pending.erase(owner->pending.begin(), owner->pending.begin() + std::ptrdiff_t(frames * ch));
            return uint32_t(frames);
        }
    };
};

struct FakeScope {
    FakeCapture fake;
    FakeScope() { AudioCapture_SetSystem(&fake); }
    ~FakeScope() { AudioCapture_SetSystem(nullptr); }
};

std::vector<int16_t> ReadAll(ALCdevice_capture_sdl* d)
{
    std::vector<int16_t> out(size_t(d->AvailableCaptureSamples()));
    const int32_t bytes = d->ReadCaptureSamples(out.data(), int32_t(out.size()));
    EXPECT_EQ(bytes, int32_t(out.size() * 2));
    return out;
}

}  // namespace

// 160 frames at 16 kHz give 160 samples (x 32767, truncated); 480 frames of 48 kHz stereo give 160
// averages of every third frame; other rates walk in 14-bit steps; full scale and beyond holds at
// the 16-bit limits.
TEST(Capture, ConverterCases)
{
    struct Row {
        const char* what;
        std::vector<float> in;
        int channels, rate;
        size_t outputs;
    };
    std::vector<float> loud = {1.0f, 1.5f, -1.0f, -2.0f, 0.99999f, -0.5f};
    const Row rows[] = {
        {"16 kHz mono", Wave(160, 1, 440, 16000), 1, 16000, 160},
        {"48 kHz stereo", Wave(480, 2, 300, 48000), 2, 48000, 160},
        {"44.1 kHz mono", Wave(4410, 1, 500, 44100), 1, 44100, 1601},
        {"8 kHz stereo", Wave(80, 2, 100, 8000), 2, 8000, 160},
        {"beyond full scale", loud, 1, 16000, 6},
    };
    for (const Row& r : rows) {
        std::vector<int16_t> out(4096);
        CaptureConverter state;
        uint64_t used = 0;
        const int32_t n = Capture_Convert(r.in.data(), r.in.size() / size_t(r.channels), r.channels, r.rate, out.data(),
                                          2048, &state, &used);
        out.resize(size_t(n));
        EXPECT_EQ(size_t(n), r.outputs) << r.what;
        EXPECT_EQ(used, r.in.size() / size_t(r.channels)) << r.what;
        EXPECT_EQ(out, Expected(r.in, r.channels, r.rate)) << r.what;
    }
    std::vector<int16_t> out(8);
    CaptureConverter state;
    uint64_t used = 0;
    Capture_Convert(loud.data(), loud.size(), 1, 16000, out.data(), 8, &state, &used);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);   // 1.5 x 32767 wrapped to a negative value before
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 32766);   // truncated toward zero

    audiotest::LogCatcher log;
    std::vector<float> six(60, 0.5f);
    EXPECT_EQ(Capture_Convert(six.data(), 10, 6, 48000, out.data(), 8, &state, &used), 0);
    EXPECT_EQ(used, 10u);
    EXPECT_EQ(log.Get(), "Unhandled input format : 6 channels, 32 bits per sample\n");
}

// A packet needing more than 2048 outputs is delivered in slices, and the walk runs on across
// slices and packets: any cutting gives the samples of one pass over the whole input.
TEST(Capture, LongPacketsAreSlicedWithoutASeam)
{
    for (int rate : {16000, 44100, 48000, 11025}) {
        const std::vector<float> in = Wave(size_t(rate) / 2, 2, 250, rate);  // 0.5 s: 8000 outputs
        const std::vector<int16_t> want = Expected(in, 2, rate);
        std::vector<int16_t> got;
        CaptureConverter state;
        const size_t cuts[] = {1, 7, 333, 5000, 2, 10000};
        size_t at = 0, k = 0;
        const size_t frames = in.size() / 2;
        while (at < frames) {
            const size_t packet = std::min(cuts[k++ % std::size(cuts)], frames - at);
            size_t done = 0;
            while (done < packet) {
                int16_t out[kCaptureSliceOutputs];
                uint64_t used = 0;
                const int32_t n = Capture_Convert(in.data() + (at + done) * 2, packet - done, 2, rate, out,
                                                  kCaptureSliceOutputs, &state, &used);
                ASSERT_LE(n, kCaptureSliceOutputs);
                got.insert(got.end(), out, out + n);
                done += used;
            }
            at += packet;
        }
        EXPECT_EQ(got, want) << rate;
        EXPECT_NEAR(double(want.size()), 8000.0, 1.0) << rate;
        // The device's slice of input never needs more than 2048 outputs, whatever the carry.
        std::vector<int16_t> out(4096);
        CaptureConverter fresh;
        uint64_t used = 0;
        EXPECT_LE(Capture_Convert(in.data(), Capture_SliceFrames(rate), 2, rate, out.data(), 4096, &fresh, &used),
                  kCaptureSliceOutputs)
            << rate;
    }
}

// The ring keeps one byte free; reads and writes wrap; only whole samples go in.
TEST(Capture, RingBounds)
{
    CaptureRing ring(64000);
    std::vector<uint8_t> block(70000, 0xAB);
    EXPECT_EQ(ring.Write(block.data(), block.size()), 63999u);
    EXPECT_EQ(ring.Readable(), 63999u);
    EXPECT_EQ(ring.Free(), 0u);
    std::vector<uint8_t> out(70000);
    EXPECT_EQ(ring.Read(out.data(), 100), 100u);
    std::vector<uint8_t> seq(150);
    for (size_t i = 0; i < seq.size(); ++i) seq[i] = uint8_t(i);
    EXPECT_EQ(ring.WriteWhole(seq.data(), seq.size(), 2), 100u);  // 100 free bytes: 50 samples
    EXPECT_EQ(ring.Read(out.data(), 63899), 63899u);
    EXPECT_EQ(ring.Read(out.data(), 1000), 100u);  // across the wrap
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], uint8_t(i));
    EXPECT_EQ(ring.Readable(), 0u);
    EXPECT_EQ(ring.WriteWhole(seq.data(), 3, 2), 2u);
}

// The device on the fake system: the list, opening by name, silence while not capturing, the
// samples once capturing, and reading more samples than wait.
TEST(Capture, DeviceOnTheFakeSystem)
{
    FakeScope scope;
    audiotest::LogCatcher log;
    const char* list = kzalcGetString(nullptr, KZALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_TRUE(list != nullptr);
    EXPECT_EQ(std::string(list), "Fake microphone");
    EXPECT_EQ(std::string(list + 16), "Second");
    EXPECT_EQ(list[23], '\0');  // the empty name that ends the list

    EXPECT_EQ(OpenCaptureDeviceByName("Nobody"), nullptr);
    EXPECT_EQ(log.Get(), "could not find device Nobody\n");

    std::unique_ptr<ALCdevice_capture_sdl> d(new ALCdevice_capture_sdl("Fake microphone"));
    d->SetThreadless(true);
    d->OpenCapture(16000, 32000);
    ASSERT_TRUE(d->IsOpen());
    EXPECT_EQ(d->Ring()->Capacity(), 64000u);

    const std::vector<float> a = Wave(160, 1, 440, 16000);
    scope.fake.Push(a);
    d->DrainOnce();
    EXPECT_EQ(ReadAll(d.get()), std::vector<int16_t>(160, 0));  // not capturing: silence, at the packet rate

    d->StartCapturing();
    scope.fake.Push(a);
    d->DrainOnce();
    EXPECT_EQ(ReadAll(d.get()), Expected(a, 1, 16000));

    scope.fake.Push(std::vector<float>(a.begin(), a.begin() + 30));
    d->DrainOnce();
    EXPECT_EQ(d->AvailableCaptureSamples(), 30);
    std::vector<int16_t> buf(100, 7);
    EXPECT_EQ(d->ReadCaptureSamples(buf.data(), 100), 60);  // bytes
    EXPECT_EQ(buf[30], 7);
    int32_t waiting = -1;
    kzalcGetIntegerv(d.get(), KZALC_CAPTURE_SAMPLES, 1, &waiting);
    EXPECT_EQ(waiting, 0);

    // A full ring drops what does not fit (31999 samples fit in 64000 bytes).
    scope.fake.Push(std::vector<float>(40000, 0.25f));
    d->DrainOnce();
    EXPECT_EQ(d->AvailableCaptureSamples(), 31999);
    d->StopCapturing();
    d->CloseCapture();
    EXPECT_FALSE(d->IsOpen());
}

// The device's own thread drains every 10 ms; opening by name starts it.
TEST(Capture, TheCaptureThreadDrainsOnItsOwn)
{
    FakeScope scope;
    scope.fake.format = {48000, 2};
    CaptureDeviceList();
    std::unique_ptr<ALCdevice_capture_sdl> d(OpenCaptureDeviceByName("Second"));
    ASSERT_TRUE(d != nullptr);
    d->StartCapturing();
    const std::vector<float> in = Wave(4800, 2, 300, 48000);
    scope.fake.Push(in);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (d->AvailableCaptureSamples() < 1600 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ReadAll(d.get()), Expected(in, 2, 48000));
    CloseCaptureDevice(d.get());

    audiotest::LogCatcher log;
    scope.fake.names = {"Broken"};
    CaptureDeviceList();
    EXPECT_EQ(OpenCaptureDeviceByName("Broken"), nullptr);
    EXPECT_EQ(log.Get(), "Failed to open capture device Broken: the device is gone\n");
}

// A name that would not fit in what is left of the 1024-byte list ends the list there.
TEST(Capture, AnOverLongNameEndsTheList)
{
    FakeScope scope;
    scope.fake.names = {std::string(600, 'a'), std::string(500, 'b'), "c"};
    audiotest::LogCatcher log;
    const char* list = CaptureDeviceList();
    EXPECT_EQ(log.Get(), "out of space for device string 1\n");
    EXPECT_EQ(strlen(list), 600u);
    EXPECT_EQ(list[601], '\0');
    EXPECT_EQ(OpenCaptureDeviceByName("c"), nullptr);  // not in the list it ended
    scope.fake.names = {std::string(1022, 'x')};       // with its zero byte and the end, exactly 1024
    EXPECT_EQ(strlen(CaptureDeviceList()), 1022u);
    scope.fake.names = {std::string(1023, 'x')};
    EXPECT_EQ(strlen(CaptureDeviceList()), 0u);
}

// Once through SDL's disk driver: it reads a raw file of 48 kHz stereo floats as its microphone.
// Everything captured is the conversion of the file (zeros before capturing starts).
TEST(Capture, SdlDiskDriverReadsTheFile)
{
    const std::string path = audiotest::TempPath("capture_in.raw");
    const std::vector<float> in = Wave(48000, 2, 200, 48000);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != nullptr);
    fwrite(in.data(), sizeof(float), in.size(), f);
    fclose(f);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", audiotest::TempPath("capture_out.raw").c_str(), 1);
    const char* list = CaptureDeviceList();
    ASSERT_NE(list[0], '\0');
    std::unique_ptr<ALCdevice_capture_sdl> d(OpenCaptureDeviceByName(list));
    ASSERT_TRUE(d != nullptr);
    EXPECT_EQ(d->CaptureRate(), 48000);
    EXPECT_EQ(d->CaptureChannels(), 2);
    d->StartCapturing();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (d->AvailableCaptureSamples() < 3200 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<int16_t> got = ReadAll(d.get());
    CloseCaptureDevice(d.get());
    d.reset();
    unsetenv("SDL_AUDIODRIVER");
    const std::vector<int16_t> want = Expected(in, 2, 48000);
    ASSERT_GE(got.size(), 3200u);
    size_t first = 0;
    while (first < got.size() && got[first] == 0) ++first;
    ASSERT_LT(first, got.size());
    for (size_t i = first; i < got.size() && i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << i;
}
