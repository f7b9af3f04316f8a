// The WebSocket client of host/net (see NetWebSocket.h).
#include "host/net/NetWebSocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>

#include "host/net/NetSocket.h"

namespace {

// Tested before each read of up to 4096 bytes, so the buffer may pass this by almost one read
// before Open gives up.
constexpr size_t kMaxResponseHead = 16384;
// Bounds how much of a refusal's body is read and logged, whatever Content-Length says.
constexpr size_t kMaxResponseBody = 65536;
// Longest single wait in Open and WriteAll before m_stop is looked at again, so it bounds how long
// a wait there can hold up the destructor's join.
constexpr int kPollSliceMs = 50;

std::string Base64(const uint8_t* data, size_t size)
{
    // EVP_EncodeBlock writes 4 characters per started group of 3 bytes and then a NUL, which is
    // what the extra byte is for. 16 bytes give 6 groups: 25 bytes reserved, 24 returned and kept
    // by the resize.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
    out.resize(size_t(n));
    return out;
}

std::string AcceptFor(const std::string& key)
{
    // The key goes in as its Base64 text, not as the 16 random bytes behind it; the constant is
    // the GUID RFC 6455 fixes for this purpose. The 20-byte SHA-1 digest becomes 28 characters.
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    return Base64(digest, sizeof digest);
}

bool IsIpLiteral(const std::string& host)
{
    // Sixteen bytes hold either family's result. The answer decides in Open whether the
    // certificate is matched by address or by name.
    uint8_t bytes[16];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

std::string Lower(std::string s)
{
    // ASCII letters only and independent of the locale, which is enough to compare HTTP header
    // names without regard to case.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

void NetWebSocket_Mask(uint8_t* data, size_t size, const uint8_t key[4], size_t phase)
{
    // Turning the key by the phase first lets both loops below start at key position 0. With phase
    // 1 the bytes k0 k1 k2 k3 become k1 k2 k3 k0.
    uint8_t rotated[4];
    for (int i = 0; i < 4; ++i) rotated[i] = key[(phase + size_t(i)) & 3];
    uint32_t k32;
    std::memcpy(&k32, rotated, 4);
    // The key repeats every 4 bytes, so two copies cover one 8-byte word. Key and data are both
    // loaded with memcpy, so the result does not depend on the machine's byte order and the data
    // needs no alignment.
    const uint64_t k64 = uint64_t(k32) | uint64_t(k32) << 32;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        w ^= k64;
        std::memcpy(data + i, &w, 8);
    }
    // At most 7 bytes are left. i is a multiple of 8 here, so i & 3 carries on at the right key
    // byte.
    for (; i < size; ++i) data[i] ^= rotated[i & 3];
}

void NetWebSocket_EncodeMasked(std::vector<uint8_t>* out, int opcode, const void* data, size_t size, const uint8_t key[4])
{
    // 0x80 is FIN: each message goes out as a single frame, never in fragments.
    out->push_back(uint8_t(0x80 | opcode));
    if (size <= 125) {
        // The high bit of the second byte says a mask key follows, which the protocol demands of
        // clients. A 5-byte text message is 0x81 0x85, 4 key bytes and 5 masked bytes, 11 in all.
        out->push_back(uint8_t(0x80 | size));
    } else if (size < 65536) {
        // 126 announces a 16-bit big-endian length: 300 bytes are written as 0xFE 0x01 0x2C.
        out->push_back(0x80 | 126);
        out->push_back(uint8_t(size >> 8));
        out->push_back(uint8_t(size));
    } else {
        // 127 announces a 64-bit big-endian length, used from 65536 bytes up.
        out->push_back(0x80 | 127);
        for (int i = 0; i < 8; ++i) out->push_back(uint8_t(uint64_t(size) >> (56 - 8 * i)));
    }
    out->insert(out->end(), key, key + 4);
    // Kept as an offset because the insert below may move the vector's storage. Masking starts
    // here, leaving the header, the key and anything already in the vector untouched.
    const size_t at = out->size();
    if (size > 0) out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    NetWebSocket_Mask(out->data() + at, size, key);
}

NetWebSocketReader::Result NetWebSocketReader::Next(uint8_t* data, size_t size, size_t* at, const uint8_t** payload,
                                                    size_t* length)
{
    // Goes round again after an unfinished fragment or a pong, so one call may consume several
    // frames before it has something to return.
    for (;;) {
        const size_t left = size - *at;
        if (left < 2) return kNeedMore;
        uint8_t* h = data + *at;
        // First byte: FIN in the top bit, opcode in the low four. Second byte: mask flag in the
        // top bit, then a 7-bit length or one of the markers 126 and 127.
        const int opcode = h[0] & 0x0F;
        const bool fin = (h[0] & 0x80) != 0;
        const bool masked = (h[1] & 0x80) != 0;
        uint64_t n = h[1] & 0x7F;
        size_t header = 2;
        if (n == 126) {
            if (left < 4) return kNeedMore;
            n = uint64_t(h[2]) << 8 | h[3];
            header = 4;
        } else if (n == 127) {
            if (left < 10) return kNeedMore;
            n = 0;
            for (int i = 0; i < 8; ++i) n = n << 8 | h[2 + i];
            header = 10;
        }
        // Refuses reserved opcodes (3-7 and 11-15), control frames that are fragmented or longer
        // than 125 bytes, a continuation with no message begun, and a new text or binary frame
        // while one is still being joined.
        if ((opcode >= 3 && opcode <= 7) || opcode > 10 || (opcode >= 8 && (!fin || n > 125)) ||
            (opcode == 0 && !inMessage) || ((opcode == 1 || opcode == 2) && inMessage))
            return kMalformed;
        // Judged from the header alone, so an oversized frame is refused before its payload is
        // buffered. The first test also keeps the sum in the second from overflowing: n may be
        // anything up to 2^64 - 1. Fragments count together, so with a limit of 100 a 60-byte
        // fragment followed by a 50-byte one is too long.
        if (n > uint64_t(maxMessage) || (opcode <= 2 && uint64_t(message.size()) + n > uint64_t(maxMessage)))
            return kTooLong;
        const size_t keyBytes = masked ? 4 : 0;
        // The header is subtracted from what is left instead of being added to n. Nothing has been
        // changed up to here, so the caller can append bytes and call again with the same
        // position.
        if (left < header + keyBytes || left - header - keyBytes < n) return kNeedMore;
        uint8_t* bytes = h + header + keyBytes;
        // Reached only with the whole frame present and just before *at moves past it, so no
        // payload is unmasked twice.
        if (masked) NetWebSocket_Mask(bytes, size_t(n), h + header);
        *at += header + keyBytes + size_t(n);
        if (opcode <= 2) {
            // A continuation (opcode 0) keeps the type its first fragment set.
            if (opcode != 0) {
                text = opcode == 1;
                inMessage = true;
            }
            // Appends to whatever is in message, so the caller must have emptied it after the
            // previous kMessage or two messages would run together.
            message.insert(message.end(), bytes, bytes + n);
            if (!fin) continue;
            inMessage = false;
            return kMessage;
        }
        // A pong needs no answer. Control frames may arrive between fragments; they leave message
        // and inMessage alone.
        if (opcode == 10) continue;
        *payload = bytes;
        *length = size_t(n);
        return opcode == 9 ? kPing : kClose;
    }
}

// The connection: a non-blocking descriptor, with TLS over it for secure URLs. Every wait is cut in
// slices so a stop request is seen.
struct NetWebSocket::Io {
    NetWebSocket* owner;
    NetHandle fd = kNetNoHandle;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;

    // SSL_set_fd does not hand over ownership of the descriptor, so it is closed here separately.
    // The pointers may be null and the descriptor unset when Open gave up early.
    ~Io()
    {
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
        if (fd != kNetNoHandle) Net_Close(fd);
    }
    bool Stopping()
    {
        std::lock_guard<std::mutex> g(owner->m_lock);
        return owner->m_stop;
    }
    // Waits for the descriptor (events) or the wake descriptor; false when stopping.
    bool Wait(short events)
    {
        // Which descriptor became ready is not reported, and a timeout also returns true: callers
        // must retry their operation in a loop.
        pollfd p[2] = {{fd, events, 0}, {owner->m_wake, POLLIN, 0}};
        poll(p, 2, kPollSliceMs);
        return !Stopping();
    }
    // Bytes read, 0 when nothing waits, -1 at the end of the stream or on an error.
    int Read(uint8_t* buffer, int size)
    {
        if (ssl) {
            // SSL_get_error also looks at the thread's error queue, so an old entry left there
            // could make a plain retry look like a failure.
            ERR_clear_error();
            const int n = SSL_read(ssl, buffer, size);
            if (n > 0) return n;
            const int e = SSL_get_error(ssl, n);
            return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
        }
        const int32_t n = Net_Recv(fd, buffer, size, 0);
        // A plain recv of 0 is the peer's orderly end of stream and falls through to -1; 0 is
        // returned only for "nothing yet".
        if (n > 0) return n;
        if (n < 0 && Net_WouldBlock(Net_LastError())) return 0;
        return -1;
    }
    // OpenSSL may already hold decrypted bytes taken off the socket. poll() cannot see those, so
    // Pump must ask here before it sleeps.
    bool Pending() { return ssl && SSL_pending(ssl) > 0; }
    bool WriteAll(const uint8_t* data, size_t size)
    {
        // Returns only when everything is written, the connection fails or a stop is requested.
        // After a wait `at` has not moved, so SSL_write is repeated with the same pointer and
        // length, as OpenSSL requires.
        size_t at = 0;
        while (at < size) {
            int n;
            short wait = POLLOUT;
            if (ssl) {
                ERR_clear_error();
                n = SSL_write(ssl, data + at, int(size - at));
                if (n <= 0) {
                    const int e = SSL_get_error(ssl, n);
                    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
                    // TLS may need to read before it can go on writing; waiting for POLLOUT then
                    // would wake at once without helping.
                    if (e == SSL_ERROR_WANT_READ) wait = POLLIN;
                }
            } else {
                n = Net_Send(fd, data + at, int32_t(size - at), 0);
                if (n < 0 && !Net_WouldBlock(Net_LastError())) return false;
            }
            if (n > 0) at += size_t(n);
            else if (!Wait(wait)) return false;
        }
        return true;
    }
};

NetWebSocket::NetWebSocket(NetWebSocketConfig config) : m_config(std::move(config))
{
    // Non-blocking, so neither the writers nor Pump's read of the counter can hang on it.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        Log("Socket(%d): WebSocket worker could not be started (error code %d)\n", m_config.id, errno);
        // Set without m_stateLock because no worker exists yet. Send then refuses and WaitState
        // returns at once.
        m_state = 2;
        return;
    }
    // Started last, as the worker uses m_wake and the configuration from its first steps.
    m_worker = std::thread([this] { Run(); });
}

NetWebSocket::~NetWebSocket()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    // Pump sleeps in poll() without a timeout, so setting m_stop alone would leave the join below
    // waiting until the server sent something.
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t w = write(m_wake, &one, sizeof one);
    }
    if (m_worker.joinable()) m_worker.join();
    // Closed after the join because the worker polls this descriptor until it ends.
    if (m_wake >= 0) close(m_wake);
}

void NetWebSocket::Log(const char* format, ...)
{
    if (!m_config.log) return;
    // Text beyond 1023 characters is cut, its newline included. The callback runs on whichever
    // thread called Log: the worker, or the caller's own from the constructor and Send.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_config.log(line);
}

void NetWebSocket::SetState(int32_t state)
{
    // The worker calls this once, with 1 or 2. The state stays 1 after a lost connection; Closed()
    // tells that apart.
    std::lock_guard<std::mutex> g(m_stateLock);
    m_state = state;
    m_stateChanged.notify_all();
}

int32_t NetWebSocket::State()
{
    std::lock_guard<std::mutex> g(m_stateLock);
    return m_state;
}

int32_t NetWebSocket::WaitState(int32_t milliseconds)
{
    std::unique_lock<std::mutex> g(m_stateLock);
    // Tested under the lock before sleeping and after each wake-up, so a state set earlier is not
    // missed. When the time runs out the result is still 0.
    auto settled = [this] { return m_state != 0; };
    if (milliseconds < 0) m_stateChanged.wait(g, settled);
    else m_stateChanged.wait_for(g, std::chrono::milliseconds(milliseconds), settled);
    return m_state;
}

bool NetWebSocket::Send(const void* data, int32_t size, bool text)
{
    if (State() != 1 || size < 0) return false;
    // The frame is built before m_lock is taken, so masking a large message does not hold up the
    // worker. True means queued, not sent.
    std::vector<uint8_t> frame;
    uint8_t key[4];
    RAND_bytes(key, 4);
    NetWebSocket_EncodeMasked(&frame, text ? 1 : 2, data, size_t(size), key);
    {
        // The worker sets m_closed under this same lock, so no frame can join the queue once the
        // loss is recorded. The log callback runs with the lock held here and must not call Send,
        // Receive or Closed.
        std::lock_guard<std::mutex> g(m_lock);
        if (m_closed) {
            Log("Attempted to send packet on closed WebSocket\n");
            return false;
        }
        m_outgoing.push_back(std::move(frame));
    }
    // Written after the push, so a worker woken by it finds the frame. Several sends may add up to
    // one wake-up; Pump takes the whole queue each time.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(m_wake, &one, sizeof one);
    return true;
}

bool NetWebSocket::Receive(std::vector<uint8_t>* message, bool* text)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_incoming.empty()) return false;
    // Hands the buffer over without copying; the caller's old contents go into the queue entry and
    // are dropped with it.
    message->swap(m_incoming.front().first);
    *text = m_incoming.front().second;
    m_incoming.pop_front();
    return true;
}

bool NetWebSocket::Closed()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_closed;
}

void NetWebSocket::Run()
{
    // TLS reads and writes go through the socket's plain read() and write(), and a write to a
    // server that has gone raises SIGPIPE, whose default ends the process: this thread, which does
    // all of the connection's I/O, blocks it and takes the error code instead.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    // Lives as long as this function, so a failed Open and a finished Pump both release TLS and
    // the socket on return.
    Io io{this};
    std::vector<uint8_t> rest;
    if (!Open(io, &rest)) {
        SetState(2);
        return;
    }
    // Logged before the state changes, so the line is out before a waiting owner sees 1.
    Log("Socket(%d): WebSocket connection established\n", m_config.id);
    SetState(1);
    Pump(io, std::move(rest));
}

// Connects, runs TLS and the upgrade. The bytes that followed the server's answer go to *rest.
bool NetWebSocket::Open(Io& io, std::vector<uint8_t>* rest)
{
    const int id = m_config.id;
    NetAddress address;
    if (!Net_Resolve(m_config.host.c_str(), &address)) {
        Log("Socket(%d): WebSocket connection failed (cannot resolve %s)\n", id, m_config.host.c_str());
        return false;
    }
    // Net_Resolve leaves the port at 0.
    Net_SetAddressPort(&address, m_config.port);
    io.fd = Net_Open(true);
    // Must come before the connect, which would otherwise block past any stop request.
    if (io.fd == kNetNoHandle || Net_SetNonBlocking(io.fd, true) != 0) {
        Log("Socket(%d): WebSocket connection failed (error code %d)\n", id, Net_LastError());
        return false;
    }
    Net_SetNoDelay(io.fd, true);
    if (Net_Connect(io.fd, address) != 0) {
        if (!Net_WouldBlock(Net_LastError())) {
            Log("Socket(%d): WebSocket connection failed (error code %d)\n", id, Net_LastError());
            return false;
        }
        // One slice per turn, with a look at the stop flag between them. A stop returns false
        // without a log line.
        for (;;) {
            int error = 0;
            const int r = Net_WaitConnected(io.fd, kPollSliceMs, &error);
            if (r == 1) break;
            if (r < 0) {
                Log("Socket(%d): WebSocket connection failed (error code %d)\n", id, error);
                return false;
            }
            if (io.Stopping()) return false;
        }
    }
    if (m_config.secure) {
        io.ctx = SSL_CTX_new(TLS_client_method());
        if (!io.ctx) return false;
        // Makes SSL_connect itself fail when the certificate does not verify, so no request is
        // sent to such a server.
        SSL_CTX_set_verify(io.ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(io.ctx);
        // A CA file that cannot be read is only logged; the handshake goes on with the system
        // store.
        if (!m_config.extraCaFile.empty() &&
            SSL_CTX_load_verify_locations(io.ctx, m_config.extraCaFile.c_str(), nullptr) != 1)
            Log("Socket(%d): Cannot read the CA file %s\n", id, m_config.extraCaFile.c_str());
        io.ssl = SSL_new(io.ctx);
        SSL_set_fd(io.ssl, io.fd);
        // An address is matched against the certificate's IP entries. A name is matched as a host
        // name and also sent as SNI, which does not allow literal addresses.
        if (IsIpLiteral(m_config.host)) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(io.ssl), m_config.host.c_str());
        } else {
            SSL_set_tlsext_host_name(io.ssl, m_config.host.c_str());
            SSL_set1_host(io.ssl, m_config.host.c_str());
        }
        for (;;) {
            ERR_clear_error();
            const int r = SSL_connect(io.ssl);
            if (r == 1) break;
            const int e = SSL_get_error(io.ssl, r);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                if (!io.Wait(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT)) return false;
                continue;
            }
            // Separates a refused certificate from other handshake failures, so the log names the
            // actual reason.
            const long verify = SSL_get_verify_result(io.ssl);
            if (verify != X509_V_OK)
                Log("Socket(%d): TLS certificate of %s refused (%s)\n", id, m_config.host.c_str(),
                    X509_verify_cert_error_string(verify));
            else
                Log("Socket(%d): TLS handshake with %s failed (error code %lu)\n", id, m_config.host.c_str(),
                    ERR_peek_last_error());
            return false;
        }
    }

    // 16 random bytes give a 24-character key, new for each connection; the server's answer is
    // checked against it below.
    uint8_t nonce[16];
    RAND_bytes(nonce, sizeof nonce);
    const std::string key = Base64(nonce, sizeof nonce);
    std::string request = "GET " + m_config.path + " HTTP/1.1\r\nHost: " + m_config.host + ":" +
                          std::to_string(m_config.port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                          "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Vexlo\r\n";
    if (!m_config.protocol.empty()) request += "Sec-WebSocket-Protocol: " + m_config.protocol + "\r\n";
    request += "\r\n";
    if (!io.WriteAll(reinterpret_cast<const uint8_t*>(request.data()), request.size())) {
        Log("Socket(%d): WebSocket connection failed (the request could not be sent)\n", id);
        return false;
    }

    // The answer's head, then (for a refusal) its body.
    std::string data;
    size_t headEnd;
    uint8_t buffer[4096];
    // Searches from the start each time, so a blank line split across two reads is still found.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxResponseHead) {
            Log("Socket(%d): Bad response (the head is too long)\n", id);
            return false;
        }
        const int n = io.Read(buffer, sizeof buffer);
        if (n < 0) {
            Log("Socket(%d): Bad response (the connection closed)\n", id);
            return false;
        }
        // When nothing was read and the wait did not end in a stop, n is 0: the append adds
        // nothing and the loop reads again.
        if (n == 0 && !io.Wait(POLLIN)) return false;
        data.append(reinterpret_cast<const char*>(buffer), size_t(n));
    }
    unsigned status = 0;
    // The starred fields are skipped and not counted, so success is exactly 1. "HTTP/1.1 101
    // Switching Protocols" gives 101.
    if (std::sscanf(data.c_str(), "HTTP/%*d.%*d %u", &status) != 1) {
        Log("Socket(%d): Error getting response status code\n", id);
        return false;
    }
    std::string accept, contentLength;
    bool haveLength = false;
    // Starts after the status line. The last header's line break is the one at headEnd, so `at`
    // ends up past headEnd and the loop stops; an answer without headers skips it altogether.
    for (size_t at = data.find("\r\n") + 2; at < headEnd;) {
        const size_t end = data.find("\r\n", at);
        const std::string line = data.substr(at, end - at);
        at = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(line.substr(0, colon));
        size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        std::string value = line.substr(v);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        // If a header is repeated, the last one counts.
        if (name == "sec-websocket-accept") accept = value;
        else if (name == "content-length") contentLength = value, haveLength = true;
    }
    // What came in the same reads after the head: the start of a refusal's body, or the server's
    // first frames after a 101.
    std::string body = data.substr(headEnd + 4);
    if (status != 101) {
        Log("Socket(%d): Bad HTTP response code from server (%u)\n", id, status);
        // Without a Content-Length the body runs until the server closes or the cap is reached.
        const size_t want = haveLength ? std::min<size_t>(std::strtoull(contentLength.c_str(), nullptr, 10), kMaxResponseBody)
                                       : kMaxResponseBody;
        while (body.size() < want) {
            const int n = io.Read(buffer, sizeof buffer);
            // The end of the connection is no error here; what arrived is still logged.
            if (n < 0) break;
            if (n == 0 && !io.Wait(POLLIN)) return false;
            body.append(reinterpret_cast<const char*>(buffer), size_t(n));
        }
        if (body.size() > want) body.resize(want);
        // One log line per line of the body: "a\nb\n" gives "a" and "b", with no empty line for
        // the final newline.
        for (size_t at = 0; at < body.size();) {
            size_t end = body.find('\n', at);
            if (end == std::string::npos) end = body.size();
            Log("Socket(%d): %s\n", id, body.substr(at, end - at).c_str());
            at = end + 1;
        }
        return false;
    }
    if (accept != AcceptFor(key)) {
        Log("Socket(%d): WebSocket upgrade failed (the server's accept value is wrong)\n", id);
        return false;
    }
    rest->assign(body.begin(), body.end());
    return true;
}

// The open connection: frames in, queued frames out, until the server closes, the connection
// breaks or the owner stops the client.
void NetWebSocket::Pump(Io& io, std::vector<uint8_t> in)
{
    const int id = m_config.id;
    NetWebSocketReader reader;
    reader.maxMessage = m_config.maxMessage;
    // Each caller returns right after this, which ends the worker. The log callback runs under
    // m_lock here too, so it must not call Send, Receive or Closed.
    auto lost = [&] {
        std::lock_guard<std::mutex> g(m_lock);
        m_closed = true;
        if (!m_lostReported) {
            m_lostReported = true;
            Log("Socket(%d) - Lost connection to %s\n", id, m_config.host.c_str());
        }
    };
    // Written directly, ahead of messages still in m_outgoing. This thread is the only writer, so
    // a control frame cannot land inside another frame.
    auto control = [&](int opcode, const uint8_t* data, size_t size) {
        std::vector<uint8_t> frame;
        uint8_t key[4];
        RAND_bytes(key, 4);
        NetWebSocket_EncodeMasked(&frame, opcode, data, size, key);
        return io.WriteAll(frame.data(), frame.size());
    };
    uint8_t buffer[16384];
    for (;;) {
        // Whole frames in the buffer.
        size_t at = 0;
        // Runs before the first read because `in` may already hold frames that came with the
        // upgrade answer.
        for (;;) {
            const uint8_t* payload = nullptr;
            size_t length = 0;
            const size_t frameAt = at;
            const NetWebSocketReader::Result r = reader.Next(in.data(), in.size(), &at, &payload, &length);
            if (r == NetWebSocketReader::kNeedMore) break;
            if (r == NetWebSocketReader::kMalformed || r == NetWebSocketReader::kTooLong) {
                const bool bad = r == NetWebSocketReader::kMalformed;
                Log(bad ? "Socket(%d): Malformed WebSocket frame (header 0x%02x), closing\n"
                        : "Socket(%d): WebSocket message over the limit (header 0x%02x), closing\n",
                    id, in[frameAt]);
                // The close status is sent high byte first: 0x03EA or 0x03F1.
                const uint8_t code[2] = {0x03, bad ? uint8_t(0xEA) : uint8_t(0xF1)};   // 1002 / 1009
                control(8, code, 2);
                return lost();
            }
            if (r == NetWebSocketReader::kMessage) {
                std::lock_guard<std::mutex> g(m_lock);
                m_incoming.emplace_back(std::move(reader.message), reader.text);
                // A moved-from vector has no promised contents, so it is cleared before the reader
                // appends to it again.
                reader.message.clear();
            } else if (r == NetWebSocketReader::kPing) {
                // A pong must carry the ping's payload back. payload points into `in`, so it has
                // to be sent before the erase below.
                if (!control(10, payload, length)) return lost();
            } else if (r == NetWebSocketReader::kClose) {
                // Returns just the two-byte status without the reason text; an empty close is
                // answered with an empty one.
                control(8, payload, std::min<size_t>(length, 2));
                return lost();
            }
        }
        // Drops the frames already consumed and keeps a partial one at the front for the next read
        // to complete.
        in.erase(in.begin(), in.begin() + ptrdiff_t(at));

        // Queued messages, in order.
        std::deque<std::vector<uint8_t>> out;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // A requested stop is not a lost connection: m_closed stays false, nothing is logged,
            // and frames still queued are dropped.
            if (m_stop) return;
            // Taking the whole queue lets the slow writes below run without the lock, so Send and
            // Receive are not held up.
            out.swap(m_outgoing);
        }
        for (const auto& frame : out)
            if (!io.WriteAll(frame.data(), frame.size())) return lost();

        const int n = io.Read(buffer, sizeof buffer);
        if (n < 0) return lost();
        if (n > 0) {
            in.insert(in.end(), buffer, buffer + n);
            // Goes back through the top, so queued sends get a turn between reads even when the
            // server sends without pause.
            continue;
        }
        if (io.Pending()) continue;
        pollfd p[2] = {{io.fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // No timeout is needed: Send and the destructor both write to m_wake. A write made since
        // the queue was taken leaves it readable, so poll() returns at once.
        poll(p, 2, -1);
        if (p[1].revents & POLLIN) {
            // Reading resets the counter to 0; otherwise each later poll() would return
            // immediately and the loop would spin.
            uint64_t count;
            [[maybe_unused]] ssize_t r = read(m_wake, &count, sizeof count);
        }
    }
}
