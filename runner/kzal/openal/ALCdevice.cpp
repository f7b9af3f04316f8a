/*
 * Builds, opens and tears down the audio layer's output device and passes capture calls and device
 * queries on. Opening takes the stored request, constructs a device and runs it through one fixed
 * sequence, whose first layer error can send it to the silent fallback. Once started, the host
 * backend calls back through RenderInto, so Device_Render mixes in the device's own format; a
 * device with its mix log on also gets each step's listener and sources reported back. The output
 * request and the capture-name list are process-wide and are read and written here without a lock.
 */
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/ALCcapture.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/openal/SourceGains.h"

namespace {

KzalOutputRequest g_request;
// Starts as two zero bytes, so a query before the first rebuild reads a valid empty list.
std::string g_captureList(2, '\0');  // NUL-separated names, ended by an empty name

void ThreadCreate(void** slot, void (*fn)(void*), void* arg) { KZAL_ThreadCreate(slot, fn, arg); }

void RenderInto(void* user, void* out, uint32_t frames)
{
    Device_Render(static_cast<ALCdevice_struct*>(user), out, frames);
}

// Any format that is not two bytes per sample is announced as F32. The values are copied, so a
// later change of the device's fields does not reach a backend already created from them.
AudioOutputSpec SpecOf(const ALCdevice_struct* d)
{
    AudioOutputSpec spec;
    spec.rate = d->frequency;
    spec.channels = d->outputChannels;
    spec.format = Format_BytesPerSample(d->format) == 2 ? EAudioSampleFormat::S16 : EAudioSampleFormat::F32;
    spec.framesPerStep = d->updateSize;
    return spec;
}

bool LayerError() { return kzalGetError() != KZAL_NO_ERROR; }

// The order matters: the WAV device creates its output in OpenPlayback and StartPlayback does
// nothing without one. With check off, all four steps run whatever the error state, and failed
// stays false.
void RunOpenSequence(ALCdevice_struct* d, bool check, bool* failed)
{
    *failed = false;
    d->OpenPlayback("null");
    if (check && LayerError()) return void(*failed = true);
    InitPanning(d);
    if (check && LayerError()) return void(*failed = true);
    d->ResetPlayback();
    if (check && LayerError()) return void(*failed = true);
    d->StartPlayback();
    if (check && LayerError()) return void(*failed = true);
}

}  // namespace

AudioOutputServices Kzal_OutputServices()
{
    AudioOutputServices s;
    s.nowNs = KZAL_ClockNow;
    s.sleepMs = KZAL_Sleep;
    s.threadCreate = ThreadCreate;
    s.threadStop = KZAL_ThreadStop;
    s.threadShouldStop = KZAL_ThreadStopRequested;
    return s;
}

// ---- Base ----

ALCdevice_struct::ALCdevice_struct() { catchUpPending = !IsFirstDevice(); }
ALCdevice_struct::~ALCdevice_struct() = default;
void ALCdevice_struct::SetOutputChannelOrder() { ::SetOutputChannelOrder(this); }
void ALCdevice_struct::OpenPlayback(const char*) {}

// ---- Silent device ----

ALCdevice_null::~ALCdevice_null() { StopPlayback(); }

// A running thread is replaced: the old one is stopped first, so two threads never mix at once.
void ALCdevice_null::StartPlayback()
{
    StopPlayback();
    m_output = AudioOutput_CreateSilent(SpecOf(this), RenderInto, this, Kzal_OutputServices());
    m_output->Start();
}

void ALCdevice_null::StopPlayback()
{
    // The stopped output object is kept; it goes when the next start replaces it or the device is
    // destroyed.
    if (m_output) m_output->Stop();
}

// ---- WAV device ----

ALCdevice_wav::ALCdevice_wav(const KzalWavConfig& config) : m_config(config)
{
    // The enum's numeric value serves as the bytes per sample. A layout without a format gives 0
    // here, which is reported only in OpenPlayback.
    const int bytes = int(config.sampleFormat);
    format = Format_ForDevice(config.channels, bytes);
    outputChannels = config.channels;
    frequency = config.rate;
    updateSize = config.updateSize;
    if (!m_config.logPath.empty()) EnableLog(true);
}

// Runs again after CloseOutputDevice has done the same two calls. It also covers a device deleted
// straight after a failed opening, where an installed clock would otherwise keep pointing at freed
// memory.
ALCdevice_wav::~ALCdevice_wav()
{
    StopPlayback();
    ClosePlayback();
}

void ALCdevice_wav::OpenPlayback(const char*)
{
    std::string reason;
    AudioOutputSpec spec = SpecOf(this);
    if (format == 0) {
        reason = "unsupported WAV layout";
    } else {
        m_output = AudioOutput_CreateWav(m_config.path.c_str(), m_config.logPath.c_str(), spec, m_config.mode,
                                         RenderInto, this, Kzal_OutputServices(), &reason);
    }
    // The layer error is how the failure gets out, since the method returns nothing:
    // RunOpenSequence reads it right after this step.
    if (!m_output) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: WAV audio output: %s\n", reason.c_str());
        ALContext_SetError(AudioContext_GetCurrent(), KZAL_INVALID_VALUE);
    }
}

// Time in nanoseconds, derived from the frames rendered so far. Whole seconds and the remainder
// are scaled apart, because frames x 1000000000 would overflow 64 bits in a long run. At 48000 Hz,
// 72000 frames give 1 x 1000000000 plus 24000 x 1000000000 / 48000, which is 1500000000.
int64_t ALCdevice_wav::FrameClock(void* self)
{
    auto* d = static_cast<ALCdevice_wav*>(self);
    const uint64_t frames = d->m_output ? d->m_output->FramesRendered() : 0;
    return int64_t(frames / d->frequency) * 1000000000 + int64_t(frames % d->frequency) * 1000000000 / d->frequency;
}

void ALCdevice_wav::StartPlayback()
{
    if (!m_output) return;
    // The clock is swapped once only. A second start would otherwise save FrameClock itself as the
    // previous clock, and closing would put back a clock that points at this device.
    if (m_config.mode == EAudioWavMode::FrameLocked && !m_clockInstalled) {
        KZAL_ClockFn fn;
        KZAL_GetClockFunction(&fn, &m_savedClockUser);
        m_savedClockFn = reinterpret_cast<void*>(fn);
        KZAL_SetClockFunction(&ALCdevice_wav::FrameClock, this);
        m_clockInstalled = true;
    }
    m_output->Start();
}

void ALCdevice_wav::StopPlayback()
{
    if (m_output) m_output->Stop();
}

void ALCdevice_wav::ClosePlayback()
{
    // The saved clock returns before the file is finished. StopPlayback leaves the frame clock in
    // place, so a stop and restart keeps the same time base.
    if (m_clockInstalled) {
        KZAL_SetClockFunction(reinterpret_cast<KZAL_ClockFn>(m_savedClockFn), m_savedClockUser);
        m_clockInstalled = false;
    }
    if (m_output) m_output->Finish();
}

bool ALCdevice_wav::Step(uint32_t frames) { return m_output && m_output->Step(frames); }
uint64_t ALCdevice_wav::FramesWritten() const { return m_output ? m_output->FramesRendered() : 0; }

// The conversion has to happen inside the class, because IKzalMixLog is a private base. Turning
// the log off keeps the entries already gathered.
void ALCdevice_wav::EnableLog(bool on) { mixLog = on ? static_cast<IKzalMixLog*>(this) : nullptr; }

void ALCdevice_wav::OnMixBegin(const AudioContext& c, uint32_t)
{
    // Counted up before use, so the first step is 1; sources reported until the next begin carry
    // the same number.
    ++m_step;
    KzalListenerLogEntry e;
    e.step = m_step;
    for (int i = 0; i < 3; ++i) {
        e.position[i] = c.listenerPosition[i];
        e.velocity[i] = c.listenerVelocity[i];
        e.at[i] = c.listenerAt[i];
        e.up[i] = c.listenerUp[i];
    }
    e.gain = c.listenerGain;
    m_listenerLog.push_back(e);
    if (m_output && !m_config.logPath.empty()) {
        char line[256];
        snprintf(line, sizeof line, "step %" PRIu64 " listener pos %g %g %g vel %g %g %g at %g %g %g up %g %g %g gain %g",
                 e.step, e.position[0], e.position[1], e.position[2], e.velocity[0], e.velocity[1], e.velocity[2],
                 e.at[0], e.at[1], e.at[2], e.up[0], e.up[1], e.up[2], e.gain);
        m_output->LogLine(line);
    }
}

void ALCdevice_wav::OnSourceMixed(const ALSource& s, const float* gains, int32_t busId)
{
    KzalSourceLogEntry e;
    e.step = m_step;
    e.sourceId = s.id;
    // All nine gains are kept in memory, while the text line below shows only the first
    // outputChannels of them, two for stereo.
    for (int i = 0; i < 9; ++i) e.gains[i] = gains[i];
    e.pitchFactor = gains[9];
    for (int i = 0; i < 3; ++i) e.position[i] = s.position[i];
    e.busId = busId;
    m_sourceLog.push_back(e);
    if (m_output && !m_config.logPath.empty()) {
        char line[384];
        int n = snprintf(line, sizeof line, "step %" PRIu64 " source %d bus %d pos %g %g %g pitch %g gains", e.step,
                         e.sourceId, e.busId, e.position[0], e.position[1], e.position[2], e.pitchFactor);
        // snprintf answers the length it wanted, not what it wrote, so n can pass the buffer's
        // end. Testing n first keeps the size left from wrapping round: at n = 380 a 9-character
        // gain is cut and n becomes 389, which ends the loop with the text still zero-terminated.
        for (int i = 0; i < outputChannels && i < 9 && n > 0 && n < int(sizeof line); ++i)
            n += snprintf(line + n, sizeof line - size_t(n), " %g", e.gains[i]);
        m_output->LogLine(line);
    }
}

// ---- Choosing and opening ----

void KZAL_SetOutputRequest(const KzalOutputRequest& r) { g_request = r; }
const KzalOutputRequest& KZAL_GetOutputRequest() { return g_request; }

ALCdevice_struct* OpenOutputDevice()
{
    EAudioBackend order[3];
    AudioOutput_BackendOrder(g_request.kind == EKzalOutputKind::Wav, g_request.kind == EKzalOutputKind::System,
                             order);
    ALCdevice_struct* device = nullptr;
    if (order[0] == EAudioBackend::Wav) device = new ALCdevice_wav(g_request.wav);
    // (The system device joins here with the SDL2 layer.)

    if (!device && g_request.kind == EKzalOutputKind::Silent) {
        device = new ALCdevice_null();
        bool failed;
        RunOpenSequence(device, false, &failed);
        return device;
    }
    if (device) {
        // An older error would make the first check reject a device that opened properly.
        kzalGetError();  // start from a clean error state
        bool failed;
        RunOpenSequence(device, true, &failed);
        if (!failed) return device;
        delete device;
    }
    KZAL_Print(KZAL_LOG_WARNING, "Warning: Could not initialize audio output device. Falling back to dummy device.\n");
    KZAL_Print(KZAL_LOG_WARNING, "Note: No audio will be heard.\n");
    device = new ALCdevice_null();
    bool failed;
    // Unchecked, as there is nothing further to fall back to.
    RunOpenSequence(device, false, &failed);
    return device;
}

bool CloseOutputDevice(ALCdevice_struct* device)
{
    if (!device) return true;
    // Rendering stops before the file is finished. The caller's pointer is dead afterwards.
    device->StopPlayback();
    device->ClosePlayback();
    delete device;
    return true;
}

// The capture device belongs to its opener, which deletes it after closing.
bool CloseCaptureDevice(ALCdevice_struct* device)
{
    if (!device) return true;
    device->StopCapturing();
    device->CloseCapture();
    return true;
}

void StartCapture(ALCdevice_struct* device)
{
    if (device) device->StartCapturing();
}

int32_t CaptureSamples(ALCdevice_struct* device, void* destination, int32_t count)
{
    return device ? device->ReadCaptureSamples(destination, count) : 0;
}

void kzalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out)
{
    if (param == KZALC_CAPTURE_SAMPLES) {
        // Only one value is stored, however large size is; without a device it is 0.
        if (out && size > 0) *out = device ? device->AvailableCaptureSamples() : 0;
        return;
    }
    KZAL_Print(KZAL_LOG_NOTE, "KZOpenAl kzalcGetIntegerv currently does not support parameter %d\n", param);
}

const char* kzalcGetString(ALCdevice_struct* device, int32_t param)
{
    if (param == KZALC_CAPTURE_DEVICE_SPECIFIER) {
        if (!device) {
            CaptureDeviceList();  // rebuilds the list from the host's capture devices
            // The pointer leads into g_captureList and holds only until the list is next set.
            return g_captureList.data();
        }
        KZAL_Print(KZAL_LOG_NOTE, "KZOpenAl kzalcGetString currently does not support getting the name of a device\n");
        return nullptr;
    }
    if (param == KZALC_DEVICE_SPECIFIER) return device ? "KZOpenAL Device" : nullptr;
    KZAL_Print(KZAL_LOG_NOTE, "KZOpenAl kzalcGetIntegerv currently does not support parameter %d\n", param);
    return nullptr;
}

// The list must end with an empty name, or the walk runs past it, and must not point into
// g_captureList, which is cleared before it is read.
void Kzal_SetCaptureDeviceList(const char* list)
{
    g_captureList.clear();
    if (list) {
        // Copy up to and including the empty name that ends the list.
        const char* p = list;
        while (*p) p += strlen(p) + 1;
        // p rests on the empty name's zero, which is left out of the copy. For "Mic", "Line" and
        // the empty name, p moves 0, 4, 9, so 9 bytes are copied and the list becomes 11 bytes
        // long.
        g_captureList.assign(list, size_t(p - list));
    }
    // Ends the list in every case; a null or empty list becomes just these two zeros.
    g_captureList.append(2, '\0');
}
