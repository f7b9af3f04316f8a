/*
 * Keeps the listener's position, velocity and orientation as plain values and writes them to the
 * source layer together in Update. Gain takes the other path and is written as soon as it is set.
 * Each write is followed by an error check that names the step, so a failure can be traced to a
 * single property.
 */
#include "runner/kzal/main/AudioListener.h"

#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"

namespace {
// Layer errors name this code by a fixed source name, not by the build's path to this file.
constexpr const char kListenerErrorSource[] = "KZAL/src/Audio_Listener";
}  // namespace

void AudioListener::SetPosition(float x, float y, float z)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
}

void AudioListener::SetVelocity(float x, float y, float z)
{
    m_velocity[0] = x;
    m_velocity[1] = y;
    m_velocity[2] = z;
}

void AudioListener::SetOrientation(float ax, float ay, float az, float ux, float uy, float uz)
{
    m_at[0] = ax;
    m_at[1] = ay;
    m_at[2] = az;
    m_up[0] = ux;
    m_up[1] = uy;
    m_up[2] = uz;
}

void AudioListener::SetGain(float gain)
{
    m_gain = gain;
    kzalListenerf(KZAL_GAIN, gain);
    Audio_CheckALError("Setting listener gain", kListenerErrorSource, "SetGain", __LINE__);
}

void AudioListener::Update()
{
    // With no current context nothing is sent, but the stored values remain and go out at the
    // first Update that finds one.
    if (!AudioContext_GetCurrent()) return;
    kzalListener3f(KZAL_POSITION, m_position[0], m_position[1], m_position[2]);
    Audio_CheckALError("Setting listener position", kListenerErrorSource, "Update", __LINE__);
    kzalListener3f(KZAL_VELOCITY, m_velocity[0], m_velocity[1], m_velocity[2]);
    Audio_CheckALError("Setting listener velocity", kListenerErrorSource, "Update", __LINE__);
    // One property carries both vectors, the facing direction first and the up direction after it;
    // the defaults give 0, 0, 1, 0, 1, 0.
    const float orientation[6] = {m_at[0], m_at[1], m_at[2], m_up[0], m_up[1], m_up[2]};
    kzalListenerfv(KZAL_ORIENTATION, orientation);
    Audio_CheckALError("Setting listener orientation", kListenerErrorSource, "Update", __LINE__);
}
