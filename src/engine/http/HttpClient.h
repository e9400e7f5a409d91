// The HTTP seam: requests go out, answers (status, body, error text) come back on the main
// loop. The game never blocks a frame on the network.
#pragma once

#include <cstdint>
#include <filesystem>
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

  // A streamed download (large files): the body goes to this file, not into memory. When
  // the file already holds the start of the answer (a transfer cut off earlier), only the
  // rest is asked for, and the whole is sent again when the server cannot give a part.
  std::filesystem::path saveTo;
  // The most bytes the whole answer may have; 0: the client's own cap. Over it the transfer
  // fails and the file is removed.
  std::uint64_t maxBytes = 0;
  // A streamed transfer fails when no byte arrives for this long (ms); it has no total
  // time-out, so a slow but steady download of any size ends. 0: the client's default.
  long stallTimeoutMs = 0;
  // Called on the main loop as a streamed answer arrives: bytes in the file so far, and
  // the whole size (0 while unknown).
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

struct HttpResponse {
  long status = 0;         // 0 when no answer arrived
  std::string body;
  std::string error;       // empty on success
  bool saved = false;      // a streamed answer: the body is in the request's file
  std::uint64_t savedBytes = 0;
  bool ok() const { return error.empty(); }
};

// The limits a network client holds every request to.
struct HttpClientOptions {
  long connectTimeoutMs = 10'000;  // a browser keeps its own
  long totalTimeoutMs = 30'000;
  std::size_t maxAnswerBytes = 8u * 1024u * 1024u;
  // Streamed downloads (HttpRequest::saveTo): no total time-out, but a stall limit, and a
  // size cap of their own unless the request gives one.
  long stallTimeoutMs = 30'000;
  std::uint64_t maxStreamBytes = 4ull * 1024u * 1024u * 1024u;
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
