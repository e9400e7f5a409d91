// Test doubles for the network: a file server on 127.0.0.1 that serves one folder (with
// per-path overrides and a request count), a server that never answers, and an HTTP client for http:// (to loopback
// only) and file:// addresses that answers on the engine's main loop.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/http/FileHttpClient.h"
#include "engine/http/HttpClient.h"

namespace testing_support {

// A loopback port nobody listens on (bound, read and closed again).
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class LoopbackFileServer {
 public:
  // Return true when the override answered the request itself.
  using Override = std::function<bool(const std::string& path, httplib::Response&)>;

  explicit LoopbackFileServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req.path, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackFileServer() {
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void SetOverride(Override o) {
    std::lock_guard lock(mutex_);
    override_ = std::move(o);
  }
  int Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  void Serve(const std::string& path, httplib::Response& res) {
    Override o;
    {
      std::lock_guard lock(mutex_);
      ++counts_[path];
      o = override_;
    }
    if (o && o(path, res)) return;
    const std::filesystem::path file = folder_ / path.substr(1);
    std::ifstream in(file, std::ios::binary);
    if (path.find("..") != std::string::npos || !in) {
      res.status = 404;
      return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    res.set_content(ss.str(), "application/octet-stream");
  }

  std::filesystem::path folder_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  Override override_;
  std::map<std::string, int> counts_;
};

// A server on 127.0.0.1 that takes every connection and never answers: the file server
// of a player whose network swallows requests. Counts the connections it took.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;  // closed: the server is going
        std::lock_guard lock(mutex_);
        conns_.push_back(c);
      }
    });
  }
  ~SilentServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (int c : conns_) ::close(c);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(conns_.size());
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<int> conns_;
};

class LoopbackHttpClient final : public engine::HttpClient {
 public:
  explicit LoopbackHttpClient(engine::MainLoop& loop) : loop_(loop) {}
  ~LoopbackHttpClient() override {
    for (auto& t : workers_) t.join();
  }

  Id Send(engine::HttpRequest request, Callback callback) override {
    const Id id = next_++;
    {
      std::lock_guard lock(mutex_);
      urls_.push_back(request.url);
    }
    workers_.emplace_back([this, url = request.url, callback = std::move(callback)] {
      engine::HttpResponse r = Fetch(url);
      loop_.Post([r = std::move(r), callback] {
        if (callback) callback(r);
      });
    });
    return id;
  }
  void Cancel(Id) override {}

  std::vector<std::string> urls() const {
    std::lock_guard lock(mutex_);
    return urls_;
  }
  int Count(const std::string& url) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& u : urls_) n += u == url;
    return n;
  }

 private:
  static engine::HttpResponse Fetch(const std::string& url) {
    if (url.rfind("file://", 0) == 0) return engine::FileHttpClient::ReadFileUrl(url);
    engine::HttpResponse r;
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0) {
      r.error = "tests reach loopback only: " + url;
      return r;
    }
    const std::size_t slash = url.find('/', prefix.size());
    const std::string hostPort = url.substr(7, slash - 7);
    httplib::Client client("http://" + hostPort);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(5, 0);
    auto res = client.Get(slash == std::string::npos ? "/" : url.substr(slash));
    if (!res) {
      r.error = "Cannot connect to destination host";
      return r;
    }
    // Like a plain transfer: an error status arrives as an answer, not as an error text.
    r.status = res->status;
    r.body = res->body;
    return r;
  }

  engine::MainLoop& loop_;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
  Id next_ = 1;
};

}  // namespace testing_support
