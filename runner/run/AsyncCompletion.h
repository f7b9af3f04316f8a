// Completion queue of asynchronous work. Work that ends off the main frame (zip extraction today;
// the buffer, HTTP and dialog requests as their modules arrive) posts one completion record here
// from any thread. The asynchronous-event poller of the frame drains the queue on the main thread
// and turns each record into the asynchronous event of its subtype, with a map holding "id" and
// "status" (and whatever else the record carries as its kind grows).
//
// AsyncCompletion_DeliverEvents is that delivery with the result map; the data-structure module
// installs its map maker at registration, so async_load holds the map during each event.
#pragma once
#include <cstdint>
#include <functional>

// Event subtypes of the asynchronous "other" events that completions become.
constexpr int32_t kAsyncEventSaveLoad = 72;

struct AsyncCompletion {
    int32_t subtype;  // the asynchronous event subtype (kAsyncEventSaveLoad ...)
    int32_t id;       // the request's async id, as returned to the script
    int32_t status;   // 0 success, -1 failure
    int32_t map = -1; // a map the poster made (event_perform_async): async_load in place of a new one
};

// A fresh async id for a request. Ids only count up; they are shared by every kind of request so
// that a script can tell its events apart by "id" alone.
int32_t Async_NextRequestId();

// Queues one completion (any thread).
void AsyncCompletion_Post(const AsyncCompletion& completion);
// Queues the asynchronous event `subtype` with a map made by the poster: the map is async_load while
// the event runs and is destroyed afterwards (when the data-structure module installed its maker).
void Async_PostMapEvent(int32_t map, int32_t subtype);
// Completions queued and not yet drained.
int32_t AsyncCompletion_Count();
// Hands every queued completion, oldest first, to `deliver` (main thread) and empties the queue.
// Returns how many were delivered.
int32_t AsyncCompletion_Drain(const std::function<void(const AsyncCompletion&)>& deliver);
// Drops every queued completion (game end, tests).
void AsyncCompletion_Clear();

// ---- Delivery as asynchronous events ----

// How the result map is made: the data-structure module installs its ds_map calls. Without them
// the event still runs, with async_load -1.
struct AsyncMapMaker {
    int32_t (*create)() = nullptr;                                       // a new map's index
    void (*addNumber)(int32_t map, const char* key, double value) = nullptr;
    void (*destroy)(int32_t map) = nullptr;
};
void AsyncCompletion_SetMapMaker(const AsyncMapMaker& maker);
// What runs the event (7, subtype) for the instances that answer it. Null: the frame's
// asynchronous dispatch (Async_DispatchEvent).
void AsyncCompletion_SetDispatch(void (*dispatch)(int32_t subtype));

// Main thread: every queued completion, oldest first, becomes one asynchronous event: async_load
// is set to a new map holding "id" and "status" (or to the poster's own map), the event runs, the
// map is destroyed and async_load goes back to -1. Returns how many events ran.
int32_t AsyncCompletion_DeliverEvents();
