// HTTP requests as asynchronous request records (AsyncCompletion.h). Each request is worked by a
// thread of its own over the host's HTTP transfer (host/http/HttpTransfer.h); at most eight run at
// once, and further requests wait in the async list (status 8, 9 or 10) and start, oldest first,
// whenever fewer than eight run. While a response arrives the poller fires progress events; once
// the thread has ended, the reaper (main thread) marks the record finished and the caller's
// process callback builds the final map from the record: id, URL, data block and received count
// (the body), HTTP status, response-header map and the done flag.
//
// Threads and records:
//  - a request thread writes its record's status, HTTP status, content length, received count and
//    done flag (atomics), the data block and the error text, and ends with a release store of its
//    "ended" flag; the main thread reads the block and the error only after an acquire load of that
//    flag, and deletes a record only after joining its thread;
//  - the thread table and the waiting requests are touched on the main thread only.
//
// Bodies arrive in pieces into a block that starts at 128 KiB, is sized to the announced content
// length + 1 up front, and otherwise grows by half each time it fills; sizes are computed in 64
// bits and a body that would pass 2 GiB fails the request.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "runner/run/AsyncCompletion.h"

constexpr int32_t kHttpBlockSize = 131072;
constexpr int32_t kHttpMaxThreads = 8;
// The most body bytes one response may bring: eight requests run at once, and each holds its whole
// body in memory until its event, so the default keeps them to 2 GiB together. A response that
// announces more is refused at its head, one that sends more is stopped when the bytes counted so
// far pass it; either finishes with done 0 (status -1 in its event) and the error
// "InternetReadFile: the response is too large to hold". The bound is a setting
// (HTTP_SetMaxResponseBytes; options.ini "DEFAULT"/"HttpMaxResponseBytes").
constexpr int64_t kHttpDefaultMaxResponse = int64_t(256) << 20;
// The block of a response is an int32 count: no bound above this.
constexpr int64_t kHttpMaxResponseCeiling = 0x7FFFFFFE;

constexpr int32_t kHttpDefaultStallSeconds = 60;

enum class HttpRequestKind : int32_t { kGet = 0, kPost = 1, kRequest = 2 };

struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT_WIN32(const char* url, int32_t blockSize, AsyncProcessCallback process,
                           AsyncCleanupCallback cleanup, void* userData, int32_t connectTimeout, const void* body,
                           int32_t bodyLength);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    // Reads what arrives into the record (the thread's side).
    // The head: HTTP status, the header map, status 3, the block sized to the content length.
    // False when the announced length is past the bound or the block cannot be had.
    bool ReadResponseHead(int32_t httpStatus, const std::string& headerText, int64_t contentLength);
    // Appends a piece of the body, growing the block; false once the bytes received pass the bound,
    // or out of memory.
    bool AppendBody(const uint8_t* bytes, size_t length);
    // "<operation>: <message>\n" into the 512-byte error text (made on first use).
    void SetError(const char* text);

    HttpRequestKind m_Kind = HttpRequestKind::kGet;
    int32_t m_PostLength = 0;        // body bytes at the start of the block
    char* m_pErrorText = nullptr;    // 512 bytes, or null
    int32_t m_ConnectTimeout = 0;    // milliseconds
    int64_t m_MaxResponse = kHttpDefaultMaxResponse;  // body bytes, the setting when the record was made
    std::atomic<bool> m_ThreadEnded{false};
};

struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_WIN32 {
    HTTP_REQ_CONTEXT_FULL(const char* url, int32_t blockSize, AsyncProcessCallback process,
                          AsyncCleanupCallback cleanup, void* userData, int32_t connectTimeout, const void* body,
                          int32_t bodyLength, const char* method, const char* headers, bool noCookies);
    ~HTTP_REQ_CONTEXT_FULL() override;
    char* m_pMethod = nullptr;
    char* m_pHeaders = nullptr;
    bool m_NoCookies = false;
};

// Starting requests. The caller takes the id from Async_PeekRequestId() before the call. The
// record is placed at the head of the async list and started, or left waiting when eight threads
// run. False when no record was made (no session): the id never fires and the clean-up callback
// never runs, so what the caller handed over is still its own.
bool HTTP_Get(const char* url, AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData,
              int32_t connectTimeout);
bool HTTP_Post(const char* url, const char* body, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
               void* userData, int32_t connectTimeout);
// A body length of 0 or more sends that many bytes; a negative one sends the body as text.
bool HTTP_Request(const char* url, const char* method, const char* headers, const void* body,
                  AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData, int32_t connectTimeout,
                  int32_t bodyLength, bool noCookies);

// Starts the record's thread; false when eight run. A thread that cannot be made prints
// "Create Http Thread" and removes the request (no event, its clean-up callback runs); that still
// answers true.
bool HTTP_StartThread(HTTP_REQ_CONTEXT_WIN32* record);
// Once per poll, main thread, before the poller takes "HttpMutex": ended threads are joined,
// their records finished (status 7, "HttpError:" lines when HTTP was used), and waiting requests
// start oldest first while fewer than eight run.
void HTTP_ReapThreads();
// Unlinks a record from the async list and deletes it (its thread must have ended).
void HTTP_RemoveRequest(HTTP_REQ_CONTEXT* record);
// Prints "<operation>: <message>" on the debug console.
void HTTP_PrintError(const char* operation, const char* message);
// Splits a response's header text at every run of CR and LF; pieces holding ": " go into the map
// (key before the first ": ", value after it; the first value of a repeated name stays). Under
// "DsMutex"; a map that no longer exists prints "Unable to find ResponseHeaders map".
void HTTP_ParseResponseHeaders(int32_t map, const char* text, size_t length);

// The process-wide bound of a response's body in bytes (kHttpDefaultMaxResponse at start; kept
// within 1024 to kHttpMaxResponseCeiling). Requests already made keep the bound they were made with.
void HTTP_SetMaxResponseBytes(int64_t bytes);
int64_t HTTP_GetMaxResponseBytes();
// The process-wide connect timeout in milliseconds (60000 at start; kept within 1 to 600000).
void HTTP_SetConnectTimeout(int32_t milliseconds);
int32_t HTTP_GetConnectTimeout();
// Once connected, a request during which nothing arrives or leaves for this many seconds fails
// ("HttpSendRequest" or "InternetReadFile": timed out) rather than holding one of the eight threads
// for ever, as a server that accepts and never answers would (kHttpDefaultStallSeconds at start,
// at least 1). Requests starting later use the new value.
void HTTP_SetStallTimeout(int32_t seconds);
int32_t HTTP_GetStallTimeout();
// The HTTP built-ins set this on every call; it enables the "HttpError:%s\n" lines.
void HTTP_SetUsed(bool used);
// Threads running now.
int32_t HTTP_RunningThreads();
// Aborts every running transfer, joins the threads and marks their records finished (shutdown,
// tests). Waiting requests stay waiting.
void HTTP_StopAll();
