// The HTTP front end: one event loop per core, each connection a coroutine on one of them.
// Every request must arrive whole (headers and body) within a deadline and within byte
// limits; a connection waiting for its next request is idle and is the first to go when the
// server is full; each client address may hold only so many connections. Framing follows
// HTTP/1.1 strictly: a request whose length is ambiguous is refused and its connection closed.
// The listening socket is never shared with another process.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/server/HttpMessage.h"

namespace server {

// The deadlines are looked at every tenth of a second by each loop, so each holds to within that.
struct ConnectionLimits {
  // From the first byte of a request to its last.
  std::chrono::milliseconds requestDeadline{10'000};
  // How long a connection may wait for its next request.
  std::chrono::milliseconds keepAliveIdle{5'000};
  // One write that makes no progress for this long ends the connection.
  std::chrono::milliseconds ioTimeout{10'000};
  std::size_t maxHeaderBytes = 64 * 1024;
  std::size_t maxBodyBytes = 1024 * 1024;
  // Open connections in all; when full, the longest idle one is closed for a new one.
  std::size_t maxConnections = 20'000;
  // Open connections from one client address.
  std::size_t maxPerAddress = 4'096;
  std::size_t maxRequestsPerConnection = 1000;
  // Event loops; 0: one per core.
  int loops = 0;
};

// How an answer went, for the access log and the metrics; its texts are valid while Done runs.
struct Exchange {
  const Request* request = nullptr;  // null when the request could not be read
  std::string_view client;
  std::string_view method, path;
  int status = 0;
  std::size_t bytes = 0;              // of the answer's body
  std::chrono::microseconds took{0};  // from the first byte of the request to its answer going out
};

class HttpServer {
 public:
  // handle: runs on the loop that read the request; an answer it defers (Response::later)
  // lets the loop serve other connections until it is resumed. done: after each answer is
  // written.
  using Handler = std::function<void(const Request&, Response&)>;
  using Done = std::function<void(const Exchange&)>;

  HttpServer(ConnectionLimits limits, Handler handle, Done done);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds host:port (0: a free port). False with error naming the cause.
  bool Listen(const std::string& host, int port, std::string& error);
  int port() const;
  // Serves until Stop(); the calling thread is one of the loops.
  void Run();
  // From any thread (not a signal handler).
  void Stop();
  bool running() const;
  std::size_t openConnections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
