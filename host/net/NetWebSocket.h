// A WebSocket client (RFC 6455) over a POSIX socket, with TLS through OpenSSL for secure URLs.
// One worker thread per client connects, runs TLS (SNI, the peer's certificate checked against the
// system's trust store and an optional extra CA file, the host name or IP checked against it), sends
// the HTTP/1.1 upgrade with a random key and checks the server's accept value, then reads frames
// and writes the queued messages as masked frames. Fragments are joined, pings answered, a close
// frame from the server answered and reported.
//
// The owner's thread sees states, whole messages one at a time and sends kept in order; console
// lines come through the log callback, on the worker thread. Destroying the client closes its
// connection and joins the worker first.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct NetWebSocketConfig {
    int32_t id = -1;            // named in log lines
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
    bool secure = false;
    std::string protocol;       // Sec-WebSocket-Protocol, "" for none
    std::string extraCaFile;    // trusted beside the system store, "" for none
    int64_t maxMessage = 16 << 20;   // a longer frame or message closes the connection
    std::function<void(const std::string&)> log;
};

class NetWebSocket {
public:
    explicit NetWebSocket(NetWebSocketConfig config);
    ~NetWebSocket();
    NetWebSocket(const NetWebSocket&) = delete;
    NetWebSocket& operator=(const NetWebSocket&) = delete;

    // 0 still opening, 1 open, 2 failed.
    int32_t State();
    // The same after waiting up to `milliseconds` (negative: no limit) for open or failed.
    int32_t WaitState(int32_t milliseconds);
    // Queues one message (copied and masked here); false when not open or closed.
    bool Send(const void* data, int32_t size, bool text);
    // Takes the oldest whole received message; false when none waits.
    bool Receive(std::vector<uint8_t>* message, bool* text);
    // The connection was closed by the server (or lost) after it opened.
    bool Closed();

    struct Io;

private:
    void Run();
    bool Open(Io& io, std::vector<uint8_t>* rest);
    void Pump(Io& io, std::vector<uint8_t> in);
    void SetState(int32_t state);
    void Log(const char* format, ...);

    NetWebSocketConfig m_config;
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    int32_t m_state = 0;
    std::mutex m_lock;   // the queues and the closed flag
    std::deque<std::vector<uint8_t>> m_outgoing;   // whole frames
    std::deque<std::pair<std::vector<uint8_t>, bool>> m_incoming;
    bool m_closed = false;
    bool m_lostReported = false;
    int m_wake = -1;     // eventfd: sends waiting or stop
    bool m_stop = false; // under m_lock
    std::thread m_worker;
};

// The reader of a server's frames: fragments joined into whole messages, control frames handed
// out, lengths checked before any byte is taken.
struct NetWebSocketReader {
    enum Result { kNeedMore, kMessage, kPing, kClose, kMalformed, kTooLong };
    int64_t maxMessage = 16 << 20;
    std::vector<uint8_t> message;   // the message being joined; whole after kMessage
    bool text = false;
    bool inMessage = false;
    // Takes the next frame of data[*at, size) (unmasking it in place when masked). kMessage leaves
    // the whole message in `message` (the caller takes it and clears it); kPing and kClose point
    // `payload` at the control frame's bytes. kNeedMore leaves *at before the partial frame.
    Result Next(uint8_t* data, size_t size, size_t* at, const uint8_t** payload, size_t* length);
};

// Encodes one client frame: FIN set, the opcode, the length in its shortest form and the payload
// masked with `key`. Appended to `out`.
void NetWebSocket_EncodeMasked(std::vector<uint8_t>* out, int opcode, const void* data, size_t size, const uint8_t key[4]);
// XORs `size` bytes with the 4-byte key, starting at key position `phase` (0-3), a word at a time.
void NetWebSocket_Mask(uint8_t* data, size_t size, const uint8_t key[4], size_t phase = 0);
