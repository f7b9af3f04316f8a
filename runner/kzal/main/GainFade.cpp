/*
 * Ramps gains linearly against a shared clock. Set links a timed fade into the list, and each
 * update pass recomputes its value from elapsed time, so uneven ticks add no drift. Finished fades
 * land exactly on the target and leave the list.
 */
#include "runner/kzal/main/GainFade.h"

#include "runner/kzal/host/KzalHost.h"

namespace {
GainFade* g_head = nullptr;
}  // namespace

GainFade::GainFade(float value) : m_current(value), m_start(value), m_target(value) {}

GainFade::~GainFade() { Unlink(); }

void GainFade::Unlink()
{
    // Off the list both links are null, so going on would set g_head to null and drop every
    // running fade.
    if (!m_onList) return;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        g_head = m_next;
    if (m_next) m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
    m_onList = false;
}

void GainFade::Set(float target, double durationMs)
{
    Unlink();
    m_target = target;
    const int64_t now = KZAL_ClockNow();
    if (durationMs > 0.0) {
        const double ns = durationMs * 1000000.0;
        // Retargeting causes no jump: 1 to 0 over 200 ms, last updated at 50 ms, restarts from
        // 0.75.
        m_start = m_current;
        m_change = m_target - m_start;
        m_startTime = now;
        // A duration beyond the clock's range ends at the end of time rather than wrapping.
        m_endTime = ns < 9.0e18 - double(now > 0 ? now : 0) ? now + int64_t(ns) : INT64_MAX;
        m_inverseDuration = float(1.0 / ns);
        m_next = g_head;
        if (g_head) g_head->m_prev = this;
        g_head = this;
        m_onList = true;
    } else {
        m_current = m_target;
        m_endTime = now;
    }
}

bool GainFade::Update()
{
    const int64_t now = KZAL_ClockNow();
    if (now >= m_endTime) {
        m_current = m_target;
        return false;
    }
    float t = float(now - m_startTime) * m_inverseDuration;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    m_current = m_start + t * m_change;
    return true;
}

void GainFade_UpdateAll()
{
    for (GainFade* f = g_head; f;) {
        // Read before Unlink, which nulls m_next.
        GainFade* next = f->m_next;
        if (!f->Update()) f->Unlink();
        f = next;
    }
}

int32_t GainFade_ActiveCount()
{
    int32_t n = 0;
    for (GainFade* f = g_head; f; f = f->m_next) ++n;
    return n;
}

// Values stay as they are; each Unlink advances g_head, which ends the loop.
void GainFade_ClearAll()
{
    while (g_head) g_head->Unlink();
}
