// Completion queue of asynchronous work (see AsyncCompletion.h).
#include "runner/run/AsyncCompletion.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {

std::atomic<int32_t> s_nextId{0};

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
