// A loopback HTTP server the test starts itself, and a minimal GET client installed as the sprite
// module's HTTP hook: each GET runs on a thread of its own; Pump() (main thread) waits for them and
// runs their completions there, posting the event a completion answers, then their clean-ups, as
// the runner's HTTP layer does.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/ds/DS.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/sprite/Sprite_Main.h"

namespace loopback {

// Serves both ends: what the server sends for a path, and what Get() read back, where status 0
// means no usable reply came.
struct Response {
  int status = 200;
  std::vector<uint8_t> body;
};

// Serves fixed responses by path on 127.0.0.1 (an ephemeral port) until destroyed.
class Server {
 public:
  explicit Server(std::map<std::string, Response> routes) : routes_(std::move(routes)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads it back below so that Url() can
    // name it.
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    // Started last, because Run() uses the listening socket and the routes at once.
    thread_ = std::thread([this] { Run(); });
  }
  ~Server() {
    // Set before the shutdown, which wakes a blocked accept(), so the loop ends either way; the
    // join must finish before the members Run() uses are destroyed.
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // Serves one connection at a time, on the server's own thread.
  void Run() {
    while (!stop_) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) break;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(c, buf, sizeof buf, 0);
        if (got <= 0) break;
        request.append(buf, size_t(got));
      }
      // The path lies between the first two spaces: "GET /a.png HTTP/1.1" has them at 3 and 10,
      // giving the 6 characters "/a.png". An unknown path gets an empty 404.
      const size_t a = request.find(' '), b = request.find(' ', a + 1);
      const std::string path = a == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
      const auto it = routes_.find(path);
      const Response r = it == routes_.end() ? Response{404, {}} : it->second;
      const std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                               std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
      send(c, head.data(), head.size(), MSG_NOSIGNAL);
      if (!r.body.empty()) send(c, r.body.data(), r.body.size(), MSG_NOSIGNAL);
      close(c);
    }
  }
  std::map<std::string, Response> routes_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One GET: "http://127.0.0.1:<port><path>" only.
inline Response Get(const std::string& url) {
  Response out{0, {}};
  const std::string prefix = "http://127.0.0.1:";
  if (url.compare(0, prefix.size(), prefix) != 0) return out;
  const size_t slash = url.find('/', prefix.size());
  const int port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return out;
  }
  const std::string req = "GET " + url.substr(slash) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[4096];
  // Reads until the server closes the connection; Content-Length is not consulted.
  for (ssize_t got; (got = recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, size_t(got));
  close(fd);
  const size_t end = all.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 characters, with the status digits at offset 9; a shorter or headless
  // reply keeps status 0.
  if (end == std::string::npos || all.size() < 12) return out;
  out.status = std::stoi(all.substr(9, 3));
  out.body.assign(all.begin() + long(end + 4), all.end());
  return out;
}

// The GETs the hook started and not yet completed.
struct Pending {
  std::string url;
  SpriteHttpProcess process;
  SpriteHttpCleanup cleanup;
  void* user;
  Response response;
  std::thread thread;
};
// Touched by HttpGet() and Pump() only; a worker thread sees just its own Pending.
inline std::vector<std::unique_ptr<Pending>>& Queue() {
  static std::vector<std::unique_ptr<Pending>> q;
  return q;
}

inline bool HttpGet(const char* url, SpriteHttpProcess process, SpriteHttpCleanup cleanup, void* user) {
  auto p = std::make_unique<Pending>();
  p->url = url;
  p->process = process;
  p->cleanup = cleanup;
  p->user = user;
  // The Pending stays at this address when the queue's vector grows, so the thread can keep the
  // pointer.
  Pending* raw = p.get();
  p->thread = std::thread([raw] { raw->response = Get(raw->url); });
  Queue().push_back(std::move(p));
  // A GET that fails later still reports true here; its completion sees status 0.
  return true;
}

// Main thread: every started GET completes.
inline void Pump() {
  for (auto& p : Queue()) {
    // The response may be read only after this join, since the worker writes it without a lock.
    p->thread.join();
    SpriteHttpResult r;
    r.url = p->url.c_str();
    r.httpStatus = p->response.status;
    // Points into the Pending's body, which lives until the queue is cleared; an empty body is
    // passed as null.
    r.data = p->response.body.empty() ? nullptr : p->response.body.data();
    r.size = int32_t(p->response.body.size());
    // Stays -1 unless the completion sets a map, and then no event is posted.
    int32_t map = -1;
    const int32_t event = p->process(r, p->user, &map);
    if (event >= 0 && map >= 0) Async_PostMapEvent(map, event);
    p->cleanup(p->user);
  }
  // Every thread has been joined by now, as destroying a joinable std::thread would terminate the
  // program.
  Queue().clear();
}

}  // namespace loopback
