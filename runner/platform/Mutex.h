// The runner's named locks. A `Mutex` is re-entrant: the thread that holds it may take it again
// (it must release it as many times). The name only documents the lock and is not kept.
#pragma once

class Mutex {
public:
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes the lock behind a handle that was not constructed (for example a zeroed slot);
    // a handle that already holds a lock keeps it.
    void Init(const char* name);
    // Enters the lock (blocking); always answers true.
    bool Lock();
    void Unlock();

private:
    void* m_pSection = nullptr;   // the re-entrant lock, allocated from the process heap
};
