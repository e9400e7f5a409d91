// A client for "file://" addresses only, reading on a worker thread. Used where no
// network client is installed; other addresses fail with an error text. Requests with
// saveTo are copied into that file piece by piece.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/http/HttpClient.h"

namespace engine {

class FileHttpClient final : public HttpClient {
 public:
  explicit FileHttpClient(MainLoop& loop);
  ~FileHttpClient() override;

  Id Send(HttpRequest request, Callback callback) override;
  void Cancel(Id id) override;

  // Reads a file:// address; an error text when it cannot.
  static HttpResponse ReadFileUrl(const std::string& url);
  // Copies a file:// address into request.saveTo in pieces, within request.maxBytes.
  using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;
  static HttpResponse CopyFileUrl(const HttpRequest& request, const Progress& progress);
  static constexpr std::uint64_t kMaxStreamBytes = 4ull * 1024u * 1024u * 1024u;

 private:
  struct Shared {
    std::mutex mutex;
    std::set<Id> cancelled;
  };
  MainLoop& loop_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::vector<std::thread> workers_;
  std::atomic<Id> nextId_{1};
};

}  // namespace engine
