// The silent backend: renders in real time on a pacing thread and throws the samples away.
#include <atomic>
#include <vector>

#include "host/audio/AudioOutput.h"
#include "host/audio/AudioPacer.h"

namespace {

// m_services is declared before m_pacer because members are built in declaration order and the
// pacer copies the completed services.
class SilentOutput final : public IAudioOutput {
public:
    SilentOutput(const AudioOutputSpec& spec, AudioRenderFn render, void* user, const AudioOutputServices& services)
        : m_spec(spec),
          m_render(render),
          m_user(user),
          m_services(AudioOutput_CompleteServices(services)),
          m_pacer(spec.rate, spec.framesPerStep, m_services, &SilentOutput::RenderStep, this)
    {
    }
    // The thread uses the pacer and the buffer, so it has to be joined before the members are
    // destroyed.
    ~SilentOutput() override { Stop(); }

    const char* Name() const override { return "silent"; }
    const AudioOutputSpec& Spec() const override { return m_spec; }

    bool Start() override
    {
        // Ends a thread from an earlier Start, whose handle would otherwise be overwritten. It
        // also means the buffer is never reallocated under a running render.
        Stop();
        // One step of 1600 stereo float frames takes 1600 * 8 = 12800 bytes.
        m_buffer.assign(size_t(m_spec.framesPerStep) * size_t(m_spec.BytesPerFrame()), 0);
        m_services.threadCreate(&m_thread, &SilentOutput::ThreadMain, this);
        return m_thread != nullptr;
    }
    void Stop() override
    {
        // Stopping empties the slot, so a second Stop does nothing. The frame count is kept and
        // carries on after the next Start.
        if (m_thread) m_services.threadStop(&m_thread);
    }
    bool Step(uint32_t) override { return false; }
    uint64_t FramesRendered() const override { return m_frames.load(std::memory_order_relaxed); }

private:
    static void ThreadMain(void* arg)
    {
        auto* self = static_cast<SilentOutput*>(arg);
        // Reading m_thread here relies on the handle being stored before the thread runs and
        // cleared only after the join.
        self->m_pacer.Run(self->m_thread);
    }
    static void RenderStep(void* user, uint32_t frames)
    {
        auto* self = static_cast<SilentOutput*>(user);
        self->m_render(self->m_user, self->m_buffer.data(), frames);
        self->m_frames.fetch_add(frames, std::memory_order_relaxed);
    }

    AudioOutputSpec m_spec;
    AudioRenderFn m_render;
    void* m_user;
    AudioOutputServices m_services;
    AudioPacer m_pacer;
    std::vector<uint8_t> m_buffer;
    void* m_thread = nullptr;
    std::atomic<uint64_t> m_frames{0};
};

}  // namespace

std::unique_ptr<IAudioOutput> AudioOutput_CreateSilent(const AudioOutputSpec& spec, AudioRenderFn render, void* user,
                                                       const AudioOutputServices& services)
{
    return std::make_unique<SilentOutput>(spec, render, user, services);
}
