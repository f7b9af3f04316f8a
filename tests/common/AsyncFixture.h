// Shared set-up of the asynchronous-service tests: an empty request list, every fired event
// recorded with what async_load held during it, and a process callback for HTTP requests that
// keeps what the finished record held (body, block size, statuses, headers, error).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/AsyncMaps.h"
#include "runner/ds/DS.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/AsyncDialog.h"
#include "runner/run/HttpRequest.h"
#include "runner/variable/Variable_Instance.h"

namespace asynctest {

struct SeenEvent {
    int32_t subtype;
    int32_t map;
    std::map<std::string, std::string> values;
};
inline std::vector<SeenEvent>& Events()
{
    static std::vector<SeenEvent> events;
    return events;
}
inline void Capture(int32_t subtype) { Events().push_back({subtype, g_AsyncLoadMap, async_maps::Contents(g_AsyncLoadMap)}); }

// What a finished HTTP record held when its process callback ran.
struct Finished {
    int32_t id = -1;
    std::string url, body, error;
    int32_t blockSize = 0, httpStatus = 0, done = 0, received = 0, contentLength = 0;
    std::map<std::string, std::string> headers;
};
inline std::vector<Finished>& Done()
{
    static std::vector<Finished> done;
    return done;
}
inline int32_t KeepFinished(HTTP_REQ_CONTEXT* r, void*, int32_t* outMap)
{
    Finished f;
    f.id = r->m_ID;
    f.url = r->m_pURL ? r->m_pURL : "";
    f.received = r->m_Received.load();
    if (r->m_pData && f.received > 0) f.body.assign(reinterpret_cast<const char*>(r->m_pData), size_t(f.received));
    f.blockSize = r->m_BlockSize;
    f.httpStatus = r->m_HttpStatus.load();
    f.done = r->m_Done.load();
    f.contentLength = r->m_ContentLength.load();
    f.headers = async_maps::Contents(r->m_ResponseHeaders);
    const auto* w = static_cast<HTTP_REQ_CONTEXT_WIN32*>(r);
    if (w->m_pErrorText) f.error = w->m_pErrorText;
    Done().push_back(f);
    const DSMapPair pairs[] = {{"id", double(r->m_ID), nullptr}, {"status", f.done ? 0.0 : -1.0, nullptr}};
    *outMap = DS_MapCreateFromPairs(2, pairs);
    return kAsyncEventHttp;
}
inline const Finished* FinishedWithId(int32_t id)
{
    for (const Finished& f : Done())
        if (f.id == id) return &f;
    return nullptr;
}

// Polls (as the frame does) until the condition holds or the time runs out.
template <class Cond> bool PollUntil(Cond cond, int seconds = 20)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        Async_Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AsyncCompletion_Clear();
        AsyncCompletion_SetDispatch(Capture);
        Dialog_SetOpenHook(nullptr);
        HTTP_SetUsed(false);
        Events().clear();
        Done().clear();
    }
    void TearDown() override
    {
        AsyncCompletion_Clear();
        AsyncCompletion_SetDispatch(nullptr);
        Dialog_SetOpenHook(nullptr);
        HTTP_SetUsed(false);
        DS_FreeAll();
    }
};

}  // namespace asynctest
