// The HTTP built-ins (http_get, http_get_file, http_post_string, http_request, the connect timeout
// and the cross-origin setting) and the three result builders that turn a finished request into
// the map of the asynchronous HTTP event (subtype 62).
//
// The transfers themselves belong to the request module, which installs its transport here
// (Http_SetTransport). Until it does, the built-in transport reports HTTP as unavailable the way a
// failed transfer is reported: the request takes an id as usual, "HttpError:..." goes to the debug
// console, and its event arrives with "status" -1 (and no bytes). Nothing is faked.
//
// Main thread only: the built-ins, and the builders (run by the transport when a request ends).
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"
#include "runner/run/AsyncCompletion.h"  // kAsyncEventHttp, the event subtype of HTTP results

KZ_BUILTIN(F_http_get);
KZ_BUILTIN(F_http_get_file);
KZ_BUILTIN(F_http_post_string);
KZ_BUILTIN(F_http_request);
KZ_BUILTIN(F_http_set_connect_timeout);
KZ_BUILTIN(F_http_get_connect_timeout);
KZ_BUILTIN(F_http_set_request_crossorigin);
KZ_BUILTIN(F_http_get_request_crossorigin);


// What the result builders read of a finished request.
struct HttpRequestResult {
    int32_t id = -1;
    const char* url = "";
    const uint8_t* data = nullptr;  // the received bytes (the response body)
    int32_t length = 0;
    int32_t httpStatus = 0;
    int32_t responseHeaders = -1;   // a ds_map of the response headers, -1 when none
    bool success = false;           // the transfer completed
    void* userData = nullptr;       // the builder's own (http_get_file: its target path)
    int32_t buffer = -1;            // http_request's response buffer, -1 when none
};
// Makes the event's map (a new ds_map) into *outMap and answers the event subtype (62).
using HttpResultBuilder = int32_t (*)(const HttpRequestResult& result, int32_t* outMap);

// The request module's transfers. Each call starts one request and returns the id it took from
// the shared request counter (Async_NextRequestId), or -1 when no request was made. When the
// request ends, the transport calls the builder on the main thread with the finished request and
// posts the event (Async_PostMapEvent) with the map and subtype the builder gave.
struct HttpTransport {
    int32_t (*get)(const char* url, HttpResultBuilder builder, void* userData, int32_t timeoutMs) = nullptr;
    int32_t (*post)(const char* url, const char* body, HttpResultBuilder builder, void* userData,
                    int32_t timeoutMs) = nullptr;
    // body: bodyLength bytes, or a text when bodyLength < 0 (null: no body). headers: "Key: value"
    // lines, each ended by CR LF. responseBuffer: where the body is received (-1: into the result).
    int32_t (*request)(const char* url, const char* method, const char* headers, const void* body,
                       int32_t bodyLength, HttpResultBuilder builder, int32_t responseBuffer, void* userData,
                       int32_t timeoutMs, bool ownCookies) = nullptr;
};
// Installs the transport (copied); null restores the built-in one that reports HTTP unavailable.
void Http_SetTransport(const HttpTransport* transport);

// The result builders (what the built-ins hand to the transport).
int32_t Http_BuildTextResult(const HttpRequestResult& result, int32_t* outMap);
int32_t Http_BuildFileResult(const HttpRequestResult& result, int32_t* outMap);
int32_t Http_BuildBufferResult(const HttpRequestResult& result, int32_t* outMap);
// A request that ends without its builder running (dropped at shutdown, or never made) gives back
// what the builder would have: http_get_file's path copy is freed, and the response buffer of
// http_request is released (its asynchronous reference count lowered).
void Http_DropResult(HttpResultBuilder builder, void* userData, int32_t buffer);
