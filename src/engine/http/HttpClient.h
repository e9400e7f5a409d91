// The HTTP seam: requests go out, answers (status, body, error text) come back on the main
// loop. The game never blocks a frame on the network.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> form;  // a form POST when not empty
};

struct HttpResponse {
  long status = 0;         // 0 when no answer arrived
  std::string body;
  std::string error;       // empty on success
  bool ok() const { return error.empty(); }
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  using Id = std::uint64_t;

  virtual ~HttpClient() = default;
  // The callback runs on the main loop, never inside Send.
  virtual Id Send(HttpRequest request, Callback callback) = 0;
  // The callback of a cancelled request is not called.
  virtual void Cancel(Id id) = 0;
  // Requests sent whose answers have not been delivered yet.
  virtual std::size_t InFlight() const { return 0; }
};

}  // namespace engine
