/*
 * Captures audio from a host device on a background thread and offers it as 16-bit mono samples at
 * a fixed rate. The thread wakes about every 10 ms, reads float frames from the backend, converts
 * them in slices and writes them to a ring, from which the caller reads. The ring locks itself,
 * the capturing flag is atomic, and the wake state carries the stop request. A device is opened by
 * a name from the last list built, so CaptureDeviceList must run before OpenCaptureDeviceByName.
 */
#include "runner/kzal/openal/ALCcapture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "host/audio/AudioCapture.h"

namespace {

char g_list[kCaptureListBytes] = {};
std::vector<std::string> g_listNames;  // the names the last list holds, in its order

}  // namespace

// ---- Ring ----

CaptureRing::CaptureRing(uint64_t capacity) : m_capacity(capacity)
{
    // A zero capacity still gets one byte, while the methods treat the ring as holding nothing.
    m_data = static_cast<uint8_t*>(KZAL_Alloc(size_t(capacity ? capacity : 1)));
}

CaptureRing::~CaptureRing() { KZAL_Free(m_data); }

uint64_t CaptureRing::Readable()
{
    HostLock lock(m_mutex);
    // The capacity is added before subtracting because the values are unsigned: with capacity 10,
    // write 2 and read 7, this gives 5.
    return m_capacity ? (m_capacity + m_write - m_read) % m_capacity : 0;
}

uint64_t CaptureRing::Free()
{
    HostLock lock(m_mutex);
    // One byte stays unused, since equal positions mean empty; a full ring would otherwise look
    // the same.
    return m_capacity ? (m_capacity + m_read - m_write - 1) % m_capacity : 0;
}

uint64_t CaptureRing::Read(void* destination, uint64_t n)
{
    HostLock lock(m_mutex);
    if (!m_capacity) return 0;
    const uint64_t readable = (m_capacity + m_write - m_read) % m_capacity;
    const uint64_t k = std::min(readable, n);
    // The copy splits at the end of the storage: with capacity 10, read position 7 and 5 bytes to
    // take, 3 come from the end and 2 from the start.
    const uint64_t first = std::min(k, m_capacity - m_read);
    auto* d = static_cast<uint8_t*>(destination);
    memcpy(d, m_data + m_read, size_t(first));
    memcpy(d + first, m_data, size_t(k - first));
    m_read = (m_read + k) % m_capacity;
    return k;
}

uint64_t CaptureRing::Write(const void* source, uint64_t n) { return WriteWhole(source, n, 1); }

uint64_t CaptureRing::WriteWhole(const void* source, uint64_t n, uint64_t unit)
{
    HostLock lock(m_mutex);
    if (!m_capacity || unit == 0) return 0;
    const uint64_t free = (m_capacity + m_read - m_write - 1) % m_capacity;
    // Rounds down to whole units, so a nearly full ring never stores half a sample: 5 free bytes
    // with unit 2 take 4. What does not fit is left to the caller.
    const uint64_t k = std::min(free, n) / unit * unit;
    const uint64_t first = std::min(k, m_capacity - m_write);
    const auto* s = static_cast<const uint8_t*>(source);
    memcpy(m_data + m_write, s, size_t(first));
    memcpy(m_data, s + first, size_t(k - first));
    m_write = (m_write + k) % m_capacity;
    return k;
}

// ---- Converter ----

namespace {

int16_t ToSample(double v)
{
    // Full scale and beyond holds at the 16-bit limits instead of wrapping.
    if (!(v == v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return int16_t(int32_t(v));
}

// Input frames per output sample, in fixed point with 14 fraction bits. At a 16 kHz output, 48000
// Hz gives 49152, exactly 3 frames.
int32_t StepFor(int32_t rate) { return int32_t(double(rate) / double(kCaptureRate) * 16384.0); }

}  // namespace

// Resamples by picking the frame at the current position, without interpolation. `state` carries
// the fraction and any overshoot to the next call, so slices join without a jump. With a step of 3
// and 4 input frames, outputs come from frames 0 and 3, the position ends at 6, and 2 frames of
// the next slice are skipped.
int32_t Capture_Convert(const float* in, uint64_t frames, int32_t channels, int32_t rate, int16_t* out,
                        int32_t maxOut, CaptureConverter* state, uint64_t* consumed)
{
    *consumed = frames;
    const int32_t step = rate > 0 ? StepFor(rate) : 0;
    if ((channels != 1 && channels != 2) || step <= 0) {
        KZAL_Print(KZAL_LOG_ERROR, "Unhandled input format : %d channels, %d bits per sample\n", channels, 32);
        return 0;
    }
    uint64_t pos = state->skip;
    uint32_t fraction = state->fraction;
    int32_t n = 0;
    while (pos < frames && n < maxOut) {
        fraction += uint32_t(step);
        const float* f = in + pos * uint64_t(channels);
        // Stereo is mixed to mono as the average of both channels.
        const double v = channels == 1 ? double(f[0]) * 32767.0 : (double(f[1]) * 32767.0 + double(f[0]) * 32767.0) * 0.5;
        out[n++] = ToSample(v);
        // The whole frames move the position and the low 14 bits stay behind, so rates that are
        // not multiples of the output rate do not drift by the dropped remainder.
        pos += fraction >> 14;
        fraction &= 0x3FFF;
    }
    state->fraction = fraction;
    if (pos >= frames) {
        state->skip = pos - frames;
    } else {
        *consumed = pos;
        state->skip = 0;
    }
    return n;
}

// The largest input that roughly fills one output block: at a step of 3 frames, three times
// kCaptureSliceOutputs. It never returns 0, which would leave the scratch buffer empty.
uint64_t Capture_SliceFrames(int32_t rate)
{
    const int64_t step = rate > 0 ? StepFor(rate) : 16384;
    // kCaptureSliceOutputs outputs cover at most that many steps of input.
    const uint64_t frames = uint64_t(kCaptureSliceOutputs) * uint64_t(step > 0 ? step : 1) >> 14;
    return frames > 0 ? frames : 1;
}

// ---- Device ----

struct ALCdevice_capture_sdl::Wake {
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
};

ALCdevice_capture_sdl::ALCdevice_capture_sdl(std::string name)
    : m_name(std::move(name)), m_wake(std::make_shared<Wake>())
{
}

ALCdevice_capture_sdl::~ALCdevice_capture_sdl()
{
    // The thread uses both the backend and the ring, so it must end before either is released.
    StopThread();
    m_backend.reset();
    m_ring.reset();
}

void ALCdevice_capture_sdl::OpenCapture(uint32_t rate, int32_t bufferSamples)
{
    // The old thread and backend go first, so the members they share can be replaced and the
    // device is released before it is opened again.
    StopThread();
    m_backend.reset();
    std::string reason;
    std::unique_ptr<IAudioCaptureBackend> backend = AudioCapture_System().Open(m_name, &reason);
    if (!backend) {
        KZAL_Print(KZAL_LOG_ERROR, "Failed to open capture device %s: %s\n", m_name.c_str(), reason.c_str());
        return;
    }
    const AudioCaptureFormat& f = backend->Format();
    // Checked before the backend is stored, so DrainOnce can divide by the channel count.
    if (f.rate == 0 || (f.channels != 1 && f.channels != 2)) {
        KZAL_Print(KZAL_LOG_ERROR, "Unhandled input format : %d channels, %d bits per sample\n", f.channels, 32);
        return;
    }
    m_captureRate = int32_t(f.rate);
    m_captureChannels = f.channels;
    m_captureBits = 32;
    KZAL_Print(KZAL_LOG_HINT, "Using audio input with stream format: %d Hz - %d channel(s) - %d bits/sample\n",
               m_captureRate, m_captureChannels, m_captureBits);
    (void)rate;  // the device always delivers 16 kHz
    m_backend = std::move(backend);
    // A fresh state keeps the previous stream's fraction and skip out of the new one.
    m_converter = CaptureConverter();
    m_scratch.assign(size_t(Capture_SliceFrames(m_captureRate)) * size_t(m_captureChannels), 0.0f);
    // Two bytes per sample; the ring's unused byte means 32000 samples of space hold 31999 whole
    // ones.
    m_ring = std::make_unique<CaptureRing>(uint64_t(bufferSamples > 0 ? bufferSamples : 0) * 2);
    if (!m_threadless) {
        {
            std::lock_guard<std::mutex> g(m_wake->mutex);
            // StopThread above left this set; the new thread would otherwise quit after its first
            // pass.
            m_wake->stop = false;
        }
        m_thread.Start(&ALCdevice_capture_sdl::ThreadMain, this);
    }
}

void ALCdevice_capture_sdl::StopThread()
{
    {
        // Setting the flag under the mutex keeps the thread from missing the wake between testing
        // it and going to sleep.
        std::lock_guard<std::mutex> g(m_wake->mutex);
        m_wake->stop = true;
    }
    m_wake->cv.notify_all();
    m_thread.Release();
}

// The thread ends before the host device goes, so no read ever reaches a closed device.
void ALCdevice_capture_sdl::CloseCapture()
{
    StopThread();
    m_backend.reset();
}

void ALCdevice_capture_sdl::StartCapturing() { m_capturing.store(true); }
void ALCdevice_capture_sdl::StopCapturing() { m_capturing.store(false); }

// `count` is in samples but the result is in bytes: 100 samples available and asked for return
// 200.
int32_t ALCdevice_capture_sdl::ReadCaptureSamples(void* destination, int32_t count)
{
    if (!m_ring || !destination || count <= 0) return 0;
    return int32_t(m_ring->Read(destination, uint64_t(count) * 2));
}

int32_t ALCdevice_capture_sdl::AvailableCaptureSamples()
{
    if (!m_ring) return 0;
    return int32_t(std::min<uint64_t>(m_ring->Readable() / 2, INT32_MAX));
}

void ALCdevice_capture_sdl::DrainOnce()
{
    if (!m_backend || !m_ring) return;
    const uint64_t slice = m_scratch.size() / size_t(m_captureChannels);
    for (;;) {
        const uint32_t frames = m_backend->Read(m_scratch.data(), uint32_t(slice));
        if (frames == 0) return;
        // The device is still read while capturing is off, and its frames become silence, so old
        // sound does not pile up for the next start.
        if (!m_capturing.load())
            std::fill(m_scratch.begin(), m_scratch.begin() + std::ptrdiff_t(frames) * m_captureChannels, 0.0f);
        uint64_t done = 0;
        while (done < frames) {
            uint64_t used = 0;
            const int32_t n = Capture_Convert(m_scratch.data() + done * uint64_t(m_captureChannels), frames - done,
                                              m_captureChannels, m_captureRate, m_converted, kCaptureSliceOutputs,
                                              &m_converter, &used);
            // When the ring is full the newest samples are dropped, and the converter still moves
            // on.
            m_ring->WriteWhole(m_converted, uint64_t(n) * 2, 2);
            done += used;
            // Guards against looping forever on a pass that makes no progress.
            if (n == 0 && used == 0) break;
        }
        // A short read means the backend has nothing more for now.
        if (frames < slice) return;
    }
}

void ALCdevice_capture_sdl::ThreadMain(void* self)
{
    auto* d = static_cast<ALCdevice_capture_sdl*>(self);
    // The thread's own reference keeps the mutex and condition variable alive while it waits on
    // them.
    std::shared_ptr<Wake> wake = d->m_wake;
    while (!d->m_thread.ShouldStop()) {
        // Runs without the wake mutex, so a stop request is not held up by a device read.
        d->DrainOnce();
        std::unique_lock<std::mutex> g(wake->mutex);
        if (wake->cv.wait_for(g, std::chrono::milliseconds(10), [&] { return wake->stop; })) break;
    }
}

// ---- List and opening ----

const char* CaptureDeviceList()
{
    // Clearing everything first supplies the zero byte after each name and the empty name that
    // ends the list.
    memset(g_list, 0, sizeof g_list);
    g_listNames.clear();
    const std::vector<std::string> names = AudioCapture_System().DeviceNames();
    size_t length = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        // The name, its zero byte and the list's closing empty name must fit.
        if (length + n.size() + 2 > kCaptureListBytes) {
            KZAL_Print(KZAL_LOG_ERROR, "out of space for device string %d\n", int(i));
            break;
        }
        memcpy(g_list + length, n.data(), n.size());
        length += n.size() + 1;
        g_listNames.push_back(n);
    }
    Kzal_SetCaptureDeviceList(g_list);
    // The storage is shared: the next call overwrites the list behind this pointer.
    return g_list;
}

ALCdevice_capture_sdl* OpenCaptureDeviceByName(const char* name)
{
    const std::string wanted = name ? name : "";
    // Only names in the last list are accepted, so one left out for lack of space cannot be
    // opened.
    if (std::find(g_listNames.begin(), g_listNames.end(), wanted) == g_listNames.end()) {
        KZAL_Print(KZAL_LOG_ERROR, "could not find device %s\n", wanted.c_str());
        return nullptr;
    }
    auto* d = new ALCdevice_capture_sdl(wanted);
    // At 16 kHz, 32000 samples give about two seconds before new sound is dropped.
    d->OpenCapture(uint32_t(kCaptureRate), 32000);
    if (!d->IsOpen()) {
        delete d;
        return nullptr;
    }
    // The caller owns the device and must delete it.
    return d;
}
