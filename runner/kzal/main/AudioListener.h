// The one listener of the audio layer: the point of view for 3-D sound.
//
// Setters only store; AudioListener::Update (once per tick) pushes position, velocity and
// orientation to the source layer, so listener changes reach the mix at the next tick. The gain is
// pushed at once by SetGain. Main thread only.
#pragma once

class AudioListener {
public:
    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    // Stores it and sets the source layer's listener gain at once.
    void SetGain(float gain);
    // Pushes position (0x1004), velocity (0x1006) and orientation (0x100F) when a context exists.
    void Update();

    const float* Position() const { return m_position; }
    const float* Velocity() const { return m_velocity; }
    const float* At() const { return m_at; }
    const float* Up() const { return m_up; }
    float Gain() const { return m_gain; }

private:
    float m_position[3] = {0, 0, 0};
    float m_velocity[3] = {0, 0, 0};
    float m_at[3] = {0, 0, 1};
    float m_up[3] = {0, 1, 0};
    float m_gain = 1.0f;
};
