// Test doubles for the network: a file server on 127.0.0.1 that serves one folder (with
// per-path overrides and a request count), and an HTTP client for http:// (to loopback only)
// and file:// addresses that answers on the engine's main loop. The silent peer lives with
// the other loopback servers in support/.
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
#include "support/LoopbackServer.h"

namespace testing_support {

class LoopbackFileServer {
 public:
  // Return true when the override answered the request itself.
  using Override = std::function<bool(const std::string& path, httplib::Response&)>;

  explicit LoopbackFileServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        ranges_[req.path].push_back(req.get_header_value("Range"));
      }
      Serve(req.path, res);
    });
    server_.Start();
  }

  std::string base() const { return server_.url("/"); }
  void SetOverride(Override o) {
    std::lock_guard lock(mutex_);
    override_ = std::move(o);
  }
  // The Range header of every request of a path, in order ("" where there was none).
  std::vector<std::string> Ranges(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = ranges_.find(path);
    return it == ranges_.end() ? std::vector<std::string>{} : it->second;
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
  mutable std::mutex mutex_;
  Override override_;
  std::map<std::string, int> counts_;
  std::map<std::string, std::vector<std::string>> ranges_;
  // Last, so it stops (and its handlers end) before the state they read goes.
  LoopbackServer server_;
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
