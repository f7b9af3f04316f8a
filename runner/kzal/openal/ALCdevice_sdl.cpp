/*
 * Connects the layer's device to the system audio output, which pulls blocks through the static
 * Render with this object as its user pointer. OpenPlayback fills m_output; while that is null,
 * after a failed open or ClosePlayback, starting, stopping and checking do nothing. Loss can be
 * noticed by the output's callback or by CheckDevice, and m_signalled merges the two.
 */
#include "runner/kzal/openal/ALCdevice_sdl.h"

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/openal/KZOpenAL.h"
#include "runner/kzal/openal/SourceGains.h"

ALCdevice_sdl::~ALCdevice_sdl()
{
    StopPlayback();
    ClosePlayback();
}

void ALCdevice_sdl::OpenPlayback(const char*)
{
    std::string reason;
    m_output = AudioOutput_CreateSystem(&ALCdevice_sdl::Render, this, &ALCdevice_sdl::OnLost, &reason);
    if (!m_output) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: audio output device: %s\n", reason.c_str());
        ALContext_SetError(AudioContext_GetCurrent(), KZAL_INVALID_VALUE);
        return;
    }
    const AudioOutputSpec& spec = m_output->Spec();
    frequency = spec.rate;
    outputChannels = spec.channels;
    format = Format_ForDevice(spec.channels, int(spec.format));
    updateSize = spec.framesPerStep;
    numUpdates = 1;
}

void ALCdevice_sdl::ClosePlayback() { m_output.reset(); }

void ALCdevice_sdl::StartPlayback()
{
    if (m_output) m_output->Start();
}

void ALCdevice_sdl::StopPlayback()
{
    if (m_output) m_output->Stop();
}

void ALCdevice_sdl::CheckDevice()
{
    if (m_output && !m_signalled.load() && m_output->Lost()) OnLost(this);
}

uint64_t ALCdevice_sdl::FramesRendered() const { return m_output ? m_output->FramesRendered() : 0; }

void ALCdevice_sdl::Render(void* user, void* out, uint32_t frames)
{
    auto* d = static_cast<ALCdevice_sdl*>(user);
    // Runs before the mix, so that the sources are mixed from their caught-up positions.
    CatchUpSources(d, frames);
    Device_Render(d, out, frames);
}

// Any thread (SDL's event watch, or the tick's check): the signal is raised once per device.
void ALCdevice_sdl::OnLost(void* user)
{
    auto* d = static_cast<ALCdevice_sdl*>(user);
    // exchange returns the old value in one atomic step, so of two threads arriving together only
    // one sees false.
    if (!d->m_signalled.exchange(true)) SignalDeviceChange();
}
