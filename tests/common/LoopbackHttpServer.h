// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: one thread per connection, one
// request per connection. A handler turns each request into a response; a response may be held at
// a named gate (before its head, or after part of its body) until the test opens the gate, so
// tests can see requests that are sending, receiving or waiting. With `tls` the server speaks TLS
// with a self-signed certificate made at start-up (which clients must refuse, unless they trust the
// PEM file WriteCertificatePem writes: its subject-alternative name is 127.0.0.1).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHttpServer {
public:
    struct Request {
        std::string method, path;
        std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
        std::string body;
        // The first value of a header (name in lower case), "" when absent.
        std::string Header(const std::string& name) const
        {
            for (const auto& h : headers)
                if (h.first == name) return h.second;
            return std::string();
        }
    };
    struct Response {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool chunked = false;          // no Content-Length; the body in chunks of chunkSize
        size_t chunkSize = 16384;
        std::string gate;              // held here until Open(gate)
        bool gateBeforeHead = false;   // hold before anything is sent
        size_t gateAfterBytes = 0;     // else: send the head and this many body bytes, then hold
        std::string contentLength;     // a Content-Length text of its own ("" = the body's size)
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Handler handler, bool tls = false) : m_handler(std::move(handler)), m_tls(tls)
    {
        if (m_tls) MakeTlsContext();
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 128);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    // A TLS answer to a client that has hung up would raise SIGPIPE (TLS writes use plain write()):
    // a connection's thread takes the error code instead.
    static void BlockBrokenPipe()
    {
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    }

    ~LoopbackHttpServer()
    {
        m_stop = true;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_gateCv.notify_all();
            for (int fd : m_clients) shutdown(fd, SHUT_RDWR);
        }
        m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> g(m_lock);
            workers.swap(m_workers);
        }
        for (std::thread& t : workers) t.join();
        close(m_listen);
        if (m_ctx) SSL_CTX_free(m_ctx);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_requests;
    }
    // Writes the TLS certificate as PEM to the file; false without TLS or when it cannot be written.
    bool WriteCertificatePem(const std::string& path) const
    {
        if (m_certPem.empty()) return false;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << m_certPem;
        return bool(out.flush());
    }
    void Open(const std::string& gate)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_open.insert(gate);
        m_gateCv.notify_all();
    }

private:
    void MakeTlsContext()
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        X509* cert = X509_new();
        X509_set_version(cert, 2);  // v3, for the extension
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(cert, key, EVP_sha256());
        if (BIO* bio = BIO_new(BIO_s_mem())) {
            PEM_write_bio_X509(bio, cert);
            char* data = nullptr;
            const long length = BIO_get_mem_data(bio, &data);
            if (data && length > 0) m_certPem.assign(data, size_t(length));
            BIO_free(bio);
        }
        SSL_CTX_use_certificate(m_ctx, cert);
        SSL_CTX_use_PrivateKey(m_ctx, key);
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    void AcceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // The head and the body go out in separate writes: without this the second waits for
            // the client's delayed acknowledgement of the first.
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard<std::mutex> g(m_lock);
            m_clients.insert(fd);
            m_workers.emplace_back([this, fd] {
                BlockBrokenPipe();
                Serve(fd);
            });
        }
    }

    struct Io {
        int fd;
        SSL* ssl;
        int Read(char* b, int n) { return ssl ? SSL_read(ssl, b, n) : int(recv(fd, b, size_t(n), 0)); }
        bool Write(const std::string& s)
        {
            size_t at = 0;
            while (at < s.size()) {
                const int n = ssl ? SSL_write(ssl, s.data() + at, int(s.size() - at))
                                  : int(send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL));
                if (n <= 0) return false;
                at += size_t(n);
            }
            return true;
        }
    };

    // Waits for a gate; false when the server stops first.
    bool Wait(const std::string& gate)
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_gateCv.wait(g, [&] { return m_stop || m_open.count(gate) > 0; });
        return !m_stop;
    }

    void Serve(int fd)
    {
        SSL* ssl = nullptr;
        if (m_tls) {
            ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) <= 0) {
                SSL_free(ssl);
                Finish(fd);
                return;
            }
        }
        Io io{fd, ssl};
        Request request;
        if (ReadRequest(io, &request)) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.push_back(request);
            }
            Respond(io, m_handler(request));
        }
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        Finish(fd);
    }

    void Finish(int fd)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_clients.erase(fd);
        close(fd);
    }

    static bool ReadRequest(Io& io, Request* r)
    {
        std::string data;
        char buffer[4096];
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const int n = io.Read(buffer, sizeof buffer);
            if (n <= 0 || data.size() > (1u << 20)) return false;
            data.append(buffer, size_t(n));
        }
        size_t start = 0, end = data.find("\r\n");
        const std::string line = data.substr(0, end);
        const size_t s1 = line.find(' '), s2 = line.rfind(' ');
        if (s1 == std::string::npos || s2 == s1) return false;
        r->method = line.substr(0, s1);
        r->path = line.substr(s1 + 1, s2 - s1 - 1);
        start = end + 2;
        size_t contentLength = 0;
        while (start < headEnd) {
            end = data.find("\r\n", start);
            const std::string h = data.substr(start, end - start);
            start = end + 2;
            const size_t colon = h.find(':');
            if (colon == std::string::npos) continue;
            std::string name = h.substr(0, colon);
            for (char& c : name) c = char(std::tolower((unsigned char)c));
            std::string value = h.substr(colon + 1);
            while (!value.empty() && value[0] == ' ') value.erase(0, 1);
            if (name == "content-length") contentLength = size_t(std::stoull(value));
            r->headers.emplace_back(name, value);
        }
        r->body = data.substr(headEnd + 4);
        while (r->body.size() < contentLength) {
            const int n = io.Read(buffer, sizeof buffer);
            if (n <= 0) return false;
            r->body.append(buffer, size_t(n));
        }
        return true;
    }

    void Respond(Io& io, const Response& rs)
    {
        if (!rs.gate.empty() && rs.gateBeforeHead && !Wait(rs.gate)) return;
        std::string head = "HTTP/1.1 " + std::to_string(rs.status) + " Status\r\nConnection: close\r\n";
        for (const auto& h : rs.headers) head += h.first + ": " + h.second + "\r\n";
        if (rs.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: " + (rs.contentLength.empty() ? std::to_string(rs.body.size()) : rs.contentLength) + "\r\n";
        head += "\r\n";
        if (!io.Write(head)) return;
        size_t at = 0;
        auto push = [&](size_t upTo) {
            while (at < upTo) {
                const size_t n = std::min(rs.chunked ? rs.chunkSize : upTo - at, upTo - at);
                std::string piece = rs.body.substr(at, n);
                if (rs.chunked) {
                    char size[32];
                    std::snprintf(size, sizeof size, "%zx\r\n", n);
                    piece = size + piece + "\r\n";
                }
                if (!io.Write(piece)) return false;
                at += n;
            }
            return true;
        };
        if (!rs.gate.empty() && !rs.gateBeforeHead) {
            if (!push(std::min(rs.gateAfterBytes, rs.body.size()))) return;
            if (!Wait(rs.gate)) return;
        }
        if (!push(rs.body.size())) return;
        if (rs.chunked) io.Write("0\r\n\r\n");
    }

    Handler m_handler;
    bool m_tls;
    std::string m_certPem;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::condition_variable m_gateCv;
    std::set<std::string> m_open;
    std::set<int> m_clients;
    std::vector<std::thread> m_workers;
    std::vector<Request> m_requests;
};
