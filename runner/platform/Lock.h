// Slim exclusive locks for the memory manager and other short critical sections.
//
// `SRWLock` is non-recursive and constant-initialised: a zero word is an unlocked lock, so a global
// lock is usable before any static constructor has run (operator new may be called from other
// files' static constructors, whose order is unspecified). Taking it is one compare-and-swap and
// releasing it one store; a contended taker spins briefly and then yields its time slice, which
// suits the memory manager's critical sections of a few dozen instructions.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

struct SRWLock {
    std::atomic<uint32_t> state{0};

    constexpr SRWLock() = default;
    SRWLock(const SRWLock&) = delete;
    SRWLock& operator=(const SRWLock&) = delete;

    void lock()
    {
        uint32_t expected = 0;
        if (state.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
        lockSlow();
    }
    bool try_lock()
    {
        uint32_t expected = 0;
        return state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock() { state.store(0, std::memory_order_release); }

private:
    // Spins on a plain read (so waiting cores do not bounce the cache line), then yields. The
    // holder never blocks inside the lock, so the wait is short unless the holder was preempted.
    void lockSlow()
    {
        for (unsigned spin = 0;; ++spin) {
            if (state.load(std::memory_order_relaxed) == 0 && try_lock()) return;
            if (spin < 64) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        }
    }
};

inline void SRWLock_LockExclusive(SRWLock* lock) { lock->lock(); }
inline void SRWLock_UnlockExclusive(SRWLock* lock) { lock->unlock(); }

// Scope guard for an SRWLock, so an exception (an error report may throw) never leaves it held.
class SRWLockGuard {
public:
    explicit SRWLockGuard(SRWLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~SRWLockGuard() { m_lock.unlock(); }
    SRWLockGuard(const SRWLockGuard&) = delete;
    SRWLockGuard& operator=(const SRWLockGuard&) = delete;
private:
    SRWLock& m_lock;
};
