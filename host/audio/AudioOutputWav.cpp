// The WAV-writing backend: every rendered block is appended to a RIFF/WAVE file. Stepped by its
// caller it may also write no file at all: the mix then goes at the pace of the caller's frames,
// whatever the time it takes them (a fixed-step run without sound).
//
// Layout: 16-bit integer PCM (format tag 1) or 32-bit IEEE float (tag 3) for one or two channels;
// WAVE_FORMAT_EXTENSIBLE with the channel mask of the audio layer's output order for more. The
// sizes in the header are written when the file is finished; until then they read 0.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/audio/AudioOutput.h"
#include "host/audio/AudioPacer.h"

namespace {

// Writes the low byte first whatever the host's byte order, as RIFF requires: 0xFFFE becomes FE
// FF.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// The low half goes first: 48000 (0xBB80) becomes 80 BB 00 00.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
// Takes exactly four characters, without the terminating zero.
void PutTag(std::vector<uint8_t>& v, const char* tag) { v.insert(v.end(), tag, tag + 4); }

// The constructor writes the header with zero sizes, RenderStep appends samples and counts frames,
// and Finish derives the sizes from that count. The mode is fixed for the object's life, so
// rendering comes either from Step's caller or from the pacing thread, never from both.
class WavOutput final : public IAudioWavOutput {
public:
    WavOutput(FILE* file, FILE* log, const AudioOutputSpec& spec, EAudioWavMode mode, AudioRenderFn render,
              void* user, const AudioOutputServices& services)
        : m_file(file),
          m_log(log),
          m_spec(spec),
          m_mode(mode),
          m_render(render),
          m_user(user),
          m_services(AudioOutput_CompleteServices(services)),
          m_pacer(spec.rate, spec.framesPerStep, m_services, &WavOutput::RenderStep, this)
    {
        // The header must be in the file before the first samples. It is built even without a
        // file.
        WriteHeader();
    }
    ~WavOutput() override
    {
        // The order matters: once the thread is joined the frame count is final and nothing writes
        // to the file that Finish closes.
        Stop();
        Finish();
    }

    const char* Name() const override { return "wav"; }
    const AudioOutputSpec& Spec() const override { return m_spec; }

    bool Start() override
    {
        if (m_mode != EAudioWavMode::Paced) return true;
        Stop();
        m_services.threadCreate(&m_thread, &WavOutput::ThreadMain, this);
        return m_thread != nullptr;
    }
    void Stop() override
    {
        if (m_thread) m_services.threadStop(&m_thread);
    }
    bool Step(uint32_t frames) override
    {
        // In paced mode the pacing thread owns the buffer and the file, so a step from the caller
        // is refused.
        if (m_mode == EAudioWavMode::Paced) return false;
        RenderStep(this, frames);
        return true;
    }
    // Pairs with the release in RenderStep: a reader that sees a count also sees what the render
    // calls behind it did.
    uint64_t FramesRendered() const override { return m_frames.load(std::memory_order_acquire); }

    void LogLine(const char* text) override
    {
        if (!m_log) return;
        fputs(text, m_log);
        fputc('\n', m_log);
    }

    void Finish() override
    {
        // The pointer is cleared after closing, so a second Finish does nothing and a later Step
        // renders without writing.
        if (m_file) {
            const uint64_t dataBytes = m_frames.load() * uint64_t(m_spec.BytesPerFrame());
            // The size fields hold 32 bits, so a longer recording gets a capped size that leaves
            // room for the header, while its samples stay in the file. Stereo float at 48000 Hz is
            // 384000 bytes per second and reaches the cap after about 3 hours 6 minutes.
            const uint32_t data32 = dataBytes > 0xFFFFFFF0u - m_headerBytes ? 0xFFFFFFF0u - m_headerBytes : uint32_t(dataBytes);
            std::vector<uint8_t> v;
            // The RIFF size leaves out the first 8 bytes, its tag and the size itself: a 44-byte
            // header with 400 data bytes gives 436.
            Put32(v, m_headerBytes - 8 + data32);
            fseek(m_file, 4, SEEK_SET);
            fwrite(v.data(), 1, 4, m_file);
            v.clear();
            Put32(v, data32);
            // The data size is the last field of the header, at offset 40 when the header has 44
            // bytes.
            fseek(m_file, long(m_headerBytes - 4), SEEK_SET);
            fwrite(v.data(), 1, 4, m_file);
            fclose(m_file);
            m_file = nullptr;
        }
        if (m_log) {
            fclose(m_log);
            m_log = nullptr;
        }
    }

private:
    // The header comes to 44 bytes for 16-bit mono or stereo, 46 for float and 68 for the
    // extensible form. Finish finds the data size through this length, so the data chunk's size
    // must stay last.
    void WriteHeader()
    {
        const bool isFloat = m_spec.format == EAudioSampleFormat::F32;
        const uint32_t bytes = uint32_t(m_spec.format);
        const bool extensible = m_spec.channels > 2;
        std::vector<uint8_t> v;
        PutTag(v, "RIFF");
        Put32(v, 0);
        PutTag(v, "WAVE");
        PutTag(v, "fmt ");
        // The format chunk's length has to match the fields written below: 16 basic bytes, 2 more
        // for the float form's extension size, or 40 with the whole extension.
        Put32(v, extensible ? 40 : isFloat ? 18 : 16);
        Put16(v, extensible ? 0xFFFE : isFloat ? 3 : 1);
        Put16(v, uint32_t(m_spec.channels));
        Put32(v, m_spec.rate);
        // Bytes per second, then bytes per frame: 48000 Hz stereo float gives 384000 and 8.
        Put32(v, m_spec.rate * bytes * uint32_t(m_spec.channels));
        Put16(v, bytes * uint32_t(m_spec.channels));
        Put16(v, bytes * 8);
        if (extensible) {
            // The extension's length after this field: 2 bytes of valid bits, 4 of channel mask
            // and 16 of sub-format.
            Put16(v, 22);
            Put16(v, bytes * 8);
            Put32(v, AudioOutput_ChannelMask(m_spec.channels));
            // Sub-format GUID {0000000X-0000-0010-8000-00AA00389B71}, X = 1 PCM, 3 float.
            static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            Put32(v, isFloat ? 3 : 1);
            v.insert(v.end(), kTail, kTail + 12);
        } else if (isFloat) {
            Put16(v, 0);
        }
        PutTag(v, "data");
        Put32(v, 0);
        m_headerBytes = uint32_t(v.size());
        if (m_file) fwrite(v.data(), 1, v.size(), m_file);
    }

    static void ThreadMain(void* arg)
    {
        auto* self = static_cast<WavOutput*>(arg);
        self->m_pacer.Run(self->m_thread);
    }

    static void RenderStep(void* user, uint32_t frames)
    {
        auto* self = static_cast<WavOutput*>(user);
        const size_t bytes = size_t(frames) * size_t(self->m_spec.BytesPerFrame());
        // Step may ask for a different count each time, so the buffer grows to the largest request
        // and is then reused.
        if (self->m_buffer.size() < bytes) self->m_buffer.resize(bytes);
        // Rendering happens even without a file, because the audio layer advances its sources in
        // this call.
        self->m_render(self->m_user, self->m_buffer.data(), frames);
        if (self->m_file) fwrite(self->m_buffer.data(), 1, bytes, self->m_file);
        // Added after the write, since Finish computes the data size from this count.
        self->m_frames.fetch_add(frames, std::memory_order_release);
    }

    FILE* m_file;
    FILE* m_log;
    AudioOutputSpec m_spec;
    EAudioWavMode m_mode;
    AudioRenderFn m_render;
    void* m_user;
    AudioOutputServices m_services;
    AudioPacer m_pacer;
    std::vector<uint8_t> m_buffer;
    void* m_thread = nullptr;
    std::atomic<uint64_t> m_frames{0};
    uint32_t m_headerBytes = 0;
};

}  // namespace

std::unique_ptr<IAudioWavOutput> AudioOutput_CreateWav(const char* path, const char* logPath,
                                                       const AudioOutputSpec& spec, EAudioWavMode mode,
                                                       AudioRenderFn render, void* user,
                                                       const AudioOutputServices& services, std::string* reason)
{
    // A zero mask marks a channel count without a layout, such as 3 or 5. The test comes before
    // fopen, so a refused format does not truncate an existing file.
    if (AudioOutput_ChannelMask(spec.channels) == 0 || spec.rate == 0 ||
        (spec.format != EAudioSampleFormat::S16 && spec.format != EAudioSampleFormat::F32)) {
        if (reason) *reason = "unsupported WAV layout";
        return nullptr;
    }
    const bool noFile = !path || !path[0];
    if (noFile && mode == EAudioWavMode::Paced) {
        if (reason) *reason = "no WAV file name";
        return nullptr;
    }
    FILE* f = noFile ? nullptr : fopen(path, "wb");
    if (!f && !noFile) {
        if (reason) *reason = std::string("cannot write ") + path;
        return nullptr;
    }
    FILE* log = nullptr;
    if (logPath && logPath[0]) {
        log = fopen(logPath, "w");
        if (!log) {
            if (f) fclose(f);  // a stepped output may have no file
            if (reason) *reason = std::string("cannot write ") + logPath;
            return nullptr;
        }
    }
    // The output takes over both files and closes them in Finish.
    return std::make_unique<WavOutput>(f, log, spec, mode, render, user, services);
}
