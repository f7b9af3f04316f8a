#include "runner/kzal/openal/KzalSources.h"

// The listener setters push the layer's listener object into the current context. The context lock
// is re-entrant: kzalListenerfv calls the other two with it held.

void kzalListener3f(int32_t param, float x, float y, float z)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    float* dst;
    if (param == KZAL_POSITION)
        dst = c->listenerPosition;
    else if (param == KZAL_VELOCITY)
        dst = c->listenerVelocity;
    else {
        ALContext_SetError(c, KZAL_INVALID_ENUM);
        return;
    }
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

void kzalListenerf(int32_t param, float value)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    if (param != KZAL_GAIN) {
        ALContext_SetError(c, KZAL_INVALID_ENUM);
        return;
    }
    if (value >= 0.0f)
        c->listenerGain = value;
    else
        ALContext_SetError(c, KZAL_INVALID_VALUE);  // negative (a NaN is refused as well)
}

void kzalListenerfv(int32_t param, const float* v)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    if (!v) {
        ALContext_SetError(c, KZAL_INVALID_VALUE);
        return;
    }
    switch (param) {
        case KZAL_POSITION:
        case KZAL_VELOCITY: kzalListener3f(param, v[0], v[1], v[2]); break;
        case KZAL_GAIN: kzalListenerf(param, v[0]); break;
        case KZAL_ORIENTATION:
            for (int i = 0; i < 3; ++i) {
                c->listenerAt[i] = v[i];
                c->listenerUp[i] = v[3 + i];
            }
            break;
        default: ALContext_SetError(c, KZAL_INVALID_ENUM); break;
    }
}
