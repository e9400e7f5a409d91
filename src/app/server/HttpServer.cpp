#include "app/server/HttpServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

std::int64_t Now() { return Clock::now().time_since_epoch().count(); }

// One open connection as the registry sees it.
struct Conn {
  std::string address;
  asio::any_io_executor executor;
  // While the session runs; only touched on its loop.
  beast::tcp_stream* stream = nullptr;
  std::atomic<bool> idle{true};
  std::atomic<bool> closing{false};
  std::atomic<std::int64_t> idleSince{Now()};
  std::list<std::shared_ptr<Conn>>::iterator at;

  void MarkIdle() {
    idleSince = Now();
    idle = true;
  }
};

// A single byte range of a file: [first, last].
struct ByteRange {
  std::uint64_t first = 0, last = 0;
};

// What a Range header asks of a file of `size` bytes: nullopt for the whole file (no header,
// one not understood, or several ranges), a range, or unsatisfiable (first > last).
std::optional<ByteRange> OneRange(std::string_view header, std::uint64_t size, bool& unsatisfiable) {
  unsatisfiable = false;
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return std::nullopt;
  const std::string_view ranges = header.substr(kUnit.size());
  // Several ranges (overlapping or not) get the whole file: the game only resumes from one point.
  if (ranges.find(',') != std::string_view::npos) return std::nullopt;
  const std::size_t dash = ranges.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view t) -> std::optional<std::uint64_t> {
    std::uint64_t v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return v;
  };
  const std::string_view a = ranges.substr(0, dash), b = ranges.substr(dash + 1);
  if (a.empty()) {
    const std::optional<std::uint64_t> suffix = number(b);
    if (!suffix) return std::nullopt;
    if (*suffix == 0 || size == 0) {
      unsatisfiable = true;
      return std::nullopt;
    }
    return ByteRange{size - std::min(*suffix, size), size - 1};
  }
  const std::optional<std::uint64_t> first = number(a);
  if (!first) return std::nullopt;
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!b.empty()) {
    const std::optional<std::uint64_t> end = number(b);
    if (!end || *end < *first) return std::nullopt;
    last = std::min(*end, last);
  }
  if (*first >= size) {
    unsatisfiable = true;
    return std::nullopt;
  }
  return ByteRange{*first, last};
}

std::string RefusalBody(const std::string& why) {
  std::string text;
  for (const char c : why) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return R"({"code":1,"msg":")" + text + R"(","data":null})";
}

bool Quiet(const error_code& ec) {
  return ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
         ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
         ec == http::error::partial_message || ec == asio::error::bad_descriptor || ec == asio::error::broken_pipe;
}

// An oversized Content-Length (past 64 bits) is too large, not malformed.
bool HugeLength(const beast::flat_buffer& buffer) {
  const std::string_view text(static_cast<const char*>(buffer.data().data()), buffer.size());
  std::size_t at = 0;
  while ((at = text.find('\n', at)) != std::string_view::npos) {
    ++at;
    constexpr std::string_view kName = "content-length:";
    if (text.size() - at < kName.size()) break;
    bool same = true;
    for (std::size_t i = 0; i < kName.size() && same; ++i) same = std::tolower(static_cast<unsigned char>(text[at + i])) == kName[i];
    if (!same) continue;
    std::size_t p = at + kName.size(), digits = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p, ++digits;
    if (digits > 19) return true;
  }
  return false;
}

}  // namespace

struct HttpServer::Impl {
  ConnectionLimits limits;
  Handler handle;
  Done done;

  // The registry outlives the loops: coroutine frames destroyed with a loop leave it.
  std::mutex connMutex;
  std::list<std::shared_ptr<Conn>> conns;
  std::unordered_map<std::string, std::size_t> perAddress;
  std::atomic<std::size_t> open{0};

  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> running{false};
  std::atomic<bool> stopping{false};
  int port = 0;
  // Deferred answers whose resume has not come yet: the loops must outlive them.
  std::mutex pendingMutex;
  std::condition_variable pendingDone;
  std::size_t pending = 0;

  std::shared_ptr<Conn> Admit(const tcp::socket& sock, asio::any_io_executor executor);
  void Leave(const std::shared_ptr<Conn>& c);
  asio::awaitable<void> Accept();
  asio::awaitable<void> Session(tcp::socket sock, std::shared_ptr<Conn> conn);
  asio::awaitable<bool> WriteFile(beast::tcp_stream& stream, const Request& req, Response& res, bool keep,
                                  Exchange& ex, Clock::time_point began);
  asio::awaitable<Finish> Deferred(std::function<void(Resume)> start);
  // The access log and the metrics hear of an answer as it is sent (so a server stopped right
  // after an answer has still logged it).
  void Announce(Exchange& ex, Clock::time_point began) {
    ex.took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
    if (done) done(ex);
  }
};

std::shared_ptr<Conn> HttpServer::Impl::Admit(const tcp::socket& sock, asio::any_io_executor executor) {
  error_code ec;
  const tcp::endpoint peer = sock.remote_endpoint(ec);
  if (ec) return nullptr;
  auto c = std::make_shared<Conn>();
  c->address = peer.address().to_string();
  c->executor = std::move(executor);
  std::shared_ptr<Conn> victim;
  {
    std::lock_guard lock(connMutex);
    std::size_t& mine = perAddress[c->address];
    if (mine >= limits.maxPerAddress) return nullptr;
    if (conns.size() >= limits.maxConnections) {
      // Full: the connection idle the longest makes room; with none idle the new one waits
      // outside.
      for (const std::shared_ptr<Conn>& o : conns) {
        if (!o->idle || o->closing) continue;
        if (!victim || o->idleSince < victim->idleSince) victim = o;
      }
      if (!victim) return nullptr;
      victim->closing = true;
    }
    ++mine;
    conns.push_front(c);
    c->at = conns.begin();
    ++open;
  }
  if (victim) {
    asio::post(victim->executor, [victim] {
      error_code ignored;
      if (victim->stream) victim->stream->socket().close(ignored);
    });
  }
  return c;
}

void HttpServer::Impl::Leave(const std::shared_ptr<Conn>& c) {
  std::lock_guard lock(connMutex);
  conns.erase(c->at);
  const auto it = perAddress.find(c->address);
  if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
  --open;
}

asio::awaitable<void> HttpServer::Impl::Accept() {
  asio::steady_timer pause(acceptor->get_executor());
  for (;;) {
    asio::io_context& loop = *loops[next++ % loops.size()];
    error_code ec;
    tcp::socket sock = co_await acceptor->async_accept(loop, asio::redirect_error(asio::use_awaitable, ec));
    if (stopping || !acceptor->is_open()) co_return;
    if (ec) {
      // Out of descriptors: let connections end before taking more.
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space) {
        pause.expires_after(std::chrono::milliseconds(20));
        co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      }
      continue;
    }
    std::shared_ptr<Conn> conn = Admit(sock, loop.get_executor());
    if (!conn) {
      sock.close(ec);
      continue;
    }
    asio::co_spawn(loop, Session(std::move(sock), std::move(conn)), asio::detached);
  }
}

// Starts a deferred answer and waits for its Finish without holding up the loop: resume, from
// whichever thread, posts the Finish back to this loop.
asio::awaitable<Finish> HttpServer::Impl::Deferred(std::function<void(Resume)> start) {
  const asio::any_io_executor loop = co_await asio::this_coro::executor;
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Finish)>(
      [this, loop](auto handler, std::function<void(Resume)> begin) {
        using Handler = decltype(handler);
        auto held = std::make_shared<std::optional<Handler>>(std::move(handler));
        {
          std::lock_guard lock(pendingMutex);
          ++pending;
        }
        begin([this, loop, held](Finish finish) {
          asio::post(loop, [held, finish = std::move(finish)]() mutable {
            Handler h = std::move(**held);
            held->reset();
            std::move(h)(std::move(finish));
          });
          std::lock_guard lock(pendingMutex);
          if (--pending == 0) pendingDone.notify_all();
        });
      },
      asio::use_awaitable, std::move(start));
}

asio::awaitable<bool> HttpServer::Impl::WriteFile(beast::tcp_stream& stream, const Request& req, Response& res,
                                                  bool keep, Exchange& ex, Clock::time_point began) {
  const int fd = ::open(res.file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    http::response<http::string_body> r{http::status::not_found, 11};
    r.keep_alive(keep);
    r.prepare_payload();
    ex.status = 404;
    ex.bytes = 0;
    Announce(ex, began);
    error_code ec;
    co_await http::async_write(stream, r, asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  bool unsatisfiable = false;
  const std::string rangeHeader = req.Header("Range");
  std::optional<ByteRange> range = rangeHeader.empty() ? std::nullopt : OneRange(rangeHeader, size, unsatisfiable);
  http::response<http::empty_body> r{unsatisfiable ? http::status::range_not_satisfiable
                                                   : (range ? http::status::partial_content : http::status::ok),
                                     11};
  ex.status = static_cast<int>(r.result_int());
  if (!res.contentType.empty()) r.set(http::field::content_type, res.contentType);
  for (const auto& [k, v] : res.headers) r.insert(k, v);
  r.set(http::field::accept_ranges, "bytes");
  std::uint64_t first = 0, count = size;
  if (unsatisfiable) {
    r.set(http::field::content_range, "bytes */" + std::to_string(size));
    count = 0;
  } else if (range) {
    first = range->first;
    count = range->last - range->first + 1;
    r.set(http::field::content_range,
          "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" + std::to_string(size));
  }
  r.keep_alive(keep);
  error_code ec;
  // A small answer goes out with its header in one write.
  constexpr std::uint64_t kSmall = 64 * 1024;
  if (count <= kSmall && req.method != "HEAD") {
    http::response<http::string_body> whole(std::move(r));
    whole.body().resize(static_cast<std::size_t>(count));
    std::uint64_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd, whole.body().data() + got, count - got, static_cast<off_t>(first + got));
      if (n <= 0) co_return false;
      got += static_cast<std::uint64_t>(n);
    }
    whole.prepare_payload();
    ex.bytes = static_cast<std::size_t>(count);
    Announce(ex, began);
    stream.expires_after(limits.ioTimeout);
    co_await http::async_write(stream, whole, asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec;
  }
  r.set(http::field::content_length, std::to_string(count));
  http::response_serializer<http::empty_body> sr(r);
  ex.bytes = req.method == "HEAD" ? 0 : static_cast<std::size_t>(count);
  Announce(ex, began);
  stream.expires_after(limits.ioTimeout);
  co_await http::async_write_header(stream, sr, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return false;
  if (req.method == "HEAD") co_return true;
  // Streamed in pieces: an answer never holds more than one buffer of the file.
  std::vector<char> piece(std::min<std::uint64_t>(count, 64 * 1024));
  std::uint64_t at = first, left = count;
  while (left > 0) {
    const ssize_t n = ::pread(fd, piece.data(), std::min<std::uint64_t>(left, piece.size()), static_cast<off_t>(at));
    if (n <= 0) co_return false;  // the file shrank: the connection must end short
    stream.expires_after(limits.ioTimeout);
    co_await asio::async_write(stream, asio::buffer(piece.data(), static_cast<std::size_t>(n)),
                               asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
    at += static_cast<std::uint64_t>(n);
    left -= static_cast<std::uint64_t>(n);
  }
  co_return true;
}

asio::awaitable<void> HttpServer::Impl::Session(tcp::socket sock, std::shared_ptr<Conn> conn) {
  error_code ec;
  sock.set_option(tcp::no_delay(true), ec);
  beast::tcp_stream stream(std::move(sock));
  conn->stream = &stream;
  struct Leaving {
    Impl& s;
    const std::shared_ptr<Conn>& c;
    ~Leaving() {
      c->stream = nullptr;
      s.Leave(c);
    }
  } leaving{*this, conn};
  if (conn->closing) co_return;
  // Room for the largest header, and a little of what follows it.
  beast::flat_buffer buffer(limits.maxHeaderBytes + 16 * 1024);
  for (std::size_t served = 0; served < limits.maxRequestsPerConnection && !stopping; ++served) {
    if (buffer.size() == 0) {
      conn->MarkIdle();
      if (buffer.capacity() > 8 * 1024) buffer.shrink_to_fit();
      stream.expires_after(limits.keepAliveIdle);
      const std::size_t n = co_await stream.async_read_some(buffer.prepare(2048), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      buffer.commit(n);
    }
    conn->idle = false;
    if (conn->closing) break;
    const Clock::time_point began = Clock::now();
    stream.expires_after(limits.requestDeadline);
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limits.maxHeaderBytes, UINT32_MAX)));
    parser.body_limit(limits.maxBodyBytes);
    Exchange ex;
    ex.client = conn->address;
    Response res;
    bool refused = false;
    const auto refuse = [&](int status, const std::string& why) {
      res.status = status;
      res.SetContent(RefusalBody(why), "application/json;charset=utf-8");
      res.closeAfter = true;
      refused = true;
    };
    // Looked at before parsing, which consumes what it rejects.
    const bool hugeLength = HugeLength(buffer);
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (Quiet(ec)) break;
      if (ec == http::error::header_limit || ec == http::error::buffer_overflow || ec == http::error::body_limit ||
          (ec == http::error::bad_content_length && hugeLength)) {
        refuse(413, ec == http::error::header_limit || ec == http::error::buffer_overflow ? "request header too large"
                                                                                          : "request body too large");
      } else {
        refuse(400, "bad request: " + ec.message());
      }
    }
    if (!refused) {
      const auto& h = parser.get();
      ex.method = std::string(h.method_string());
      ex.path = std::string(h.target().substr(0, h.target().find('?')));
      // A transfer coding other than chunked leaves the body's end unknown.
      if (h.count(http::field::transfer_encoding) > 0 && !parser.chunked()) {
        refuse(400, "bad request: unsupported transfer encoding");
      } else if (const auto enc = h[http::field::content_encoding]; !enc.empty() && !beast::iequals(enc, "identity")) {
        // A compressed body could unpack past every limit; the game never sends one.
        refuse(415, "compressed bodies are not accepted");
      }
    }
    if (!refused && !parser.is_done()) {
      if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        co_await asio::async_write(stream, asio::buffer(kContinue.data(), kContinue.size()),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
      }
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (Quiet(ec)) break;
        if (ec == http::error::body_limit || ec == http::error::buffer_overflow) {
          refuse(413, "request body too large");
        } else {
          refuse(400, "bad request: " + ec.message());
        }
      }
    }
    Request req;
    req.client = conn->address;
    bool keep = false;
    if (!refused) {
      http::request<http::string_body> m = parser.release();
      req.method = std::string(m.method_string());
      req.target = std::string(m.target());
      const std::size_t q = req.target.find('?');
      req.path = PercentDecode(std::string_view(req.target).substr(0, q), false);
      if (q != std::string::npos) ParseParams(std::string_view(req.target).substr(q + 1), req.params);
      for (const auto& f : m) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
      req.body = std::move(m.body());
      if (beast::iequals(m[http::field::content_type].substr(0, 33), "application/x-www-form-urlencoded"))
        ParseParams(req.body, req.params);
      keep = m.keep_alive();
      ex.request = &req;
      ex.method = req.method;
      ex.path = req.path;
      const auto failed = [&res] {
        res = Response{};
        res.status = 500;
        res.SetContent(R"({"code":7,"msg":"internal error","data":null})", "application/json;charset=utf-8");
      };
      try {
        handle(req, res);
      } catch (...) {
        failed();
      }
      if (res.later) {
        // Other connections of this loop are served while this answer waits (for a commit).
        std::function<void(Resume)> start = std::move(res.later);
        res.later = nullptr;
        const Finish finish = co_await Deferred(std::move(start));
        try {
          if (finish) finish();
        } catch (...) {
          failed();
        }
      }
    }
    keep = keep && !res.closeAfter && served + 1 < limits.maxRequestsPerConnection && !stopping && !conn->closing;
    bool written = false;
    ex.status = res.status;
    if (!res.file.empty()) {
      written = co_await WriteFile(stream, req, res, keep, ex, began);
    } else {
      http::response<http::string_body> r{static_cast<http::status>(res.status), 11};
      if (!res.contentType.empty()) r.set(http::field::content_type, res.contentType);
      for (const auto& [k, v] : res.headers) r.insert(k, v);
      ex.bytes = res.body.size();
      r.body() = std::move(res.body);
      r.keep_alive(keep);
      r.prepare_payload();
      Announce(ex, began);
      stream.expires_after(limits.ioTimeout);
      co_await http::async_write(stream, r, asio::redirect_error(asio::use_awaitable, ec));
      written = !ec;
    }
    if (!written || !keep) {
      if (written && refused) {
        // Closing with the client's body unread would reset the connection and could take
        // the answer with it: stop sending, then drain a little before closing.
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream.expires_after(std::chrono::milliseconds(500));
        std::size_t drained = 0;
        while (drained < 4 * 1024 * 1024) {
          buffer.consume(buffer.size());
          const std::size_t n =
              co_await stream.async_read_some(buffer.prepare(16 * 1024), asio::redirect_error(asio::use_awaitable, ec));
          if (ec) break;
          drained += n;
        }
      }
      break;
    }
  }
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  stream.socket().close(ec);
}

HttpServer::HttpServer(ConnectionLimits limits, Handler handle, Done done) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->handle = std::move(handle);
  impl_->done = std::move(done);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t n = limits.loops > 0 ? static_cast<std::size_t>(limits.loops) : cores;
  for (std::size_t i = 0; i < n; ++i) {
    impl_->loops.push_back(std::make_unique<asio::io_context>(1));
    impl_->guards.push_back(asio::make_work_guard(*impl_->loops.back()));
  }
}

HttpServer::~HttpServer() {
  Stop();
  {
    // Their resumes post to the loops.
    std::unique_lock lock(impl_->pendingMutex);
    impl_->pendingDone.wait(lock, [this] { return impl_->pending == 0; });
  }
  // The acceptor before its loop, the loops (and the sessions they hold) before the registry.
  impl_->acceptor.reset();
  impl_->guards.clear();
  impl_->loops.clear();
}

bool HttpServer::Listen(const std::string& host, int port, std::string& error) {
  error_code ec;
  const asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) {
    error = "cannot listen on " + host + ": not an IP address";
    return false;
  }
  auto acceptor = std::make_unique<tcp::acceptor>(*impl_->loops[0]);
  const tcp::endpoint at(address, static_cast<unsigned short>(port));
  const auto fail = [&](const char* what) {
    error = std::string("cannot ") + what + " " + host + ":" + std::to_string(port) + ": " + ec.message();
    return false;
  };
  acceptor->open(at.protocol(), ec);
  if (ec) return fail("listen on");
  // Only SO_REUSEADDR: a second server on a port in use must fail instead of sharing it.
  acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (address.is_v6()) acceptor->set_option(asio::ip::v6_only(true), ec);
  acceptor->bind(at, ec);
  if (ec) return fail("listen on");
  acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail("listen on");
  impl_->port = acceptor->local_endpoint(ec).port();
  impl_->acceptor = std::move(acceptor);
  return true;
}

int HttpServer::port() const { return impl_->port; }

void HttpServer::Run() {
  if (!impl_->acceptor || impl_->stopping) return;
  asio::co_spawn(*impl_->loops[0], impl_->Accept(), asio::detached);
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < impl_->loops.size(); ++i) others.emplace_back([this, i] { impl_->loops[i]->run(); });
  impl_->running = true;
  impl_->loops[0]->run();
  for (std::thread& t : others) t.join();
  impl_->running = false;
}

void HttpServer::Stop() {
  if (impl_->stopping.exchange(true)) return;
  for (auto& loop : impl_->loops) loop->stop();
}

bool HttpServer::running() const { return impl_->running; }

std::size_t HttpServer::openConnections() const { return impl_->open; }

}  // namespace server
