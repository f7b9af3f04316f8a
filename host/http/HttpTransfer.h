// One HTTP exchange over libcurl, run to its end on the calling thread (the runner gives each
// request a thread of its own).
//
// Safety rules of every transfer:
//  - only http and https, for the request and for every redirect it follows; a redirect from
//    https never leads to plain http;
//  - peer and host verification of TLS are always on;
//  - "http://host:443/..." goes over TLS, as a secure port implies;
//  - the method must be an HTTP token and header lines are sent one by one (a CR or LF inside a
//    caller's text can never start a line of its own);
//  - error texts carry curl's message and the operation's name, never the URL (which may hold a
//    user name and password).
// A trust file (Http_SetTrustFile) names the certificates a program trusts in place of the default
// bundle file. With KZ_HTTP_LOOPBACK_ONLY=1 in the environment (every test sets it) a transfer
// reaches only 127.0.0.1 and ::1: any other host, and any connection (a redirect's, a proxy's) to
// another address, is refused: the transfer fails with an error naming the guard ("HttpError: ...").
// Cookies live in memory only, in one jar shared by every transfer that does not ask for none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr;

enum class HttpKind {
    kGet,      // GET, no body
    kPost,     // POST with "Content-Type: application/x-www-form-urlencoded"
    kRequest,  // the caller's method, header lines and body
};

struct HttpTransferRequest {
    HttpKind kind = HttpKind::kGet;
    std::string url;
    std::string method;      // kRequest only
    std::string headerText;  // kRequest only: lines separated by CR LF
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
    bool noCookies = false;
    int32_t connectTimeoutMs = 0;  // 0 or less: curl's own
    // Once connected, a transfer during which fewer than one byte moves in this many seconds
    // (a server that accepts and never answers, or stops mid-body) fails with "timed out"; 0 or
    // less: it may wait for ever.
    int32_t stallSeconds = 0;
};

// What a transfer reports while it runs (all on the transfer's thread).
class IHttpTransferSink {
public:
    virtual ~IHttpTransferSink() = default;
    // The request is about to be sent.
    virtual void OnOpened() {}
    // The final response's head: status code, its header lines as received (CR LF separated, the
    // status line first) and the announced content length (-1 when none or not a valid number).
    // Returns false to abort the transfer (e.g. a length the receiver cannot hold).
    virtual bool OnResponse(int32_t httpStatus, const std::string& headerText, int64_t contentLength) = 0;
    // A piece of the body; false aborts the transfer.
    virtual bool OnBody(const uint8_t* bytes, size_t length) = 0;
    // Polled about once a second and between pieces; true aborts the transfer.
    virtual bool ShouldAbort() { return false; }
};

struct HttpTransferResult {
    bool ok = false;        // the whole response was read
    std::string error;      // "<operation>: <message>" when not ok
};

// Runs one transfer. Operation names of the errors: "InternetOpen" (no curl session),
// "InternetCanonicalizeUrl" (a URL that cannot be read), "InternetConnect" (scheme refused, name
// not resolved, connection failed or timed out), "HttpOpenRequest" (a method that is not a
// token), "HttpSendRequest" (TLS, sending, or a response that never came), "InternetReadFile"
// (the body broke off, or the receiver refused it).
HttpTransferResult Http_Perform(const HttpTransferRequest& request, IHttpTransferSink& sink);

// Canonical form of a URL as the transfer uses it: spaces, control and non-ASCII bytes
// percent-encoded; scheme http or https (any case), else false with the reason in *error;
// "http" with port 443 becomes "https". Never prints the URL.
bool Http_PrepareUrl(const std::string& url, std::string* out, std::string* error);
// The value of the last "Content-Length" header of the text (any case), when it is all decimal
// digits (spaces around allowed) and at most 2^62; else -1.
int64_t Http_ParseContentLength(const std::string& headerText);
// Whether the method is an HTTP token (RFC 9110: letters, digits and !#$%&'*+-.^_`|~), not empty.
bool Http_IsToken(const std::string& method);
// Opens the process-wide curl session once; false when it cannot be had.
bool Http_Initialise();
// The PEM file of trusted certificates for every later transfer; "" for the default bundle.
void Http_SetTrustFile(const std::string& path);
// Whether the loopback guard (KZ_HTTP_LOOPBACK_ONLY=1) lets a transfer reach the host of a
// canonical URL (as Http_PrepareUrl makes it).
bool Http_LoopbackGuardAllows(const std::string& canonicalUrl);
// Whether a socket address is 127.0.0.1 or ::1, the only ones a guarded transfer connects to.
bool Http_IsLoopbackAddress(const sockaddr* address);
// Empties the shared cookie jar (tests).
void Http_ClearCookies();
// The user agent every request sends.
constexpr const char* kHttpUserAgent = "Vexlo HTTP";
