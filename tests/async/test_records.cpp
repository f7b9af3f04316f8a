// The request records and the poller: map events in posting order and their maps gone after the
// pass, the buffer of a map event deleted after it, one id sequence across every kind, the data
// block of a new record, and which records a pass visits.
#include <gtest/gtest.h>

#include <cstring>

#include "common/LoopbackHttpServer.h"
#include "runner/buffer/BufferAsync.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/extension/ExtensionInterface.h"
#include "runner/file/FileResolve.h"
#include "runner/run/HttpRequest.h"
#include "common/AsyncFixture.h"

using namespace asynctest;

namespace {

int32_t MapWith(const char* key, double value)
{
    const DSMapPair pair = {key, value, nullptr};
    return DS_MapCreateFromPairs(1, &pair);
}

class Records : public AsyncTest {};

TEST_F(Records, PostedMapEventsFireInOrderAndTheirMapsGoWithThePass)
{
    const int32_t first = MapWith("n", 1);
    const int32_t second = MapWith("n", 2);
    Async_PostMapEvent(first, 70);
    Async_PostMapEvent(second, 71);
    EXPECT_TRUE(Events().empty());  // nothing fires before the poll
    EXPECT_EQ(Async_Poll(), 2);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].subtype, 70);
    EXPECT_EQ(Events()[0].map, first);
    EXPECT_EQ(Events()[0].values.at("n"), "1");
    EXPECT_EQ(Events()[1].subtype, 71);
    EXPECT_EQ(Events()[1].values.at("n"), "2");
    EXPECT_EQ(g_DSMaps.Get(first), nullptr);
    EXPECT_EQ(g_DSMaps.Get(second), nullptr);
    EXPECT_EQ(g_AsyncLoadMap, -1);
    EXPECT_EQ(Async_CountRecords(), 0);
    EXPECT_EQ(Async_Poll(), 0);
}

// The buffer is there during the event and deleted after it.
TEST_F(Records, AMapEventWithABufferDeletesItAfterTheEvent)
{
    const int32_t buffer = Buffer_Create(4, 1, 1);
    ASSERT_GE(buffer, 0);
    Buffer_Get(buffer)->Data()[0] = 42;
    static int32_t seenByte;
    seenByte = -1;
    static int32_t buf;
    buf = buffer;
    AsyncCompletion_SetDispatch([](int32_t) {
        IBuffer* b = Buffer_Get(buf);
        seenByte = b ? b->Data()[0] : -2;
    });
    Async_PostMapEventWithBuffer(MapWith("n", 1), buffer, 70);
    Async_Poll();
    EXPECT_EQ(seenByte, 42);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
    Buffer_FreeAll();
}

// HTTP, dialog, buffer and zip requests draw from one counter; a new record's block is 0xFF.
TEST_F(Records, IdsCountUpAcrossKindsAndNewBlocksHold0xFF)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response(); });
    Dialog_SetOpenHook([](int32_t, int32_t, const char*, const char*, const char*) {});
    const std::string root = std::string(KZ_TEST_BINARY_DIR) + "/records_ids";
    File_SetRoots((root + "/bundle").c_str(), (root + "/save").c_str());
    const int32_t buffer = Buffer_Create(8, 1, 1);

    const int32_t http = Async_PeekRequestId();
    HTTP_Get(server.Url("/").c_str(), KeepFinished, nullptr, nullptr, 5000);
    const int32_t dialog = Dialog_RequestInput("caption", "prompt", "");
    const int32_t save = Buffer_SaveAsync(buffer, "ids.sav", 0, -1, nullptr, nullptr, nullptr, false, nullptr);
    const int32_t zip = Async_NextRequestId();  // what zip_unzip_async takes
    EXPECT_EQ(dialog, http + 1);
    EXPECT_EQ(save, http + 2);
    EXPECT_EQ(zip, http + 3);
    AsyncCompletion_Post({kAsyncEventSaveLoad, zip, 0});
    EXPECT_EQ(Async_PeekRequestId(), http + 4);  // a posted completion keeps the id it was given

    HTTP_REQ_CONTEXT* r = new HTTP_REQ_CONTEXT(nullptr, 8, nullptr, nullptr, nullptr, false);
    const uint8_t ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(r->m_BlockSize, 8);
    EXPECT_EQ(std::memcmp(r->m_pData, ff, 8), 0);
    EXPECT_EQ(r->m_HttpStatus.load(), 200);
    EXPECT_EQ(r->m_ContentLength.load(), -1);
    EXPECT_NE(g_DSMaps.Get(r->m_ResponseHeaders), nullptr);
    const int32_t headers = r->m_ResponseHeaders;
    HTTP_RemoveRequest(r);
    EXPECT_EQ(g_DSMaps.Get(headers), nullptr);  // the header map goes with its record

    AsyncCompletion_Clear();
    Buffer_FreeAll();
    File_SetRoots(nullptr, nullptr);
}

// A record finished before the pass fires in it; one pushed at the head during the pass waits for
// the next; one appended at the tail (a posted map) fires in the same pass; each record is visited
// once per pass even when a finished one sends the walk back to the head.
TEST_F(Records, WhatAPassVisits)
{
    static std::vector<std::string> order;
    order.clear();
    static int32_t pushedId;
    static int visits;
    visits = 0;
    pushedId = -1;
    AsyncCompletion_SetDispatch([](int32_t subtype) {
        order.push_back(std::to_string(subtype));
        if (subtype == 70) {
            // During the first event: a finished record at the head, and a map at the tail.
            HTTP_REQ_CONTEXT* head = new HTTP_REQ_CONTEXT(nullptr, 0, [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 73; },
                                                          nullptr, nullptr, false);
            head->m_Status.store(kAsyncStatusFinished);
            pushedId = head->m_ID;
            Async_PostMapEvent(-1, 74);
        }
    });
    HTTP_REQ_CONTEXT* idle = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    idle->m_pWork = [](HTTP_REQ_CONTEXT*) { ++visits; };
    Async_PostMapEvent(-1, 70);
    Async_PostMapEvent(-1, 71);
    EXPECT_EQ(Async_Poll(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"70", "71", "74"}));
    EXPECT_EQ(visits, 1);
    EXPECT_NE(Async_FindRecord(pushedId), nullptr);
    EXPECT_EQ(Async_Poll(), 1);
    EXPECT_EQ(order.back(), "73");
    EXPECT_EQ(visits, 2);
    HTTP_RemoveRequest(idle);
}

// A script that frees async_load during its event and makes maps of its own (one may take the freed
// slot) keeps them: the poller destroys only the event's own map. Progress events likewise.
TEST_F(Records, MapsMadeInTheSlotOfAFreedEventMapOutliveTheEvent)
{
    static std::vector<int32_t> made;
    made.clear();
    AsyncCompletion_SetDispatch([](int32_t) {
        DS_MapDestroy(g_AsyncLoadMap);
        made.push_back(MapWith("kept", 1));
    });
    Async_PostMapEvent(MapWith("n", 1), 70);
    HTTP_REQ_CONTEXT* receiving =
        new HTTP_REQ_CONTEXT("http://127.0.0.1/", 0, [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 62; }, nullptr,
                             nullptr, false);
    receiving->m_Status.store(kAsyncStatusReceiving);
    EXPECT_EQ(Async_Poll(), 2);
    ASSERT_EQ(made.size(), 2u);
    for (int32_t m : made) EXPECT_EQ(async_maps::Contents(m)["kept"], "1") << m;
    HTTP_RemoveRequest(receiving);
}

// A game end (a restart) frees every map while events are queued and requests are in flight: the
// queued events go unfired with their maps, and a request keeps to a header map of its own, never
// one the next game has made in the slot its old map had.
TEST_F(Records, AfterAGameEndNoRecordReachesTheNextGamesMaps)
{
    Async_PostMapEvent(MapWith("n", 1), 70);
    auto* inFlight = new HTTP_REQ_CONTEXT_WIN32("http://127.0.0.1/", 0, nullptr, nullptr, nullptr, 0, nullptr, 0);
    Async_DropMapEvents();
    DS_FreeAll();
    std::vector<int32_t> made;
    for (int k = 0; k < 4; ++k) made.push_back(MapWith("kept", k));
    EXPECT_TRUE(inFlight->ReadResponseHead(200, "X-Seen: yes\r\n", -1));
    const int32_t headers = inFlight->EventResponseHeaders();
    ASSERT_NE(DS_GetMap(headers), nullptr);
    EXPECT_EQ(inFlight->EventResponseHeaders(), headers);  // adopted: the same map from then on
    EXPECT_EQ(Async_Poll(), 0);
    EXPECT_TRUE(Events().empty());
    HTTP_RemoveRequest(inFlight);
    EXPECT_EQ(DS_GetMap(headers), nullptr);  // it went with its record
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(made[k], headers);
        const auto contents = async_maps::Contents(made[k]);
        EXPECT_EQ(contents.size(), 1u) << made[k];
        EXPECT_EQ(contents.count("kept"), 1u) << made[k];
    }
}

// A native library reaches the records through its interface table: the id counter (the id of
// its next request), map events with and without a buffer, and HTTP requests with the runner's
// connect timeout whose process routine receives the record.
TEST_F(Records, TheExtensionSlotsReachTheRecords)
{
    KZRunnerInterface t{};
    ExtensionInterface_Fill(&t);
    ASSERT_NE(t.pHTTP_ID, nullptr);
    EXPECT_EQ(*t.pHTTP_ID, Async_PeekRequestId());
    reinterpret_cast<void (*)(int32_t, int32_t)>(t.AsyncPostMap)(MapWith("n", 5), 70);
    const int32_t buffer = Buffer_Create(1, 1, 1);
    reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(t.AsyncPostMapWithBuffer)(MapWith("n", 6), buffer, 71);
    EXPECT_EQ(*t.pHTTP_ID, Async_PeekRequestId());
    EXPECT_EQ(Async_Poll(), 2);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].values.at("n"), "5");
    EXPECT_EQ(Events()[1].subtype, 71);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);

    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Response rs;
        rs.body = r.method + ":" + r.body;
        return rs;
    });
    using Get = void (*)(const char*, void*, void*, void*);
    using Post = void (*)(const char*, const char*, void*, void*, void*);
    using Request = void (*)(const char*, const char*, const char*, const void*, void*, void*, void*, int);
    void* keep = reinterpret_cast<void*>(&KeepFinished);
    const int32_t get = *t.pHTTP_ID;
    reinterpret_cast<Get>(t.HTTP_Get)(server.Url("/").c_str(), keep, nullptr, nullptr);
    const int32_t post = *t.pHTTP_ID;
    reinterpret_cast<Post>(t.HTTP_Post)(server.Url("/").c_str(), "a=1", keep, nullptr, nullptr);
    const int32_t request = *t.pHTTP_ID;
    reinterpret_cast<Request>(t.HTTP_Request)(server.Url("/").c_str(), "PATCH", "", "xy", keep, nullptr, nullptr, 2);
    ASSERT_TRUE(PollUntil([] { return Done().size() == 3; }));
    EXPECT_EQ(FinishedWithId(get)->body, "GET:");
    EXPECT_EQ(FinishedWithId(post)->body, "POST:a=1");
    EXPECT_EQ(FinishedWithId(request)->body, "PATCH:xy");
    Buffer_FreeAll();
}

}  // namespace
