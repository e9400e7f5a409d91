// A client for "file://" addresses only, reading on a worker thread. Used where no
// network client is installed; other addresses fail with an error text.
#pragma once

#include <atomic>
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
