// The WebSocket client of our own: against our type-6 server over ws on loopback (through the
// socket layer), and over wss against a TLS WebSocket server the test runs on loopback with a
// self-signed certificate it makes and trusts through the CA-file setting: message kinds, sends in
// order, a fragmented message, the server's close, a refused upgrade, and certificates refused for
// the wrong host name or an unknown issuer. Masking is checked against the byte-wise definition.
#include "networking/NetFixture.h"

#include "common/LoopbackHttpServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "common/ConsoleCapture.h"
#include "host/net/NetWebSocket.h"
#include "runner/networking/Server.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Num;

namespace {

// A TLS WebSocket server on 127.0.0.1 serving one connection at a time. "/missing" is answered
// 404 with a two-line body; otherwise the upgrade is accepted and each message echoed with its
// kind, except "fragments" (answered "abcdef" in three text fragments), "close" (answered with
// a close frame of code 1000) and "drop" (the connection closed at once, without a close frame).
class TlsWebSocketServer {
public:
    // Certificate, CA file and listening socket are ready before the thread starts, because Loop
    // reads m_ctx and m_listen without a lock. When the constructor returns, a client can load
    // caPath and connect to Port().
    explicit TlsWebSocketServer(const std::string& caPath)
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
        // The validity starts a minute in the past, so a certificate used in the second it was
        // made is not refused as not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer equals subject, which makes the certificate self-signed. The name is copied here,
        // so the CN has to be added first.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers names, dates, key and extensions, so it comes after all of them; a
        // later change would make it invalid.
        X509_sign(cert, key, EVP_sha256());
        // The context takes its own references to the certificate and key, which is why both can
        // be freed below while the server goes on using them.
        SSL_CTX_use_certificate(m_ctx, cert);
        SSL_CTX_use_PrivateKey(m_ctx, key);
        FILE* f = std::fopen(caPath.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
        X509_free(cert);
        EVP_PKEY_free(key);
        m_listen = Listen(false, &m_port);
        m_thread = std::thread([this] {
            LoopbackHttpServer::BlockBrokenPipe();  // a client gone mid-answer must not end the tests
            Loop();
        });
    }
    // The thread is joined before the socket is closed and the context freed, since Loop uses
    // both. An idle loop sees the flag within about 20 ms; with a connection open, the join waits
    // until Serve returns.
    ~TlsWebSocketServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
        SSL_CTX_free(m_ctx);
    }
    int Port() const { return m_port; }

private:
    void Loop()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The short time-out brings the loop back to m_stop when no client comes. A blocking
            // accept would keep the destructor waiting in join.
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // A read that gets nothing for five seconds fails, so a silent client cannot hold this
            // single thread, and with it the destructor, for good.
            timeval tv{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) Serve(ssl);
            // No SSL_shutdown goes before this, so after "drop" the client sees the TCP connection
            // end without a WebSocket close or a TLS goodbye. SSL_set_fd leaves the descriptor
            // with the caller, hence the separate close.
            SSL_free(ssl);
            close(fd);
        }
    }
    // Repeats SSL_read, which may return fewer bytes than asked for, until n bytes are in. End of
    // stream, error and time-out all give false; n of 0 gives true without reading, so empty
    // messages pass.
    static bool ReadExact(SSL* ssl, uint8_t* out, size_t n)
    {
        for (size_t at = 0; at < n;) {
            const int r = SSL_read(ssl, out + at, int(n - at));
            if (r <= 0) return false;
            at += size_t(r);
        }
        return true;
    }
    static void Write(SSL* ssl, const std::string& s) { SSL_write(ssl, s.data(), int(s.size())); }
    // Builds an unmasked server frame. The caller passes the whole first byte, the final bit 0x80
    // plus the opcode. Up to 125 bytes the length takes one byte; above that come 126 and two
    // bytes, high one first: 300 is sent as 126, 0x01, 0x2C. Two bytes can express lengths up to
    // 65535.
    static std::string Frame(int first, const std::string& payload)
    {
        std::string f(1, char(first));
        if (payload.size() <= 125) {
            f += char(payload.size());
        } else {
            f += char(126);
            f += char(payload.size() >> 8);
            f += char(payload.size() & 0xFF);
        }
        return f + payload;
    }
    void Serve(SSL* ssl)
    {
        // The request is read byte by byte up to the blank line, so that nothing belonging to the
        // first frame is swallowed with the headers.
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && SSL_read(ssl, &c, 1) == 1) head += c;
        // The 13 characters include the space after the path, so a longer path such as "/missing2"
        // does not match.
        if (head.compare(0, 13, "GET /missing ") == 0) {
            Write(ssl, "HTTP/1.1 404 Not Found\r\nContent-Length: 16\r\nConnection: close\r\n\r\nno such\nthing\n");
            return;
        }
        const size_t k = head.find("Sec-WebSocket-Key: ");
        if (k == std::string::npos) return;
        // The accept value is the Base64 of the SHA-1 of the client's key followed by the
        // protocol's fixed GUID. The 19 skips the header name, colon and space. The 20-byte digest
        // becomes 28 characters plus a terminator, which fits accept.
        const std::string key = head.substr(k + 19, head.find("\r\n", k) - k - 19) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        uint8_t digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
        char accept[64];
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(accept), digest, sizeof digest);
        Write(ssl, std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Accept: ") + accept + "\r\n\r\n");
        for (;;) {
            uint8_t h[2];
            if (!ReadExact(ssl, h, 2)) return;
            // The top bit of this byte is the mask flag, the lower seven the length; 126 means
            // that the real length follows in two bytes.
            uint64_t n = h[1] & 0x7F;
            if (n == 126) {
                uint8_t e[2];
                if (!ReadExact(ssl, e, 2)) return;
                n = uint64_t(e[0]) << 8 | e[1];
            }
            uint8_t mask[4];
            if (!(h[1] & 0x80) || !ReadExact(ssl, mask, 4)) return;   // a client must mask
            std::string payload(n, '\0');
            if (!ReadExact(ssl, reinterpret_cast<uint8_t*>(payload.data()), n)) return;
            for (size_t i = 0; i < n; ++i) payload[i] = char(payload[i] ^ mask[i & 3]);
            const int opcode = h[0] & 0x0F;
            // Returning makes Loop free the connection without an answer, for a close frame from
            // the client as well as for "drop".
            if (opcode == 8 || payload == "drop") return;
            if (payload == "fragments") {
                // The first bytes mean: text, not final; a complete ping; continuation, not final;
                // final continuation. A control frame may stand between fragments, so the client
                // has to join "ab", "cd" and "ef" without letting the ping's "p" in.
                Write(ssl, Frame(0x01, "ab") + Frame(0x89, "p") + Frame(0x00, "cd") + Frame(0x80, "ef"));
            } else if (payload == "close") {
                // A close frame's payload begins with its code, high byte first: 0x03E8 is 1000.
                // The explicit length makes a two-byte string from the literal. The loop then
                // reads on until the client closes.
                Write(ssl, Frame(0x88, std::string("\x03\xE8", 2)));
            } else {
                // Reusing the opcode returns text as text and binary as binary.
                Write(ssl, Frame(0x80 | opcode, payload));
            }
        }
    }

    SSL_CTX* m_ctx;
    int m_listen = -1;
    int m_port = 0;
    // Set by the destructor's thread and read by the server's, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Collects log lines under a lock, so that one thread can log while the test searches. The sink
// keeps a pointer to this object, so it must outlive the client; the tests declare it before the
// NetWebSocket, which is therefore destroyed first.
struct Lines {
    std::mutex lock;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> Sink()
    {
        return [this](const std::string& l) {
            std::lock_guard<std::mutex> g(lock);
            lines.push_back(l);
        };
    }
    size_t Count(const std::string& l)
    {
        std::lock_guard<std::mutex> g(lock);
        return size_t(std::count(lines.begin(), lines.end(), l));
    }
    // For lines whose end varies, such as a certificate refusal with its reason in brackets; Count
    // compares whole lines, newline included.
    bool HasPrefix(const std::string& p)
    {
        std::lock_guard<std::mutex> g(lock);
        for (const auto& l : lines)
            if (l.compare(0, p.size(), p) == 0) return true;
        return false;
    }
};

class SecureClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One file per process: ctest runs each case as a process of its own, side by side, and each
        // server makes its own certificate.
        s_ca = testing::TempDir() + "ws_test_ca_" + std::to_string(getpid()) + ".pem";
        s_server = new TlsWebSocketServer(s_ca);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        std::remove(s_ca.c_str());
    }
    // The host is both the address to connect to and the name the certificate must carry, so tests
    // choose a failure through host and trust alone.
    static NetWebSocketConfig Config(Lines* lines, const char* host, const char* path, bool trust = true)
    {
        NetWebSocketConfig c;
        c.id = 3;
        c.host = host;
        c.port = uint16_t(s_server->Port());
        c.path = path;
        c.secure = true;
        c.extraCaFile = trust ? s_ca : "";
        c.log = lines->Sink();
        return c;
    }
    // The next message within two seconds.
    static bool Next(NetWebSocket& ws, std::string* message, bool* text)
    {
        // Receive is polled, and the deadline is looked at after a failed try, so a message
        // already waiting is returned however late the call comes.
        std::vector<uint8_t> m;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!ws.Receive(&m, text)) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        message->assign(m.begin(), m.end());
        return true;
    }
    static inline std::string s_ca;
    static inline TlsWebSocketServer* s_server = nullptr;
};

TEST_F(SecureClient, MessagesKeepKindAndOrderFragmentsJoinAndCloseIsReportedOnce)
{
    Lines lines;
    NetWebSocket ws(Config(&lines, "localhost", "/echo"));
    ASSERT_EQ(ws.WaitState(10000), 1);
    EXPECT_EQ(lines.Count("Socket(3): WebSocket connection established\n"), 1u);
    const std::string big(300, 'x');   // a 2-byte extended length each way
    ASSERT_TRUE(ws.Send("one", 3, true));
    // The size is given because the data starts with a zero byte, at which a C string would end.
    ASSERT_TRUE(ws.Send("\x00\x01", 2, false));
    ASSERT_TRUE(ws.Send(big.data(), int32_t(big.size()), true));
    const std::pair<std::string, bool> expected[] = {{"one", true}, {std::string("\x00\x01", 2), false}, {big, true}};
    for (const auto& e : expected) {
        std::string m;
        bool text = false;
        ASSERT_TRUE(Next(ws, &m, &text));
        EXPECT_EQ(m, e.first);
        EXPECT_EQ(text, e.second);
    }
    // Sent as binary while the answer's first fragment is text, so the kind checked below must
    // come from the server's frames and not from the request.
    ASSERT_TRUE(ws.Send("fragments", 9, false));
    std::string m;
    bool text = false;
    ASSERT_TRUE(Next(ws, &m, &text));
    EXPECT_EQ(m, "abcdef");
    EXPECT_TRUE(text);

    ASSERT_TRUE(ws.Send("close", 5, true));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!ws.Closed() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ws.Closed());
    EXPECT_FALSE(ws.Send("late", 4, true));
    EXPECT_FALSE(ws.Send("later", 5, true));
    // The loss is reported once even after two more sends, while each refused send prints its own
    // line.
    EXPECT_EQ(lines.Count("Socket(3) - Lost connection to localhost\n"), 1u);
    EXPECT_EQ(lines.Count("Attempted to send packet on closed WebSocket\n"), 2u);
}

TEST_F(SecureClient, RefusalsPrintTheirReason)
{
    struct Case {
        const char* host;
        const char* path;
        bool trust;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"localhost", "/missing", true,
         {"Socket(3): Bad HTTP response code from server (404)\n", "Socket(3): no such\n", "Socket(3): thing\n"}},
        // The certificate names localhost only.
        {"127.0.0.1", "/", true, {"Socket(3): TLS certificate of 127.0.0.1 refused ("}},
        // Nobody vouches for a self-signed certificate that is not trusted explicitly.
        {"localhost", "/", false, {"Socket(3): TLS certificate of localhost refused ("}},
    };
    for (const Case& c : cases) {
        Lines lines;
        NetWebSocket ws(Config(&lines, c.host, c.path, c.trust));
        // State 2 is a failed opening, as against 1 for an open connection; both the HTTP refusal
        // and the certificate refusals must end there.
        EXPECT_EQ(ws.WaitState(10000), 2) << c.host << c.path;
        for (const std::string& l : c.lines) EXPECT_TRUE(lines.HasPrefix(l)) << l;
        EXPECT_FALSE(ws.Send("x", 1, true));
    }
}

TEST(WebSocketMask, WordAtATimeMatchesTheDefinition)
{
    const uint8_t key[4] = {0x12, 0x34, 0x56, 0x78};
    // The sizes lie around the 8-byte word: nothing, tail only, one exact word, a word plus one
    // byte, and 31 as three words with a tail of seven.
    for (size_t size : {0u, 1u, 7u, 8u, 9u, 31u}) {
        for (size_t phase = 0; phase < 4; ++phase) {
            std::vector<uint8_t> data(size), expected(size);
            for (size_t i = 0; i < size; ++i) data[i] = expected[i] = uint8_t(i * 37 + 1);
            // The phase is the key position of the first byte. With phase 3, byte 0 uses key[3]
            // and byte 1 wraps to key[0]; data byte 0 is 1, so it becomes 0x01 ^ 0x78 = 0x79.
            for (size_t i = 0; i < size; ++i) expected[i] ^= key[(i + phase) & 3];
            NetWebSocket_Mask(data.data(), size, key, phase);
            EXPECT_EQ(data, expected) << size << " " << phase;
        }
    }
}

// Through the socket layer: a type-6 socket to our own framed type-6 server on loopback.
class PlainClient : public NetTest {};

TEST_F(PlainClient, OurServerAndClientTalkOverWs)
{
    const int32_t server = int32_t(Num(Call("network_create_server", {6, 0, 4})));
    ASSERT_GE(server, 0);
    // The server was created with port 0, so the port to connect to is read from its listening
    // socket.
    const int port = Socket_Entry(server)->server->m_listen->m_port;
    const int32_t client = int32_t(Num(Call("network_create_socket", {6})));
    CConsoleCapture console;
    ASSERT_EQ(Num(Call("network_connect", {client, ("ws://127.0.0.1:" + std::to_string(port) + "/").c_str(), 0})), 0);
    EXPECT_TRUE(console.Has("Socket(" + std::to_string(client) + "): WebSocket connection established\n"));
    ASSERT_TRUE(FramesUntil([] {
        for (const NetEvent& e : Events())
            if (e.Num("type") == 1) return true;
        return false;
    }));
    // The type 1 event carries the id of the server's new socket for this client. Data from the
    // client is reported under that id, and the reply is sent through it.
    int32_t accepted = -1;
    for (const NetEvent& e : Events())
        if (e.Num("type") == 1) accepted = e.Num("socket");
    // Clearing drops the connection events, so the counts and indexes below see data events alone.
    Events().clear();
    for (const char* p : {"first", "second", "third"}) EXPECT_GT(Num(Call("network_send_packet", {client, BufferWith(p), int(std::strlen(p))})), 0);
    ASSERT_TRUE(FramesUntil([] { return Events().size() >= 3; }));
    ASSERT_EQ(Events().size(), 3u);
    const char* order[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Events()[size_t(i)].payload, order[i]);
        EXPECT_EQ(Events()[size_t(i)].Num("id"), accepted);
    }
    Events().clear();
    EXPECT_GT(Num(Call("network_send_packet", {accepted, BufferWith("REPLY"), 5})), 0);
    ASSERT_TRUE(FramesUntil([] { return !Events().empty(); }));
    EXPECT_EQ(Events()[0].Num("id"), client);
    EXPECT_EQ(Events()[0].payload, "REPLY");
    // Kind 1 is binary: packets sent without naming a kind arrive as binary messages.
    EXPECT_EQ(Events()[0].Num("message_type"), 1);
    Call("network_destroy", {client});
    Call("network_destroy", {server});
}

// A server that hangs up without a word: the client's later writes fail (a broken pipe, which must
// not end the process) and the connection is reported closed.
TEST_F(SecureClient, WritesAfterTheServerHungUpCloseTheConnection)
{
    Lines lines;
    NetWebSocket ws(Config(&lines, "localhost", "/echo"));
    ASSERT_EQ(ws.WaitState(10000), 1);
    ASSERT_TRUE(ws.Send("drop", 4, true));
    const std::string big(4000, 'y');
    // The first writes after the hang-up can still succeed, because the system accepts them before
    // the peer's reset arrives. So the test keeps sending, for about a second at most, and ignores
    // what Send returns.
    for (int i = 0; i < 200 && !ws.Closed(); ++i) {
        ws.Send(big.data(), int32_t(big.size()), true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ws.Closed());
}

}  // namespace
