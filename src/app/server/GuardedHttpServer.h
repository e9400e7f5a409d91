// The HTTP server with the limits a public port needs: every request must arrive whole
// (headers and body) within a deadline and within a byte budget, connections are served by
// workers started on demand, and an idle keep-alive connection gives its worker up as soon
// as another connection waits. The listening socket is never shared with another process.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace server {

class WorkerPool;

struct ConnectionLimits {
  // From the first byte of a request to its last.
  std::chrono::milliseconds requestDeadline{10'000};
  // How long a connection may wait for its next request.
  std::chrono::milliseconds keepAliveIdle{5'000};
  // One read or write that makes no progress for this long ends the connection.
  std::chrono::milliseconds ioTimeout{10'000};
  std::size_t maxHeaderBytes = 64 * 1024;
  std::size_t maxBodyBytes = 1024 * 1024;
  std::size_t maxWorkers = 256;
  std::size_t maxRequestsPerConnection = 1000;
};

class GuardedHttpServer : public httplib::Server {
 public:
  explicit GuardedHttpServer(ConnectionLimits limits);

  const ConnectionLimits& limits() const { return limits_; }

  // Once bound: lets many connections queue for accepting at once. The HTTP library listens
  // with a backlog of five, so clients connecting together lost their handshake and waited a
  // second to send it again.
  void WidenBacklog();

  // For handlers, on the thread that serves the request: the connection is closed once the
  // answer is written (the rest of an oversized body is never read).
  static void CloseAfterAnswer();
  // The current request ran past its byte budget.
  static bool RequestOverran();
  // Lets the current request's body use up to maxBodyBytes once its headers are read.
  static void AllowBody();

 private:
  bool process_and_close_socket(socket_t sock) override;

  const ConnectionLimits limits_;
  std::atomic<WorkerPool*> pool_{nullptr};
};

}  // namespace server
