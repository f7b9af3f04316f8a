// The HTTP built-ins and their result builders (see Function_Http.h).
//
// Header text from a script's map is outside input to the request: a key or value holding CR or
// LF would start a header (or a body) of its own, so such entries are left out with a console line;
// a negative Content-Length is ignored rather than taken as a length.
#include "runner/function/Function_Http.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/file/FileResolve.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/HttpRequest.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

// Every request built-in marks HTTP as used; the request module prints the "HttpError:" lines of
// ended requests only once it is (for the built-ins' requests and every other caller's alike).
void MarkUsed() { HTTP_SetUsed(true); }

// ---- the built-in transport: HTTP unavailable ----

// Completes a request at once as a failed transfer (its event follows on the next poll).
int32_t Unavailable(HttpResultBuilder builder, const char* url, void* userData, int32_t buffer)
{
    // The event's record takes the id, as a request's own record would: ids stay consecutive.
    const int32_t id = Async_PeekRequestId();
    KZ_DEBUG_PRINTF("HttpError:%s\n", "no HTTP transport is available in this runner");
    HttpRequestResult result;
    result.id = id;
    result.url = url ? url : "";
    result.userData = userData;
    result.buffer = buffer;
    int32_t map = -1;
    const int32_t subtype = builder ? builder(result, &map) : kAsyncEventHttp;
    Async_PostMapEvent(map, subtype);
    return id;
}

int32_t UnavailableGet(const char* url, HttpResultBuilder builder, void* userData, int32_t)
{
    return Unavailable(builder, url, userData, -1);
}

int32_t UnavailablePost(const char* url, const char*, HttpResultBuilder builder, void* userData, int32_t)
{
    return Unavailable(builder, url, userData, -1);
}

int32_t UnavailableRequest(const char* url, const char*, const char*, const void*, int32_t, HttpResultBuilder builder,
                           int32_t responseBuffer, void* userData, int32_t, bool)
{
    return Unavailable(builder, url, userData, responseBuffer);
}

HttpTransport s_transport{UnavailableGet, UnavailablePost, UnavailableRequest};

// Exactly "http://" or "https://" (case-sensitive).
bool HttpUrl(const char* url)
{
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The common result keys.
int32_t MakeResultMap(const HttpRequestResult& result, const char* text, double number, bool numberResult,
                      int32_t status, bool sizes)
{
    DSMapPair pairs[8];
    int32_t n = 0;
    pairs[n++] = {"id", double(result.id), nullptr};
    pairs[n++] = {"url", 0, result.url ? result.url : ""};
    pairs[n++] = numberResult ? DSMapPair{"result", number, nullptr} : DSMapPair{"result", 0, text ? text : ""};
    pairs[n++] = {"http_status", double(result.httpStatus), nullptr};
    pairs[n++] = {"response_headers", double(result.responseHeaders), nullptr};
    if (sizes) {
        pairs[n++] = {"contentLength", double(result.length), nullptr};
        pairs[n++] = {"sizeDownloaded", double(result.length), nullptr};
    }
    pairs[n++] = {"status", double(status), nullptr};
    return DS_MapCreateFromPairs(n, pairs);
}

void SetId(R& r, int32_t id) { RValue_SetReal(&r, double(id)); }

}  // namespace

// ---- result builders ----

int32_t Http_BuildTextResult(const HttpRequestResult& result, int32_t* outMap)
{
    std::string text;
    if (result.data && result.length > 0) text.assign(reinterpret_cast<const char*>(result.data), size_t(result.length));
    *outMap = MakeResultMap(result, text.c_str(), 0, false, result.success ? 0 : -1, false);
    return kAsyncEventHttp;
}

int32_t Http_BuildFileResult(const HttpRequestResult& result, int32_t* outMap)
{
    char* path = static_cast<char*>(result.userData);
    bool written = false;
    if (result.success && path && *path)
        written = File_SaveToSaveArea(path, result.data, result.data ? result.length : 0);
    *outMap = MakeResultMap(result, path ? path : "", 0, false, written ? 0 : -1, false);
    delete[] path;
    return kAsyncEventHttp;
}

int32_t Http_BuildBufferResult(const HttpRequestResult& result, int32_t* outMap)
{
    double position = 0;
    if (IBuffer* b = Buffer_Get(result.buffer)) {
        if (result.data && result.length > 0) {
            const int32_t at = b->Tell();
            Buffer_CopyFromMemory(b, result.data, result.length, 0, result.length, at, true, false, false);
            b->Seek(0, int64_t(at) + result.length);
        }
        position = b->Tell();
        if (--b->m_AsyncRefCount < 0) {
            KZ_DEBUG_PRINTF("Decrementing buffer ref count to less than zero\n");
            b->m_AsyncRefCount = 0;
        }
    }
    *outMap = MakeResultMap(result, nullptr, position, true, result.success ? 0 : -1, true);
    return kAsyncEventHttp;
}

void Http_DropResult(HttpResultBuilder builder, void* userData, int32_t buffer)
{
    if (builder == Http_BuildFileResult) delete[] static_cast<char*>(userData);
    if (builder == Http_BuildBufferResult)
        if (IBuffer* b = Buffer_Get(buffer); b && b->m_AsyncRefCount > 0) --b->m_AsyncRefCount;
}

void Http_SetTransport(const HttpTransport* transport)
{
    if (transport && transport->get && transport->post && transport->request) s_transport = *transport;
    else s_transport = HttpTransport{UnavailableGet, UnavailablePost, UnavailableRequest};
}

// ---- built-ins ----

void F_http_get(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (Runner_RefusedInWallpaper("http_get")) return;
    MarkUsed();
    SetId(r, -1);
    const char* url = KZGS(a, 0);
    if (!HttpUrl(url)) return;
    SetId(r, s_transport.get(url, Http_BuildTextResult, nullptr, HTTP_GetConnectTimeout()));
}

// http_get_file(url, local name): the body is written to the name in the save area.
void F_http_get_file(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (Runner_RefusedInWallpaper("http_get_file")) return;
    MarkUsed();
    SetId(r, -1);
    const char* url = KZGS(a, 0);
    // A name ending in a separator names a folder: written as a file it would stand where the
    // folder belongs. Such a download writes nothing and its event fails.
    const char* name = KZGS(a, 1);
    const std::string path = File_NameEndsInSeparator(name) ? std::string() : File_ResolveForWrite(name);
    if (!HttpUrl(url)) return;
    if (!path.empty()) File_CreateDirectoryForPath(path.c_str());
    char* copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    const int32_t id = s_transport.get(url, Http_BuildFileResult, copy, HTTP_GetConnectTimeout());
    if (id < 0) delete[] copy;
    SetId(r, id);
}

void F_http_post_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (Runner_RefusedInWallpaper("http_post_string")) return;
    MarkUsed();
    SetId(r, -1);
    const char* url = KZGS(a, 0);
    const char* body = KZGS(a, 1);
    if (!HttpUrl(url)) return;
    SetId(r, s_transport.post(url, body, Http_BuildTextResult, nullptr, HTTP_GetConnectTimeout()));
}

// http_request(url, method, header map, body): the body is a string, or a buffer (its used bytes;
// an empty buffer receives the response instead). A "Content-Length" entry smaller than the body
// shortens it; the line is always written with the number of bytes that are sent (once, however
// many such entries the map holds), so the server never waits for bytes that do not come nor
// reads what follows the body as a request of its own.
void F_http_request(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (Runner_RefusedInWallpaper("http_request")) return;
    MarkUsed();
    SetId(r, -1);
    const char* url = KZGS(a, 0);
    const std::string method = KZGS(a, 1);
    const int32_t headerMap = KZGI32(a, 2);
    const bool stringBody = a[3].Kind() == VALUE_STRING;
    const char* text = stringBody ? RValue_StringOrEmpty(&a[3]) : nullptr;
    int32_t bufferIndex = -1;
    IBuffer* buffer = nullptr;
    if (!stringBody) {
        bufferIndex = KZGRefCheck(a, 3, kRefTagBuffer, nullptr, true);
        buffer = Buffer_Get(bufferIndex);
    }
    // The bytes there are to send: the text, the buffer's used bytes, or none.
    int32_t bodyLength = 0;
    if (text) bodyLength = int32_t(std::min<size_t>(std::strlen(text), size_t(INT32_MAX)));
    else if (buffer) bodyLength = buffer->UsedSize();
    struct Line {
        std::string key, value;
        bool length;
    };
    std::vector<Line> lines;
    bool ownCookies = false;
    {
        DSLockScope lock;
        if (CDS_Map* map = DS_GetMap(headerMap)) {
            for (DSMapNode* n = map->FirstEntry(); n; n = map->After(n)) {
                std::string key = KZGS(&n->key, 0);
                std::string value = KZGS(&n->value, 0);
                if (HasLineBreak(key.c_str()) || HasLineBreak(value.c_str())) {
                    KZ_DEBUG_PRINTF("http_request: header \"%s\" holds a line break and is not sent\n", key.c_str());
                    continue;
                }
                const bool length = EqualNoCase(key.c_str(), "Content-Length");
                if (length) {
                    const long long given = std::atoll(value.c_str());
                    if (given < 0 || given > INT32_MAX) {
                        KZ_DEBUG_PRINTF("http_request: Content-Length %s is not a length and is not sent\n",
                                        value.c_str());
                        continue;
                    }
                    if (given < bodyLength) bodyLength = int32_t(given);
                }
                if (EqualNoCase(key.c_str(), "Cookie")) ownCookies = true;
                lines.push_back({std::move(key), std::move(value), length});
            }
        }
    }
    std::string headers;
    bool lengthWritten = false;
    for (const Line& line : lines) {
        if (line.length && lengthWritten) continue;
        headers += line.key + ": " + (line.length ? std::to_string(bodyLength) : line.value) + "\r\n";
        lengthWritten = lengthWritten || line.length;
    }
    if (!HttpUrl(url)) return;
    int32_t id = -1;
    if (text) {
        id = s_transport.request(url, method.c_str(), headers.c_str(), text, bodyLength, Http_BuildTextResult, -1,
                                 nullptr, HTTP_GetConnectTimeout(), ownCookies);
    } else if (buffer && buffer->UsedSize() > 0) {
        id = s_transport.request(url, method.c_str(), headers.c_str(), buffer->Data(), bodyLength, Http_BuildTextResult,
                                 -1, nullptr, HTTP_GetConnectTimeout(), ownCookies);
    } else if (buffer) {
        ++buffer->m_AsyncRefCount;
        id = s_transport.request(url, method.c_str(), headers.c_str(), nullptr, -1, Http_BuildBufferResult,
                                 bufferIndex, nullptr, HTTP_GetConnectTimeout(), ownCookies);
        if (id < 0) --buffer->m_AsyncRefCount;
    } else {
        id = s_transport.request(url, method.c_str(), headers.c_str(), nullptr, 0, Http_BuildTextResult, -1, nullptr,
                                 HTTP_GetConnectTimeout(), ownCookies);
    }
    SetId(r, id);
}

// http_set_connect_timeout(ms): kept within 1 to 600000.
void F_http_set_connect_timeout(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (Runner_RefusedInWallpaper("http_set_connect_timeout")) return;
    const int64_t ms = KZGI64(a, 0);
    HTTP_SetConnectTimeout(ms >= 600001 ? 600000 : ms <= 0 ? 1 : int32_t(ms));
}

void F_http_get_connect_timeout(R& r, CInstance*, CInstance*, int32_t, R*)
{
    if (Runner_RefusedInWallpaper("http_get_connect_timeout")) return;
    RValue_Free(&r);
    r.flags = 0;
    r.kind = VALUE_INT32;
    r.v64 = 0;
    r.v32 = HTTP_GetConnectTimeout();
}

// The cross-origin mode has no meaning on this system: it is accepted and not kept.
void F_http_set_request_crossorigin(R&, CInstance*, CInstance*, int32_t, R*)
{
    Runner_RefusedInWallpaper("http_set_request_crossorigin");
}

void F_http_get_request_crossorigin(R& r, CInstance*, CInstance*, int32_t, R*)
{
    if (Runner_RefusedInWallpaper("http_get_request_crossorigin")) return;
    RValue_SetString(&r, "");
}
