// Locks and the growable pointer arrays.
#include "runner/platform/Lock.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Mutex.h"
#include "runner/platform/cArray.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
constinit SRWLock g_constantLock;   // must compile: locks need no constructor to run

template <typename Lock, typename Take, typename Give>
void HammerCounter(Lock& lock, Take take, Give give)
{
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                take(lock);
                ++counter;
                give(lock);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}
}

TEST(Locks, SRWLockExcludes)
{
    HammerCounter(g_constantLock, [](SRWLock& l) { SRWLock_LockExclusive(&l); },
                  [](SRWLock& l) { SRWLock_UnlockExclusive(&l); });
    EXPECT_TRUE(g_constantLock.try_lock());
    EXPECT_FALSE(g_constantLock.try_lock());   // not re-entrant
    g_constantLock.unlock();
}

TEST(Locks, MutexIsReentrantAndExcludes)
{
    Mutex mutex("TestMutex");
    // The holder enters twice; another thread gets in only after both exits.
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> started{false}, entered{false};
    std::thread other([&] {
        started = true;
        mutex.Lock();
        entered = true;
        mutex.Unlock();
    });
    while (!started) std::this_thread::yield();
    auto stillOut = [&] {
        // The other thread has had every chance to get in: it is blocked, not merely late.
        for (int i = 0; i < 200; ++i) {
            if (entered) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return !entered;
    };
    EXPECT_TRUE(stillOut());
    mutex.Unlock();
    EXPECT_TRUE(stillOut());  // still held once
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(entered);
    HammerCounter(mutex, [](Mutex& m) { m.Lock(); }, [](Mutex& m) { m.Unlock(); });

    // A lazily made lock: Init on a raw handle slot of the C heap (never constructed) excludes too.
    void* slot = std::malloc(sizeof(Mutex));
    std::memset(slot, 0xAB, sizeof(Mutex));
    auto* lazy = static_cast<Mutex*>(slot);
    lazy->Init("SocketMutex");
    HammerCounter(*lazy, [](Mutex& m) { m.Lock(); }, [](Mutex& m) { m.Unlock(); });
    lazy->~Mutex();
    std::free(slot);
}

namespace {
struct Counted {
    static int destroyed;
    ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;
}

TEST(cArray, SetLengthGrowsWithNullsAndClearsTheTail)
{
    cArray<const char*> names;
    EXPECT_TRUE(names.SetLength(3));
    EXPECT_EQ(names.Length(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(names[i], nullptr);
    names[0] = "a";
    names[2] = "c";
    EXPECT_TRUE(names.SetLength(5));
    EXPECT_STREQ(names[2], "c");
    EXPECT_EQ(names.Get(4), nullptr);
    EXPECT_EQ(names.Get(9), nullptr);
    EXPECT_FALSE(names.ClearElement(5));
    EXPECT_TRUE(names.SetLength(1));
    EXPECT_STREQ(names[0], "a");
    EXPECT_TRUE(names.SetLength(0));
    EXPECT_EQ(names.Data(), nullptr);
    EXPECT_FALSE(names.ClearElement(0));
}

TEST(cArray, OwningVariantsReleaseWhatTheyHold)
{
    Counted::destroyed = 0;
    {
        cOwningArrayDelete<Counted> owned;
        owned.SetLength(4);
        for (int i = 0; i < 4; ++i) owned[i] = new Counted;
        owned.SetLength(2);   // elements 2 and 3 are deleted
        EXPECT_EQ(Counted::destroyed, 2);
        EXPECT_TRUE(owned.ClearElement(0));
        EXPECT_EQ(Counted::destroyed, 3);
        EXPECT_EQ(owned[0], nullptr);
    }
    EXPECT_EQ(Counted::destroyed, 4);   // the rest goes with the array

    cOwningArrayFree<char*> texts;
    texts.SetLength(3);
    for (int i = 0; i < 3; ++i) texts[i] = static_cast<char*>(KZ_ALLOC(32 + 1000 * i));
    texts.Clear();   // frees each text and the block (a sanitizer build would see leaks)
    EXPECT_EQ(texts.Length(), 0);
    EXPECT_EQ(texts.Data(), nullptr);
}
