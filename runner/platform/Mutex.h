// The runner's named locks. A `Mutex` is re-entrant: the thread that holds it may take it again
// (it must release it as many times). The name only documents the lock and is not kept.
#pragma once

class Mutex {
public:
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes a new lock behind the handle, for a handle slot that was not constructed (lazily made
    // locks). Whatever the slot held is overwritten, not released: call it once per slot.
    void Init(const char* name);
    // Enters the lock (blocking); always answers true.
    bool Lock();
    void Unlock();

private:
    void* m_pSection = nullptr;   // the re-entrant lock, allocated from the process heap
};
