/*
 * Serves httplib connections under limits on time, bytes and requests per connection. For each
 * accepted socket process_and_close_socket builds a GuardedStream, waits for a request, starts its
 * deadline and header budget, and lets httplib parse and answer through the stream. The
 * thread-local t_current leads the server's helper calls back to that stream, so they work only on
 * the thread that handles the request. An idle connection gives up its worker when the server
 * stops or, once served, when other connections wait for one.
 */
#include "app/server/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/server/WorkerPool.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Polls one socket for at most `wait`; true when it is ready (or has hung up).
bool PollFor(int sock, short events, std::chrono::milliseconds wait) {
  pollfd p{sock, events, 0};
  for (;;) {
    // A negative time-out would make poll wait without end, so a wait that has already run out is
    // raised to 0 and only tests the socket.
    const int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, wait.count())));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

// When the lookup fails, ip and port keep the caller's values. For a family other than IPv4 and
// IPv6, ip becomes empty and port stays as it was.
void AddressOf(bool peer, int sock, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int r = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                     : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  if (r != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

// A connection's socket with a read buffer, the current request's deadline and byte budget.
class GuardedStream : public httplib::Stream {
 public:
  // Keeps only a reference to the limits, so they must outlive the stream; the server passes its
  // own member.
  GuardedStream(int sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

  // Waits for the next request's first byte. False when the connection stayed idle too long,
  // the peer left, or `giveUp` says the worker is wanted elsewhere.
  template <class GiveUp>
  bool AwaitRequest(GiveUp giveUp) {
    // A client may send its next request early, and those bytes can already sit in the buffer,
    // where poll would not see them.
    if (begin_ < end_) return true;
    const Clock::time_point until = Clock::now() + limits_.keepAliveIdle;
    // Waiting in slices lets giveUp be asked again about every 50 ms. With 120 ms left the waits
    // are 50, 50 and about 20 ms.
    constexpr std::chrono::milliseconds kSlice{50};
    for (;;) {
      if (giveUp()) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      if (PollFor(sock_, POLLIN, std::min(left, kSlice))) return true;
    }
  }

  // Leaves the read buffer alone, since it may hold the start of this request. Bytes are charged
  // when read() hands them out, so those received early count against the request that uses them.
  void BeginRequest() {
    deadline_ = Clock::now() + limits_.requestDeadline;
    budget_ = limits_.maxHeaderBytes;
    overran_ = false;
    closeAfter_ = false;
  }
  // Replaces the budget instead of adding to it: with limits of 1000 body and 200 header bytes,
  // 1200 more may be read, however many the header took.
  void AllowBody() { budget_ = limits_.maxBodyBytes + limits_.maxHeaderBytes; }
  bool overran() const { return overran_; }
  // After an overrun the rest of the request is still unread and would be taken for the next one,
  // so the connection cannot be reused.
  bool closeAfter() const { return closeAfter_ || overran_; }
  void CloseAfter() { closeAfter_ = true; }

  bool is_readable() const override { return begin_ < end_ || WaitReadable(); }

  bool is_writable() const override { return PollFor(sock_, POLLOUT, limits_.ioTimeout); }

  // Returns the bytes copied, 0 when the peer has closed, or -1 on a time-out, an error or a spent
  // budget. With a budget of 10 and 30 bytes buffered, a read of 100 gets 10; only the next read
  // marks the overrun.
  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (budget_ == 0) {
      overran_ = true;
      return -1;
    }
    size = std::min(size, budget_);
    if (begin_ == end_) {
      if (!WaitReadable()) return -1;
      // Fills the buffer regardless of the size asked for, so it may fetch bytes beyond the
      // current request.
      const ssize_t n = Recv(buffer_, sizeof buffer_);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      // The time-out applies to each wait, not to the whole answer, and starts again after every
      // partial send.
      if (!PollFor(sock_, POLLOUT, limits_.ioTimeout)) return -1;
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
      // which ends the process by default.
      const ssize_t n = ::send(sock_, ptr + done, size - done, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return -1;
      }
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(true, sock_, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(false, sock_, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // Readable before both the request's deadline and the I/O time-out.
  bool WaitReadable() const {
    // The deadline is fixed when the request begins, so a client sending byte by byte cannot
    // extend it. With 300 ms left and a 5 s I/O time-out, the wait is 300 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return false;
    return PollFor(sock_, POLLIN, std::min(left, limits_.ioTimeout));
  }
  ssize_t Recv(char* into, std::size_t size) {
    for (;;) {
      const ssize_t n = ::recv(sock_, into, size, 0);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  const int sock_;
  const ConnectionLimits& limits_;
  char buffer_[4096];
  // The unread bytes are those from begin_ up to end_; equal values mean the buffer is empty.
  std::size_t begin_ = 0, end_ = 0;
  Clock::time_point deadline_ = Clock::now();
  // Stays zero until BeginRequest, so a read before that call fails as an overrun.
  std::size_t budget_ = 0;
  bool overran_ = false;
  bool closeAfter_ = false;
};

// Points at a stream on the stack of process_and_close_socket and is null outside it, which turns
// the helper calls into no-ops there.
thread_local GuardedStream* t_current = nullptr;

}  // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : limits_(limits) {
  // Only SO_REUSEADDR: a second server on a port in use must fail instead of sharing it.
  set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  set_payload_max_length(limits_.maxBodyBytes);
  // What the Keep-Alive answer header announces.
  set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveIdle).count()));
  set_keep_alive_max_count(limits_.maxRequestsPerConnection);
  // httplib owns the returned pool and deletes it; pool_ only borrows it to ask whether
  // connections are waiting.
  new_task_queue = [this]() -> httplib::TaskQueue* {
    auto* pool = new WorkerPool(limits_.maxWorkers);
    pool_ = pool;
    return pool;
  };
}

// Has an effect only once the server socket is open; before that it does nothing.
void GuardedHttpServer::WidenBacklog() {
  const socket_t sock = svr_sock_;
  // listen() again on a listening socket only changes its backlog.
  if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

void GuardedHttpServer::CloseAfterAnswer() {
  if (t_current) t_current->CloseAfter();
}

bool GuardedHttpServer::RequestOverran() { return t_current && t_current->overran(); }

void GuardedHttpServer::AllowBody() {
  if (t_current) t_current->AllowBody();
}

// Owns the socket and closes it however the loop ends. The result is that of the last request, or
// false when none arrived.
bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  {
    GuardedStream stream(sock, limits_);
    t_current = &stream;
    bool served = false;
    // A connection between requests yields its worker to one that waits for a worker.
    const auto giveUp = [this, &served] {
      const WorkerPool* pool = pool_.load();
      // The served condition matters under load: without it, a new connection could be dropped
      // before its first request was answered.
      return svr_sock_ == INVALID_SOCKET || (served && pool && pool->starved());
    };
    // The step sets served only after a request that leaves the connection open. With a limit of
    // 3, left runs 3, 2, 1, and at 1 httplib is told to close after the answer.
    for (std::size_t left = limits_.maxRequestsPerConnection; left > 0; --left, served = true) {
      if (!stream.AwaitRequest(giveUp)) break;
      stream.BeginRequest();
      bool closed = false;
      ok = process_request(stream, left == 1, closed, {});
      if (!ok || closed || stream.closeAfter()) break;
    }
    // Must happen before the stream goes out of scope, or the pointer would dangle on a worker
    // thread that is used again.
    t_current = nullptr;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace server
