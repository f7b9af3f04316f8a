/*
 * Connects the script HTTP functions and the sprite loader to one request layer through function
 * pointers handed over at install time. Starting a request allocates a Carried record that travels
 * as the request's user pointer. A process callback turns the request's outcome into the result
 * form its caller expects, and Cleanup frees the record. When a request cannot be started, the
 * starting function frees the record itself through Drop.
 */
#include "runner/run/HttpBridge.h"

#include "runner/function/Function_Http.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/HttpRequest.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// What a request carries for its completion: the caller's builder or completion, its own data and
// the response buffer of http_request. Deleted by the record's clean-up.
struct Carried {
    HttpResultBuilder builder = nullptr;
    SpriteHttpProcess spriteProcess = nullptr;
    SpriteHttpCleanup spriteCleanup = nullptr;
    void* user = nullptr;
    int32_t buffer = -1;
    bool built = false;  // the builder ran (it owns what it was handed from then on)
};

int32_t Received(const HTTP_REQ_CONTEXT* r)
{
    // Read once, so the value tested is the value returned. A count outside the block gives 0, not
    // a clamped length: with m_BlockSize 4096, 4096 is kept and 4097 becomes 0.
    const int32_t n = r->m_Received.load();
    return r->m_pData && n > 0 && n <= r->m_BlockSize ? n : 0;
}

int32_t ProcessBuiltin(HTTP_REQ_CONTEXT* r, void* user, int32_t* outMap)
{
    auto* c = static_cast<Carried*>(user);
    *outMap = -1;
    if (!c || !c->builder) return -1;
    // Set before the call, so Drop does not also pass the user data and buffer to Http_DropResult.
    c->built = true;
    HttpRequestResult result;
    result.id = r->m_ID;
    result.url = r->m_pURL ? r->m_pURL : "";
    result.length = Received(r);
    result.data = result.length > 0 ? r->m_pData : nullptr;
    result.httpStatus = r->m_HttpStatus.load();
    result.responseHeaders = r->EventResponseHeaders();
    result.success = r->m_Done.load() == 1;
    result.userData = c->user;
    result.buffer = c->buffer;
    return c->builder(result, outMap);
}

int32_t ProcessSprite(HTTP_REQ_CONTEXT* r, void* user, int32_t* outMap)
{
    auto* c = static_cast<Carried*>(user);
    *outMap = -1;
    if (!c || !c->spriteProcess) return -1;
    SpriteHttpResult result;
    result.url = r->m_pURL;
    // Unless m_Done is 1 the status becomes 0, even if one had arrived. ProcessBuiltin passes the
    // status unchanged and reports the outcome in success.
    result.httpStatus = r->m_Done.load() == 1 ? r->m_HttpStatus.load() : 0;
    result.size = Received(r);
    result.data = result.size > 0 ? r->m_pData : nullptr;
    return c->spriteProcess(result, c->user, outMap);
}

// What a request carried, once it is over: a builder that never ran is told so.
void Drop(Carried* c)
{
    if (c->builder && !c->built) Http_DropResult(c->builder, c->user, c->buffer);
    if (c->spriteCleanup) c->spriteCleanup(c->user);
    delete c;
}

void Cleanup(HTTP_REQ_CONTEXT* r)
{
    auto* c = static_cast<Carried*>(r->m_pUserData);
    if (!c) return;
    // Cleared before the record is deleted, so a repeated call finds null and returns.
    r->m_pUserData = nullptr;
    Drop(c);
}

int32_t Get(const char* url, HttpResultBuilder builder, void* userData, int32_t timeoutMs)
{
    // Peeked before the start, while the next id is still the one this request would take. It is
    // returned even if the start fails; a builder then hears of the failure through Drop.
    const int32_t id = Async_PeekRequestId();
    Carried* c = new Carried{builder, nullptr, nullptr, userData, -1};
    if (!HTTP_Get(url, ProcessBuiltin, Cleanup, c, timeoutMs)) Drop(c);
    return id;
}

int32_t Post(const char* url, const char* body, HttpResultBuilder builder, void* userData, int32_t timeoutMs)
{
    const int32_t id = Async_PeekRequestId();
    Carried* c = new Carried{builder, nullptr, nullptr, userData, -1};
    if (!HTTP_Post(url, body, ProcessBuiltin, Cleanup, c, timeoutMs)) Drop(c);
    return id;
}

int32_t Request(const char* url, const char* method, const char* headers, const void* body, int32_t bodyLength,
                HttpResultBuilder builder, int32_t responseBuffer, void* userData, int32_t timeoutMs, bool ownCookies)
{
    const int32_t id = Async_PeekRequestId();
    Carried* c = new Carried{builder, nullptr, nullptr, userData, responseBuffer};
    if (!HTTP_Request(url, method, headers, body, ProcessBuiltin, Cleanup, c, timeoutMs, bodyLength, ownCookies))
        Drop(c);
    return id;
}

bool SpriteGet(const char* url, SpriteHttpProcess process, SpriteHttpCleanup cleanup, void* user)
{
    Carried* c = new Carried{nullptr, process, cleanup, user, -1};
    if (!HTTP_Get(url, ProcessSprite, Cleanup, c, HTTP_GetConnectTimeout())) {
        // The cleanup, if given, has run on user before false is returned, so the caller must not
        // release it again.
        Drop(c);
        return false;
    }
    return true;
}

} // namespace

void HttpBridge_Install()
{
    HttpTransport transport;
    transport.get = Get;
    transport.post = Post;
    transport.request = Request;
    Http_SetTransport(&transport);
    Sprite_SetHttpGet(SpriteGet);
}
