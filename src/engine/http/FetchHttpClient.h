// The browser's HTTP client: every request goes through the page's Fetch API, answers are
// handed to the main loop. Same rules as the desktop client: an answer that arrived (any
// status) has an empty error; a failure (no connection, time-out, an answer over the size
// cap) has status 0 and an error text. "file://" addresses read the program's own file
// system. Streamed answers (HttpRequest::saveTo) are written to their file once complete;
// the browser keeps no partial downloads to resume from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/MainLoop.h"
#include "engine/http/HttpClient.h"
#include "engine/core/LifeToken.h"

namespace engine {

// A browser holds a streamed answer in memory until it is complete: a lower cap for those.
inline HttpClientOptions FetchHttpDefaults() {
  HttpClientOptions options;
  options.maxStreamBytes = 1ull * 1024u * 1024u * 1024u;
  return options;
}

class FetchHttpClient final : public HttpClient {
 public:
  explicit FetchHttpClient(MainLoop& loop, HttpClientOptions options = FetchHttpDefaults());
  // Aborts every transfer; their callbacks are not called.
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  Id Send(HttpRequest request, Callback callback) override;
  void Cancel(Id id) override;
  std::size_t InFlight() const override { return pending_.size() + posted_; }

  // The page's answers (called from the page's script on the main thread).
  void Finished(Id id, long status, std::string body, std::string error);
  void Progressed(Id id, std::uint64_t done, std::uint64_t total);

 private:
  struct Pending {
    HttpRequest request;
    Callback callback;
  };
  void Deliver(Callback callback, HttpResponse response);

  MainLoop& loop_;
  HttpClientOptions options_;
  std::map<Id, Pending> pending_;
  std::size_t posted_ = 0;
  Id nextId_ = 1;
  LifeToken life_;
};

}  // namespace engine
