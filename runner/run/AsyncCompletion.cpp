// Completion queue of asynchronous work (see AsyncCompletion.h).
#include "runner/run/AsyncCompletion.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "runner/run/EventPasses.h"
#include "runner/variable/Variable_Instance.h"

namespace {

std::atomic<int32_t> s_nextId{0};
AsyncMapMaker s_mapMaker;
void (*s_dispatch)(int32_t) = nullptr;

// Function-local so posts made during static construction or destruction still find it.
struct Queue {
    std::mutex lock;
    std::deque<AsyncCompletion> items;
};
Queue& TheQueue() {
    static Queue* q = new Queue();  // never destroyed: workers may post during process exit
    return *q;
}

}  // namespace

int32_t Async_NextRequestId() { return s_nextId.fetch_add(1); }

void AsyncCompletion_Post(const AsyncCompletion& completion) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> g(q.lock);
    q.items.push_back(completion);
}

void Async_PostMapEvent(int32_t map, int32_t subtype) {
    AsyncCompletion c{subtype, -1, 0};
    c.map = map;
    AsyncCompletion_Post(c);
}

int32_t AsyncCompletion_Count() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> g(q.lock);
    return (int32_t)q.items.size();
}

// Takes the whole queue under the lock and delivers outside it, so a delivery that starts new
// asynchronous work (which may post at once) cannot deadlock.
int32_t AsyncCompletion_Drain(const std::function<void(const AsyncCompletion&)>& deliver) {
    std::deque<AsyncCompletion> taken;
    {
        Queue& q = TheQueue();
        std::lock_guard<std::mutex> g(q.lock);
        taken.swap(q.items);
    }
    for (const AsyncCompletion& c : taken)
        if (deliver) deliver(c);
    return (int32_t)taken.size();
}

void AsyncCompletion_Clear() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> g(q.lock);
    q.items.clear();
}

void AsyncCompletion_SetMapMaker(const AsyncMapMaker& maker) { s_mapMaker = maker; }
void AsyncCompletion_SetDispatch(void (*dispatch)(int32_t)) { s_dispatch = dispatch; }

// The map lives exactly as long as its event: a script that wants the result keeps a copy of the
// values, never the map, as with every asynchronous event.
int32_t AsyncCompletion_DeliverEvents() {
    return AsyncCompletion_Drain([](const AsyncCompletion& c) {
        int32_t map = c.map;
        if (map < 0 && s_mapMaker.create) {
            map = s_mapMaker.create();
            if (map >= 0 && s_mapMaker.addNumber) {
                s_mapMaker.addNumber(map, "id", c.id);
                s_mapMaker.addNumber(map, "status", c.status);
            }
        }
        g_AsyncLoadMap = map;
        if (s_dispatch)
            s_dispatch(c.subtype);
        else
            Async_DispatchEvent(c.subtype);
        if (map >= 0 && s_mapMaker.destroy) s_mapMaker.destroy(map);
        g_AsyncLoadMap = -1;
    });
}
