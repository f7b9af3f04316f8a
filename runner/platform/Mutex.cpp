#include "runner/platform/Mutex.h"
#include <cstdlib>
#include <mutex>
#include <new>

namespace {
// The lock lives on the process heap (not the memory manager) so that named locks can be made
// and destroyed while the manager itself is in any state.
std::recursive_mutex* MakeSection()
{
    void* raw = std::malloc(sizeof(std::recursive_mutex));
    if (!raw) throw std::bad_alloc();
    return new (raw) std::recursive_mutex();
}
std::recursive_mutex* Section(void* p) { return static_cast<std::recursive_mutex*>(p); }
}

Mutex::Mutex(const char* name) { Init(name); }

Mutex::~Mutex()
{
    if (!m_pSection) return;
    Section(m_pSection)->~recursive_mutex();
    std::free(m_pSection);
    m_pSection = nullptr;
}

void Mutex::Init(const char*) { m_pSection = MakeSection(); }

bool Mutex::Lock()
{
    Section(m_pSection)->lock();
    return true;
}

void Mutex::Unlock() { Section(m_pSection)->unlock(); }
