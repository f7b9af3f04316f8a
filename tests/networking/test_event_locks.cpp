// The locks a networking event is posted under. A worker's completion (a finished extraction) is
// made under the async list's lock and then takes the DS lock for its record's map; a networking
// event must therefore have let go of the DS lock (held while its map is filled) before it waits
// for the list's lock, or the two deadlock. The poller holds the list's lock while events run
// scripts that call the network built-ins (which take the socket table's lock): an event must not
// wait for the list with the table held either.
#include "networking/NetFixture.h"

#include <atomic>

#include "runner/networking/SocketTable.h"
#include "runner/platform/Mutex.h"

using namespace nettest;

namespace {

using NetworkEventLocks = NetTest;

int32_t MapsInUse()
{
    DSLockScope ds;
    return DS_CountMapsInUse(nullptr, nullptr);
}

// The list's lock is held here, as by a worker that is making its completion. The poster then
// waits for it; meanwhile another thread must be able to take the DS lock and find the event's
// map made (it is made and filled in one hold of that lock). Were the DS lock still held, that
// thread would only get it once the list's lock is let go, after the bounded wait.
TEST_F(NetworkEventLocks, APostWaitingForTheListHoldsNoDSLock)
{
    const int32_t before = MapsInUse();
    std::atomic<bool> mapSeen{false};
    Async_HttpMutex().Lock();
    std::thread poster([] { Network_PostConnectResultEvent(7, true); });
    std::thread reader([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mapSeen.load() && std::chrono::steady_clock::now() < limit) {
            if (MapsInUse() > before) mapSeen.store(true);
            std::this_thread::yield();
        }
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mapSeen.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool seenWhileListHeld = mapSeen.load();
    Async_HttpMutex().Unlock();
    poster.join();
    reader.join();
    EXPECT_TRUE(seenWhileListHeld);

    // The event itself is posted whole once the list is free.
    Frame();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].Num("type"), 4);
    EXPECT_EQ(Events()[0].Num("socket"), 7);
    EXPECT_EQ(Events()[0].Num("succeeded"), 1);
}

// The list's lock is held here, as by the poller while an event's script runs. An event posted by
// another thread from within the table's lock (as the per-frame poll posts a server's connect and
// data events) then waits for the list; meanwhile a network call of the script must still get the
// table's lock. Were it still held by the poster, the script's call would wait for the poster and
// the poster for the list.
TEST_F(NetworkEventLocks, APostWaitingForTheListHoldsNoSocketLock)
{
    std::atomic<bool> posterHasTable{false}, tableTaken{false};
    Async_HttpMutex().Lock();
    std::thread poster([&] {
        SocketLockScope table;
        posterHasTable.store(true);
        Network_PostConnectEvent(3, 9, 6510, 41000, "127.0.0.1", true);
        Network_PostConnectResultEvent(7, false);
    });
    while (!posterHasTable.load()) std::this_thread::yield();
    std::thread script([&] {
        SocketLockScope table;
        tableTaken.store(true);
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!tableTaken.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool takenWhileListHeld = tableTaken.load();
    Async_HttpMutex().Unlock();
    poster.join();
    script.join();
    EXPECT_TRUE(takenWhileListHeld);

    // Both events arrive, in the order they were made.
    Frame();
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].Num("type"), 1);
    EXPECT_EQ(Events()[0].Num("socket"), 9);
    EXPECT_EQ(Events()[1].Num("type"), 4);
    EXPECT_EQ(Events()[1].Num("succeeded"), 0);
}

}  // namespace
