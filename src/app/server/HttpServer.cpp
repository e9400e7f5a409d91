#include "app/server/HttpServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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
#include <string_view>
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
std::int64_t Ticks(std::chrono::milliseconds d) { return std::chrono::duration_cast<Clock::duration>(d).count(); }

// No I/O under way, so no deadline.
constexpr std::int64_t kNever = INT64_MAX;
// How often each loop looks for connections past their deadline: one look at every
// connection now and then costs less than arming a timer for every read and write.
constexpr std::chrono::milliseconds kSweepEvery{100};

// One open connection as the registry sees it.
struct Conn {
  std::string address;
  asio::any_io_executor executor;
  // While the session runs; only touched on its loop.
  tcp::socket* socket = nullptr;
  // When the read or write under way must have ended; only touched on its loop.
  std::int64_t deadline = kNever;
  std::size_t slot = 0;  // in its loop's list
  std::atomic<bool> idle{true};
  std::atomic<bool> closing{false};
  std::atomic<std::int64_t> idleSince{Now()};
  std::list<std::shared_ptr<Conn>>::iterator at;

  void MarkIdle() {
    idleSince = Now();
    idle = true;
  }
};

// One event loop and the connections it serves.
struct Loop {
  // Before the context: the sessions it ends when destroyed still leave this list.
  std::vector<Conn*> conns;
  bool sweeping = false;
  asio::io_context context{1};
  asio::steady_timer sweep{context};
};

// Closes the connections whose read or write has run past its deadline (their coroutine sees
// the operation aborted), while the loop has any.
void Sweep(Loop& loop) {
  loop.sweep.expires_after(kSweepEvery);
  loop.sweep.async_wait([&loop](const error_code& ec) {
    if (ec || loop.conns.empty()) {
      loop.sweeping = false;
      return;
    }
    const std::int64_t now = Now();
    for (Conn* c : loop.conns) {
      if (c->deadline > now || !c->socket) continue;
      c->deadline = kNever;
      error_code ignored;
      c->socket->close(ignored);
    }
    Sweep(loop);
  });
}

// Reads one request straight into a Request kept by its connection, whose strings keep their
// room from the request before, so a kept-alive connection parses without allocating. The
// framing rules (lengths, codings, limits) are the library parser's own.
class RequestReader : public http::basic_parser<true> {
 public:
  explicit RequestReader(Request& req) : req_(req) {}

  bool transferEncoding() const { return transferEncoding_; }
  // The first value of a field, empty when absent.
  std::string_view contentEncoding() const { return Value(contentEncoding_); }
  std::string_view expect() const { return Value(expect_); }
  std::string_view contentType() const { return Value(contentType_); }

 private:
  std::string_view Value(std::size_t at) const {
    return at < req_.headers.size() ? std::string_view(req_.headers[at].second) : std::string_view{};
  }
  void on_request_impl(http::verb, std::string_view method, std::string_view target, int, error_code&) override {
    req_.method.assign(method);
    req_.target.assign(target);
    req_.body.clear();
  }
  void on_response_impl(int, std::string_view, int, error_code&) override {}
  void on_field_impl(http::field f, std::string_view name, std::string_view value, error_code&) override {
    const auto first = [this](std::size_t& at) {
      if (at == kNone) at = used_;
    };
    if (f == http::field::transfer_encoding) transferEncoding_ = true;
    if (f == http::field::content_encoding) first(contentEncoding_);
    if (f == http::field::expect) first(expect_);
    if (f == http::field::content_type) first(contentType_);
    auto& headers = req_.headers;
    if (used_ < headers.size()) {
      headers[used_].first.assign(name);
      headers[used_].second.assign(value);
    } else {
      headers.emplace_back(name, value);
    }
    ++used_;
  }
  void on_header_impl(error_code&) override { req_.headers.resize(used_); }
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
    // The parser has held the length to the body limit already.
    if (length) req_.body.reserve(static_cast<std::size_t>(*length));
  }
  std::size_t on_body_impl(std::string_view body, error_code&) override {
    req_.body.append(body);
    return body.size();
  }
  void on_chunk_header_impl(std::uint64_t, std::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, std::string_view body, error_code&) override {
    req_.body.append(body);
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  static constexpr std::size_t kNone = SIZE_MAX;
  Request& req_;
  std::size_t used_ = 0;
  bool transferEncoding_ = false;
  std::size_t contentEncoding_ = kNone, expect_ = kNone, contentType_ = kNone;
};

// An answer's status line and fields, built by hand into a string the connection keeps, so
// the header and the body go out in one write without a field container per answer.
void StartHead(std::string& out, int status) {
  out.assign("HTTP/1.1 ");
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, status).ptr);
  out += ' ';
  out += http::obsolete_reason(static_cast<http::status>(status));
  out += "\r\n";
}

void AddField(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  out += value;
  out += "\r\n";
}

void EndHead(std::string& out, int status, bool keep, std::uint64_t length) {
  if (!keep) out += "Connection: close\r\n";
  // Answers that never carry a body carry no length either.
  if (!(status >= 100 && status < 200) && status != 204 && status != 304) {
    char digits[24];
    out += "Content-Length: ";
    out.append(digits, std::to_chars(digits, digits + sizeof digits, length).ptr);
    out += "\r\n";
  }
  out += "\r\n";
}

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
    if ((text[at] | 0x20) != 'c') continue;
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

  std::vector<std::unique_ptr<Loop>> loops;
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
  asio::awaitable<void> Session(tcp::socket sock, std::shared_ptr<Conn> conn, Loop& loop);
  asio::awaitable<bool> WriteFile(tcp::socket& sock, Conn& conn, const Request& req, Response& res, bool keep,
                                  Exchange& ex, Clock::time_point began, std::string& head);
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
      if (victim->socket) victim->socket->close(ignored);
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
    Loop& loop = *loops[next++ % loops.size()];
    error_code ec;
    tcp::socket sock = co_await acceptor->async_accept(loop.context, asio::redirect_error(asio::use_awaitable, ec));
    if (stopping || !acceptor->is_open()) co_return;
    if (ec) {
      // Out of descriptors: let connections end before taking more.
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space) {
        pause.expires_after(std::chrono::milliseconds(20));
        co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      }
      continue;
    }
    std::shared_ptr<Conn> conn = Admit(sock, loop.context.get_executor());
    if (!conn) {
      sock.close(ec);
      continue;
    }
    asio::co_spawn(loop.context, Session(std::move(sock), std::move(conn), loop), asio::detached);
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
        begin([this, loop, held](Finish finish) mutable {
          // The waiting coroutine goes with the post, so the caller's copy of this resume
          // holds nothing of the loop once the teardown may go on.
          asio::post(loop, [held = std::move(held), finish = std::move(finish)]() mutable {
            Handler h = std::move(**held);
            held->reset();
            std::move(h)(std::move(finish));
          });
          // Under the lock: the teardown goes on only once this is past touching the server.
          std::lock_guard lock(pendingMutex);
          if (--pending == 0) pendingDone.notify_all();
        });
      },
      asio::use_awaitable, std::move(start));
}

asio::awaitable<bool> HttpServer::Impl::WriteFile(tcp::socket& sock, Conn& conn, const Request& req, Response& res,
                                                  bool keep, Exchange& ex, Clock::time_point began, std::string& head) {
  error_code ec;
  OpenFile file = std::move(res.opened);
  if (!file) {
    // Not opened when it was looked up (a path through links): by its resolved path.
    const int fd = ::open(res.file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) file = OpenFile(fd, static_cast<std::uint64_t>(st.st_size));
    else if (fd >= 0) ::close(fd);
  }
  if (!file) {
    StartHead(head, 404);
    EndHead(head, 404, keep, 0);
    ex.status = 404;
    ex.bytes = 0;
    Announce(ex, began);
    conn.deadline = Now() + Ticks(limits.ioTimeout);
    co_await asio::async_write(sock, asio::buffer(head), asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec;
  }
  const int fd = file.fd;
  const std::uint64_t size = file.size;
  bool unsatisfiable = false;
  const std::string rangeHeader = req.Header("Range");
  std::optional<ByteRange> range = rangeHeader.empty() ? std::nullopt : OneRange(rangeHeader, size, unsatisfiable);
  const int status = unsatisfiable ? 416 : (range ? 206 : 200);
  ex.status = status;
  StartHead(head, status);
  if (!res.contentType.empty()) AddField(head, "Content-Type", res.contentType);
  for (const auto& [k, v] : res.headers) AddField(head, k, v);
  AddField(head, "Accept-Ranges", "bytes");
  std::uint64_t first = 0, count = size;
  if (unsatisfiable) {
    AddField(head, "Content-Range", "bytes */" + std::to_string(size));
    count = 0;
  } else if (range) {
    first = range->first;
    count = range->last - range->first + 1;
    AddField(head, "Content-Range",
             "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" + std::to_string(size));
  }
  EndHead(head, status, keep, count);
  const bool headOnly = req.method == "HEAD";
  // A small answer goes out with its header in one write.
  constexpr std::uint64_t kSmall = 64 * 1024;
  if (count <= kSmall && !headOnly) {
    std::string& body = res.body;
    body.resize(static_cast<std::size_t>(count));
    std::uint64_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd, body.data() + got, count - got, static_cast<off_t>(first + got));
      if (n <= 0) co_return false;
      got += static_cast<std::uint64_t>(n);
    }
    ex.bytes = static_cast<std::size_t>(count);
    Announce(ex, began);
    conn.deadline = Now() + Ticks(limits.ioTimeout);
    const std::array<asio::const_buffer, 2> out{asio::buffer(head), asio::buffer(body)};
    co_await asio::async_write(sock, out, asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec;
  }
  ex.bytes = headOnly ? 0 : static_cast<std::size_t>(count);
  Announce(ex, began);
  conn.deadline = Now() + Ticks(limits.ioTimeout);
  co_await asio::async_write(sock, asio::buffer(head), asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return false;
  if (headOnly) co_return true;
  // Streamed in pieces: an answer never holds more than one buffer of the file.
  std::vector<char> piece(std::min<std::uint64_t>(count, 64 * 1024));
  std::uint64_t at = first, left = count;
  while (left > 0) {
    const ssize_t n = ::pread(fd, piece.data(), std::min<std::uint64_t>(left, piece.size()), static_cast<off_t>(at));
    if (n <= 0) co_return false;  // the file shrank: the connection must end short
    conn.deadline = Now() + Ticks(limits.ioTimeout);
    co_await asio::async_write(sock, asio::buffer(piece.data(), static_cast<std::size_t>(n)),
                               asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
    at += static_cast<std::uint64_t>(n);
    left -= static_cast<std::uint64_t>(n);
  }
  co_return true;
}

asio::awaitable<void> HttpServer::Impl::Session(tcp::socket sock, std::shared_ptr<Conn> conn, Loop& loop) {
  error_code ec;
  sock.set_option(tcp::no_delay(true), ec);
  conn->socket = &sock;
  conn->slot = loop.conns.size();
  loop.conns.push_back(conn.get());
  if (!loop.sweeping) {
    loop.sweeping = true;
    Sweep(loop);
  }
  struct Leaving {
    Impl& s;
    Loop& loop;
    const std::shared_ptr<Conn>& c;
    ~Leaving() {
      Conn* const last = loop.conns.back();
      loop.conns[c->slot] = last;
      last->slot = c->slot;
      loop.conns.pop_back();
      c->socket = nullptr;
      s.Leave(c);
    }
  } leaving{*this, loop, conn};
  if (conn->closing) co_return;
  // Room for the largest header, and a little of what follows it.
  beast::flat_buffer buffer(limits.maxHeaderBytes + 16 * 1024);
  // Kept from one request to the next, so their strings keep their room.
  Request req;
  req.client = conn->address;
  std::string head;
  const std::int64_t requestTicks = Ticks(limits.requestDeadline);
  for (std::size_t served = 0; served < limits.maxRequestsPerConnection && !stopping; ++served) {
    if (buffer.size() == 0) {
      conn->MarkIdle();
      if (buffer.capacity() > 8 * 1024) buffer.shrink_to_fit();
      conn->deadline = Now() + Ticks(limits.keepAliveIdle);
      const std::size_t n = co_await sock.async_read_some(buffer.prepare(2048), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      buffer.commit(n);
    }
    conn->idle = false;
    if (conn->closing) break;
    const Clock::time_point began = Clock::now();
    conn->deadline = began.time_since_epoch().count() + requestTicks;
    RequestReader parser(req);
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
    co_await http::async_read_header(sock, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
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
    std::string_view path;
    if (!refused) {
      ex.method = req.method;
      path = std::string_view(req.target).substr(0, req.target.find('?'));
      ex.path = path;
      // A transfer coding other than chunked leaves the body's end unknown.
      if (parser.transferEncoding() && !parser.chunked()) {
        refuse(400, "bad request: unsupported transfer encoding");
      } else if (const std::string_view enc = parser.contentEncoding(); !enc.empty() && !beast::iequals(enc, "identity")) {
        // A compressed body could unpack past every limit; the game never sends one.
        refuse(415, "compressed bodies are not accepted");
      }
    }
    if (!refused && !parser.is_done()) {
      if (beast::iequals(parser.expect(), "100-continue")) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        co_await asio::async_write(sock, asio::buffer(kContinue.data(), kContinue.size()),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
      }
      co_await http::async_read(sock, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (Quiet(ec)) break;
        if (ec == http::error::body_limit || ec == http::error::buffer_overflow) {
          refuse(413, "request body too large");
        } else {
          refuse(400, "bad request: " + ec.message());
        }
      }
    }
    bool keep = false;
    if (!refused) {
      PercentDecode(path, false, req.path);
      req.params.clear();
      const std::size_t q = req.target.find('?');
      if (q != std::string::npos) ParseParams(std::string_view(req.target).substr(q + 1), req.params);
      if (beast::iequals(parser.contentType().substr(0, 33), "application/x-www-form-urlencoded"))
        ParseParams(req.body, req.params);
      keep = parser.keep_alive();
      ex.request = &req;
      ex.path = req.path;
      const auto failed = [&res] {
        res = Response{};
        res.status = 500;
        res.SetContent(R"({"code":7,"msg":"internal error","data":null})", "application/json;charset=utf-8");
      };
      // No deadline while the answer is made: a deferred one may wait for a commit.
      conn->deadline = kNever;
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
      written = co_await WriteFile(sock, *conn, req, res, keep, ex, began, head);
    } else {
      StartHead(head, res.status);
      if (!res.contentType.empty()) AddField(head, "Content-Type", res.contentType);
      for (const auto& [k, v] : res.headers) AddField(head, k, v);
      EndHead(head, res.status, keep, res.body.size());
      ex.bytes = res.body.size();
      Announce(ex, began);
      conn->deadline = Now() + Ticks(limits.ioTimeout);
      const std::array<asio::const_buffer, 2> out{asio::buffer(head), asio::buffer(res.body)};
      co_await asio::async_write(sock, out, asio::redirect_error(asio::use_awaitable, ec));
      written = !ec;
    }
    // A kept connection keeps no more room than an ordinary request needs.
    if (req.body.capacity() > 64 * 1024) std::string().swap(req.body);
    if (req.headers.capacity() > 64) decltype(req.headers)().swap(req.headers);
    if (head.capacity() > 4 * 1024) std::string().swap(head);
    if (!written || !keep) {
      if (written && refused) {
        // Closing with the client's body unread would reset the connection and could take
        // the answer with it: stop sending, then drain a little before closing.
        sock.shutdown(tcp::socket::shutdown_send, ec);
        conn->deadline = Now() + Ticks(std::chrono::milliseconds(500));
        std::size_t drained = 0;
        while (drained < 4 * 1024 * 1024) {
          buffer.consume(buffer.size());
          const std::size_t n =
              co_await sock.async_read_some(buffer.prepare(16 * 1024), asio::redirect_error(asio::use_awaitable, ec));
          if (ec) break;
          drained += n;
        }
      }
      break;
    }
  }
  sock.shutdown(tcp::socket::shutdown_both, ec);
  sock.close(ec);
}

HttpServer::HttpServer(ConnectionLimits limits, Handler handle, Done done) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->handle = std::move(handle);
  impl_->done = std::move(done);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t n = limits.loops > 0 ? static_cast<std::size_t>(limits.loops) : cores;
  for (std::size_t i = 0; i < n; ++i) {
    impl_->loops.push_back(std::make_unique<Loop>());
    impl_->guards.push_back(asio::make_work_guard(impl_->loops.back()->context));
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
  auto acceptor = std::make_unique<tcp::acceptor>(impl_->loops[0]->context);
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
  asio::co_spawn(impl_->loops[0]->context, impl_->Accept(), asio::detached);
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < impl_->loops.size(); ++i) others.emplace_back([this, i] { impl_->loops[i]->context.run(); });
  impl_->running = true;
  impl_->loops[0]->context.run();
  for (std::thread& t : others) t.join();
  impl_->running = false;
}

void HttpServer::Stop() {
  if (impl_->stopping.exchange(true)) return;
  for (auto& loop : impl_->loops) loop->context.stop();
}

bool HttpServer::running() const { return impl_->running; }

std::size_t HttpServer::openConnections() const { return impl_->open; }

}  // namespace server
