// HTTP exchanges over libcurl (see HttpTransfer.h).
#include "host/http/HttpTransfer.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Header text of one response beyond this is refused (curl limits single lines already).
constexpr size_t kMaxHeaderBytes = 1u << 20;

// The flag makes one thread run the set-up while others wait in call_once, so g_initOk and g_share
// can be read without a lock once GlobalInit has returned.
std::once_flag g_initOnce;
bool g_initOk = false;
// Holds the cookies common to all transfers that take part. It stays null if libcurl cannot make
// it, and transfers then run without cookies.
CURLSH* g_share = nullptr;
// One mutex for each kind of shared data, indexed by libcurl's own enum value.
std::mutex g_shareLocks[CURL_LOCK_DATA_LAST];

// Guards g_trustFile, which one thread may set while another is starting a transfer.
std::mutex g_trustLock;
std::string g_trustFile;

// The environment is read at each call, and only the exact value "1" switches the restriction on.
bool LoopbackOnly()
{
    const char* e = std::getenv("KZ_HTTP_LOOPBACK_ONLY");
    return e && std::strcmp(e, "1") == 0;
}

// Every socket a guarded transfer opens (the first connection, a redirect's, a proxy's) goes to a
// loopback address or is not opened.
curl_socket_t OpenGuardedSocket(void*, curlsocktype, curl_sockaddr* address)
{
    // The test is on the resolved address libcurl is about to use, not on a host name, so it also
    // holds for names that resolve elsewhere.
    if (!Http_IsLoopbackAddress(&address->addr)) {
        // The transfer then fails with curl's own message; this line says why.
        std::fprintf(stderr, "HttpError: a connection to an address other than 127.0.0.1 and ::1 was refused "
                             "(KZ_HTTP_LOOPBACK_ONLY)\n");
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by a program this process starts.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The access kind is ignored: readers and writers both take the mutex exclusively, which is
// stricter than libcurl asks but correct.
void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) g_shareLocks[data].lock();
}
void ShareUnlock(CURL*, curl_lock_data data, void*)
{
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) g_shareLocks[data].unlock();
}

bool GlobalInit()
{
    std::call_once(g_initOnce, [] {
        // A failure here is final for the process: the once flag is spent, so later calls return
        // false without another try.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
        g_share = curl_share_init();
        if (g_share) {
            curl_share_setopt(g_share, CURLSHOPT_LOCKFUNC, ShareLock);
            curl_share_setopt(g_share, CURLSHOPT_UNLOCKFUNC, ShareUnlock);
            // Only cookies are shared; connections and other caches stay with each handle.
            curl_share_setopt(g_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        g_initOk = true;
    });
    return g_initOk;
}

// The text need not end in a NUL, as libcurl's header data does not; length is the only bound.
bool StartsWithNoCase(const char* text, size_t length, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i])) return false;
    return true;
}

// State of one exchange. It lives on the stack of Http_Perform and reaches the callbacks as their
// user pointer, so it must outlast curl_easy_perform. The flags record why a callback stopped the
// transfer, which libcurl's result code alone does not tell.
struct Transfer {
    IHttpTransferSink* sink = nullptr;
    CURL* handle = nullptr;
    std::string headers;      // the current response's head
    bool responseStarted = false;
    bool refused = false;     // the sink refused the response
    bool headersTooLarge = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    Transfer* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Each response (a redirect, an interim 100, the final one) starts with its status line.
    if (StartsWithNoCase(data, length, "HTTP/")) t->headers.clear();
    // The limit applies to one response's head, because a new status line has just emptied the
    // text.
    if (t->headers.size() + length > kMaxHeaderBytes) {
        t->headersTooLarge = true;
        // A return value other than the given length makes libcurl end the transfer with a write
        // error; headersTooLarge later selects the right message.
        return 0;
    }
    t->headers.append(data, length);
    return length;
}

// The final response's head, once: at its first body byte, or at the end of a bodiless one.
bool StartResponse(Transfer* t)
{
    // Later calls repeat the first verdict without calling the sink again, so every body chunk can
    // pass through here.
    if (t->responseStarted) return !t->refused;
    t->responseStarted = true;
    long code = 0;
    if (curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) code = 0;
    // The length handed over is -1 when the head gives none that is usable, so the sink has to
    // cope with an unknown size.
    if (!t->sink->OnResponse(int32_t(code), t->headers, Http_ParseContentLength(t->headers))) t->refused = true;
    return !t->refused;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    Transfer* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (!StartResponse(t)) return 0;
    // An empty chunk is not passed on; returning its length of 0 still counts as success.
    if (length > 0 && !t->sink->OnBody(reinterpret_cast<const uint8_t*>(data), length)) {
        t->refused = true;
        return 0;
    }
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Any nonzero value makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. It calls this while
    // waiting too, so a stop request also takes effect when no data arrives.
    return static_cast<Transfer*>(user)->sink->ShouldAbort() ? 1 : 0;
}

// The caller's header text as separate lines: every CR and LF ends a line, so nothing inside the
// text can start a line of its own; empty lines and lines without a name are dropped.
curl_slist* HeaderLines(const std::string& text, curl_slist* list)
{
    size_t start = 0;
    while (start < text.size()) {
        // A CR LF pair yields one extra empty line. "A: 1\r\nB: 2" splits into "A: 1", an empty
        // line and "B: 2", and the empty one falls to the colon test.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // The semicolon counts as well because libcurl takes "Name;" as a header to be sent with
        // an empty value.
        const size_t colon = line.find_first_of(":;");
        // A line with a NUL inside is dropped, since c_str() would hand libcurl only the part
        // before it.
        if (colon != std::string::npos && colon > 0 && line.find('\0') == std::string::npos) {
            // On failure libcurl returns null and leaves the old list intact; keeping that pointer
            // loses this one line but not the list.
            curl_slist* grown = curl_slist_append(list, line.c_str());
            if (grown) list = grown;
        }
        start = end + 1;
    }
    return list;
}

std::string Message(CURLcode code, const char* buffer)
{
    // The buffer usually has more detail, such as the host name, than the fixed text for the code.
    return (buffer && *buffer) ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

// Which step of a request a curl failure belongs to.
const char* Operation(CURLcode code, const Transfer& t)
{
    // Reads timing from the handle, so it has to run before the handle is cleaned up.
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return "InternetCanonicalizeUrl";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return "InternetConnect";
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(t.handle, CURLINFO_CONNECT_TIME_T, &connected);
        // A connect time of zero means the time ran out before any connection stood; otherwise the
        // timeout belongs to sending or reading.
        if (connected == 0) return "InternetConnect";
        break;
    }
    default:
        break;
    }
    // Once the head has gone to the sink the failure is one of reading; before that it is one of
    // sending.
    return t.responseStarted ? "InternetReadFile" : "HttpSendRequest";
}

}  // namespace

// Keeps spaces and line breaks out of the request line: "PATCH" passes, "GET /x" and an empty
// method do not.
bool Http_IsToken(const std::string& method)
{
    if (method.empty()) return false;
    for (unsigned char c : method) {
        if (std::isalnum(c)) continue;
        // strchr also finds the terminating NUL of its list, so a zero byte would pass without the
        // second test.
        if (!std::strchr("!#$%&'*+-.^_`|~", c) || c == 0) return false;
    }
    return true;
}

// Works on the head of a single response. Returns -1 when the field is absent, malformed, too
// large or contradictory, and the number of bytes otherwise.
int64_t Http_ParseContentLength(const std::string& text)
{
    int64_t found = -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const char* line = text.data() + start;
        const size_t length = end - start;
        // Moved on before the checks, because the continue statements below would otherwise read
        // the same line forever.
        start = end + 1;
        static const char kName[] = "content-length";
        const size_t nameLength = sizeof kName - 1;
        if (!StartsWithNoCase(line, length, kName)) continue;
        size_t i = nameLength;
        while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Requiring the colon here skips longer names that merely begin alike, such as
        // "Content-Length-Hint: 5".
        if (i >= length || line[i] != ':') continue;
        ++i;
        while (i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
        int64_t value = 0;
        size_t digits = 0;
        bool valid = true;
        for (; i < length && std::isdigit((unsigned char)line[i]); ++i, ++digits) {
            // Tested before multiplying, so value * 10 + 9 stays far inside int64_t.
            // 4611686018427387905 gets through digit by digit and is then refused by the final
            // test against 2^62.
            if (value > (int64_t(1) << 62) / 10) {
                valid = false;
                break;
            }
            value = value * 10 + (line[i] - '0');
        }
        while (valid && i < length && (line[i] == ' ' || line[i] == '\t')) ++i;
        // One malformed field makes the whole answer unknown. "12, 12" stops at the comma with i
        // short of length and gives -1.
        if (!valid || digits == 0 || i != length || value > (int64_t(1) << 62)) return -1;
        // Two lengths that disagree make the length unknown.
        if (found >= 0 && found != value) return -1;
        found = value;
    }
    return found;
}

// Trims the text, escapes bytes that may not stand in a URL, supplies a scheme, and lets libcurl
// parse and rewrite the result. *out is filled only on success; *error is empty then and names the
// failed step otherwise.
bool Http_PrepareUrl(const std::string& url, std::string* out, std::string* error)
{
    out->clear();
    error->clear();
    size_t first = 0, last = url.size();
    while (first < last && (url[first] == ' ' || url[first] == '\t' || url[first] == '\r' || url[first] == '\n'))
        ++first;
    while (last > first && (url[last - 1] == ' ' || url[last - 1] == '\t' || url[last - 1] == '\r' ||
                            url[last - 1] == '\n'))
        --last;
    std::string text;
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = first; i < last; ++i) {
        const unsigned char c = (unsigned char)url[i];
        // Blanks, control bytes, DEL and non-ASCII bytes become %XX: a space gives %20 and the
        // bytes C3 A9 give %C3%A9. A percent sign is left alone, so text already escaped is not
        // escaped twice.
        if (c <= 0x20 || c >= 0x7F) {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 15];
        } else {
            text += char(c);
        }
    }
    // A URL without a scheme is an http URL.
    size_t s = 0;
    while (s < text.size() && (std::isalnum((unsigned char)text[s]) || text[s] == '+' || text[s] == '-' || text[s] == '.'))
        ++s;
    const bool hasScheme = s > 0 && std::isalpha((unsigned char)text[0]) && text.compare(s, 3, "://") == 0;
    if (!hasScheme) text = "http://" + text;

    CURLU* u = curl_url();
    if (!u) {
        *error = "InternetCanonicalizeUrl: out of memory";
        return false;
    }
    // The flag lets unknown schemes through the parser so that the scheme test below can refuse
    // them with its own message.
    CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) {
        *error = std::string("InternetCanonicalizeUrl: ") + curl_url_strerror(rc);
        curl_url_cleanup(u);
        return false;
    }
    char* scheme = nullptr;
    char* port = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_PORT, &port, 0);
    // Copied because the libcurl string is freed a few lines further on.
    const std::string schemeText = scheme ? scheme : "";
    const bool http = schemeText == "http", https = schemeText == "https";
    const bool securePort = port && std::strcmp(port, "443") == 0;
    curl_free(scheme);
    curl_free(port);
    if (!http && !https) {
        *error = "InternetConnect: Unsupported protocol";
        curl_url_cleanup(u);
        return false;
    }
    if (http && securePort) curl_url_set(u, CURLUPART_SCHEME, "https", 0);
    char* full = nullptr;
    rc = curl_url_get(u, CURLUPART_URL, &full, 0);
    if (rc != CURLUE_OK || !full) {
        *error = std::string("InternetCanonicalizeUrl: ") + curl_url_strerror(rc);
        curl_url_cleanup(u);
        return false;
    }
    *out = full;
    curl_free(full);
    curl_url_cleanup(u);
    return true;
}

bool Http_Initialise() { return GlobalInit(); }

void Http_SetTrustFile(const std::string& path)
{
    // Transfers already under way keep the path they copied at their start; the new one applies to
    // those that begin later.
    std::lock_guard<std::mutex> g(g_trustLock);
    g_trustFile = path;
}

bool Http_IsLoopbackAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) == INADDR_LOOPBACK;
    if (address->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

// Judges the URL's host as text before anything is opened. A name such as "localhost" is refused
// even though it would resolve to loopback. OpenGuardedSocket covers the connections this cannot
// foresee, such as those of redirects.
bool Http_LoopbackGuardAllows(const std::string& canonicalUrl)
{
    if (!LoopbackOnly()) return true;
    CURLU* u = curl_url();
    if (!u) return false;
    char* host = nullptr;
    // Starts as false, so a URL that cannot be parsed is refused.
    bool allowed = false;
    if (curl_url_set(u, CURLUPART_URL, canonicalUrl.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host)
        allowed = std::strcmp(host, "127.0.0.1") == 0 || std::strcmp(host, "[::1]") == 0;
    curl_free(host);
    curl_url_cleanup(u);
    return allowed;
}

void Http_ClearCookies()
{
    if (!GlobalInit() || !g_share) return;
    // The cookies belong to the share object, which is reached through a handle; this one exists
    // only to carry the command.
    CURL* h = curl_easy_init();
    if (!h) return;
    // Must come before the erase command, which would otherwise act on the handle's own cookies
    // and leave the shared ones.
    curl_easy_setopt(h, CURLOPT_SHARE, g_share);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(h, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(h);
}

// Runs one exchange and blocks until it ends, with the sink called on this same thread. The checks
// that can refuse a request come before the handle is made, so their early returns have nothing to
// free.
HttpTransferResult Http_Perform(const HttpTransferRequest& request, IHttpTransferSink& sink)
{
    HttpTransferResult result;
    if (!GlobalInit()) {
        result.error = "InternetOpen: libcurl could not be initialised";
        return result;
    }
    std::string url;
    if (!Http_PrepareUrl(request.url, &url, &result.error)) return result;
    if (!Http_LoopbackGuardAllows(url)) {
        result.error = "InternetConnect: HttpError: only 127.0.0.1 and ::1 may be reached (KZ_HTTP_LOOPBACK_ONLY)";
        return result;
    }
    // Only kRequest sends the caller's method; the other kinds fix their own.
    if (request.kind == HttpKind::kRequest && !Http_IsToken(request.method)) {
        result.error = "HttpOpenRequest: the method is not a valid HTTP token";
        return result;
    }
    CURL* h = curl_easy_init();
    if (!h) {
        result.error = "InternetOpen: no curl handle";
        return result;
    }
    Transfer t;
    t.sink = &sink;
    t.handle = h;
    // Zeroed so that an untouched buffer reads as no message. libcurl may write to it as long as
    // the handle exists.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Taken from the prepared URL, so an http URL moved to https by its port counts as secure.
    const bool secure = url.compare(0, 8, "https://") == 0;

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https may not be redirected down to http; one that starts on http
    // may go either way.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string trustFile;
    {
        // The path is copied inside a short scope so the lock is not held during the transfer.
        std::lock_guard<std::mutex> g(g_trustLock);
        trustFile = g_trustFile;
    }
    if (!trustFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, trustFile.c_str());
    if (LoopbackOnly()) curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OpenGuardedSocket);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kHttpUserAgent);
    // Keeps libcurl from using signals for its timeouts, which is needed when transfers run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 32768L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    if (request.connectTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    if (request.stallSeconds > 0) {
        // Less than 1 byte per second for stallSeconds ends the transfer as timed out. There is no
        // limit on the total time, so a slow but moving download can finish.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // libcurl leaves the progress callback uncalled unless this is 0, and ShouldAbort would then
    // never be asked.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // A request with noCookies is never tied to the share, so it neither sends the stored cookies
    // nor adds to them.
    if (!request.noCookies && g_share) {
        curl_easy_setopt(h, CURLOPT_SHARE, g_share);
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory only
    }

    // A body is sent at once, without waiting for "100 Continue".
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    static const char kEmpty[] = "";
    // The pointer must not be null even for an empty body, because libcurl would then fetch the
    // data through its read callback.
    const char* body = request.body ? reinterpret_cast<const char*>(request.body) : kEmpty;
    switch (request.kind) {
    case HttpKind::kGet:
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        break;
    case HttpKind::kPost:
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes; without it libcurl would measure the
        // data with strlen.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.bodyLength));
        // libcurl keeps this pointer without copying, so the caller's body has to stay valid until
        // the exchange is over.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body);
        break;
    case HttpKind::kRequest:
        headers = HeaderLines(request.headerText, headers);
        if (request.method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            // Tells libcurl that no body follows the head, so it does not wait for the length a
            // HEAD response may announce.
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else {
            // A POST sets its fields even at length 0, so it still goes out as a POST with an
            // empty body. Other methods take this path only when they have data.
            if (request.bodyLength > 0 || request.method == "POST") {
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.bodyLength));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body);
            }
            // Replaces only the verb. A PUT with data is sent like a POST under another name, and
            // a DELETE without data like a GET.
            if (request.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        break;
    }
    // libcurl does not copy the list, so it is freed only after the transfer.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    // Reached only when every check has passed; a request refused earlier returns without this
    // call.
    sink.OnOpened();
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        // A response without a body never reached OnBody, so the sink gets its head here. For
        // others this only repeats the earlier verdict.
        if (StartResponse(&t)) {
            result.ok = true;
        } else {
            result.error = "InternetReadFile: the response is too large to hold";
        }
    } else if (t.refused) {
        // The flags are tested before the code because libcurl reports both kinds of callback stop
        // as the same write error.
        result.error = "InternetReadFile: the response is too large to hold";
    } else if (t.headersTooLarge) {
        result.error = "HttpSendRequest: the response headers are too large";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        result.error = std::string(Operation(rc, t)) + ": the request was stopped";
    } else {
        // Gives the step and then the cause; a failed name lookup, for example, starts with
        // "InternetConnect: ".
        result.error = std::string(Operation(rc, t)) + ": " + Message(rc, errorBuffer);
    }
    // Both releases come after the messages are built, as Operation still queries the handle.
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return result;
}
