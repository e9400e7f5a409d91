#include "app/server/ReferenceServer.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "app/server/Routes.h"
#include "app/server/StaticFiles.h"
#include "engine/resources/AssetLocator.h"

namespace server {
namespace {

constexpr const char* kWordListPath = "/proj_smallgame/game_common/badword.txt";

std::filesystem::path ChooseWordList(const ServerSettings& s) {
  if (!s.wordListFile.empty()) return s.wordListFile;
  if (!s.filesDir.empty()) {
    const std::filesystem::path served = s.filesDir / "proj_smallgame" / "game_common" / "badword.txt";
    if (std::filesystem::exists(served)) return served;
  }
  const auto shipped = engine::AssetLocator::Find();
  return shipped ? *shipped / "StreamingAssets" / "badword.txt" : std::filesystem::path{};
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An answer the HTTP side gives before any service sees the request; the connection closes
// after it, since the request's body may still be unread.
void Refuse(httplib::Response& res, int status, const std::string& why) {
  GuardedHttpServer::CloseAfterAnswer();
  res.status = status;
  res.set_content(nlohmann::json({{"code", kBadRequest}, {"msg", why}, {"data", nullptr}}).dump(),
                  "application/json;charset=utf-8");
}

}  // namespace

std::string ProfileProblem(const ProfileChange& c) {
  if (c.name && (c.name->empty() || c.name->size() > kMaxNameBytes)) return "user_name must hold 1 to 96 bytes";
  if (c.image && c.image->size() > kMaxImageBytes) return "user_image must hold at most 512 bytes";
  if (c.phone && c.phone->size() > kMaxPhoneBytes) return "user_phone must hold at most 32 bytes";
  if (c.props && c.props->size() > kMaxItemsBytes) return "user_props must hold at most 16384 bytes";
  if (c.skins && c.skins->size() > kMaxItemsBytes) return "user_skins must hold at most 16384 bytes";
  return {};
}

std::string KeyProblem(std::initializer_list<std::pair<const char*, const std::string*>> keys) {
  for (const auto& [name, text] : keys) {
    if (text->size() > kMaxKeyBytes) return std::string(name) + " must hold at most 128 bytes";
  }
  return {};
}

void Reply(httplib::Response& res, int code, const std::string& msg, nlohmann::json data, RouteContext* ctx) {
  nlohmann::json answer = {{"code", code}, {"msg", msg}, {"data", std::move(data)}};
  if (ctx) answer["request_id"] = std::to_string(ctx->nextRequestId++);
  res.status = 200;
  // Stored texts came in as valid JSON, so replacing bad bytes is only a safety net.
  res.set_content(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json;charset=utf-8");
}

std::string RandomNickName() {
  static const char* const kFirst[] = {"快乐的", "勤劳的", "聪明的", "勇敢的", "安静的", "闪亮的", "飞翔的", "高高的"};
  static const char* const kSecond[] = {"砖匠", "长颈鹿", "建筑师", "小熊", "云朵", "塔主", "工人", "燕子"};
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> a(0, 7), b(0, 7), n(10, 99);
  return std::string(kFirst[a(random)]) + kSecond[b(random)] + std::to_string(n(random));
}

ReferenceServer::ReferenceServer(ServerSettings settings) : settings_(std::move(settings)) {}

ReferenceServer::~ReferenceServer() { Stop(); }

bool ReferenceServer::Listen(const std::string& host, int port) {
  const std::string location =
      settings_.store.empty() ? "sqlite:" + settings_.databaseFile.string() : settings_.store;
  store_ = OpenStore(location, settings_.storeConnections, error_);
  if (!store_) return false;
  // This instance's list becomes every instance's list when it differs from the stored one.
  const std::optional<std::string> wordText = ReadWhole(ChooseWordList(settings_));
  words_ = WordList(wordText.value_or(""));
  if (wordText && !store_->PublishWordList(*wordText)) {
    error_ = "cannot store the word list";
    return false;
  }
  const ConnectionLimits limits = settings_.limits;
  http_ = std::make_unique<GuardedHttpServer>(limits);
  // Small answers: waiting to coalesce writes only adds delayed-ACK stalls.
  http_->set_tcp_nodelay(true);
  if (!settings_.filesDir.empty()) {
    files_ = std::make_unique<StaticFiles>(settings_.filesDir);
    if (!files_->ok()) {
      error_ = "files folder " + settings_.filesDir.string() + " cannot be served";
      return false;
    }
  }
  // The game's own pages (agreement, privacy, feedback, ...) after the files folder, so a
  // served copy wins.
  if (!settings_.pagesDir.empty() && std::filesystem::is_directory(settings_.pagesDir)) {
    pages_ = std::make_unique<StaticFiles>(settings_.pagesDir);
    if (!pages_->ok()) {
      error_ = "pages folder " + settings_.pagesDir.string() + " cannot be served";
      return false;
    }
  }
  if (!settings_.webDir.empty()) {
    web_ = std::make_unique<StaticFiles>(settings_.webDir);
    if (!web_->ok()) {
      error_ = "web folder " + settings_.webDir.string() + " cannot be served";
      return false;
    }
  }
  http_->set_pre_routing_handler([this, limits](const httplib::Request& req, httplib::Response& res) {
    return BeforeRouting(req, res, limits.maxBodyBytes);
  });
  // A body that ran past its budget was cut off mid-way: say so, and drop the connection
  // rather than read the rest as the next request.
  http_->set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        if (!GuardedHttpServer::RequestOverran()) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(res, 413, "request body too large");
        return httplib::Server::HandlerResponse::Handled;
      }));
  routes_ = std::make_unique<RouteContext>(*store_, words_, settings_.bonusKey);
  for (const std::vector<Route>& service : {GatewayRoutes(), AccountRoutes(), BonusRoutes()}) {
    for (const Route& route : service) {
      auto handler = [ctx = routes_.get(), handle = route.handle, max = limits.maxBodyBytes](
                         const httplib::Request& req, httplib::Response& res) {
        // A chunked body is only cut at its byte budget; its decoded size is checked here.
        if (req.body.size() > max) return Refuse(res, 413, "request body too large");
        handle(*ctx, req, res);
      };
      if (std::string_view(route.method) == "GET") {
        http_->Get(route.path, handler);
      } else {
        http_->Post(route.path, handler);
      }
    }
  }
  // The word list is served even without a files folder (a served copy wins when present).
  const std::filesystem::path wordFile = ChooseWordList(settings_);
  http_->Get(kWordListPath, [wordFile](const httplib::Request&, httplib::Response& res) {
    std::optional<std::string> text = ReadWhole(wordFile);
    if (!text) {
      res.status = 404;
      return;
    }
    res.set_content(std::move(*text), "text/plain;charset=utf-8");
  });
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(R"({"code":7,"msg":"internal error","data":null})", "application/json;charset=utf-8");
  });
  errno = 0;
  port_ = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (port_ <= 0) {
    const int why = errno;
    error_ = "cannot listen on " + host + ":" + std::to_string(port) + (why ? std::string(": ") + std::strerror(why) : "");
    addressFailed_ = true;
    port_ = 0;
    return false;
  }
  http_->WidenBacklog();
  return true;
}

httplib::Server::HandlerResponse ReferenceServer::BeforeRouting(const httplib::Request& req, httplib::Response& res,
                                                               std::size_t maxBody) {
  using Handled = httplib::Server::HandlerResponse;
  // A compressed body could unpack past every limit; the game never sends one.
  if (req.has_header("Content-Encoding") && req.get_header_value("Content-Encoding") != "identity") {
    Refuse(res, 415, "compressed bodies are not accepted");
    return Handled::Handled;
  }
  if (req.has_header("Content-Length")) {
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (ec == std::errc::result_out_of_range || (ec == std::errc{} && length > maxBody)) {
      Refuse(res, 413, "request body too large");
      return Handled::Handled;
    }
  }
  GuardedHttpServer::AllowBody();
  if (req.path.find('\0') != std::string::npos) {
    Refuse(res, 400, "bad path");
    return Handled::Handled;
  }
  if (req.method != "GET" && req.method != "HEAD") return Handled::Unhandled;
  // The browser game: its threads need a cross-origin isolated page; a precompressed copy
  // goes to browsers that take gzip.
  constexpr std::string_view kPlay = "/play/";
  if (web_ && req.path == "/play") {
    res.set_redirect("/play/", 301);
    return Handled::Handled;
  }
  if (web_ && req.path.compare(0, kPlay.size(), kPlay) == 0) {
    const std::string sub = req.path.substr(kPlay.size() - 1);
    if (const std::optional<std::filesystem::path> game = web_->Resolve(sub)) {
      std::optional<std::string> bytes;
      const std::string accepts = req.get_header_value("Accept-Encoding");
      if (accepts.find("gzip") != std::string::npos) {
        if (const auto packed = web_->Resolve(sub + ".gz")) {
          bytes = ReadWhole(*packed);
          if (bytes) res.set_header("Content-Encoding", "gzip");
        }
      }
      if (!bytes) bytes = ReadWhole(*game);
      if (bytes) {
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Vary", "Accept-Encoding");
        res.set_content(std::move(*bytes), StaticFiles::ContentType(*game));
        return Handled::Handled;
      }
    }
  }
  std::optional<std::filesystem::path> file = files_ ? files_->Resolve(req.path) : std::nullopt;
  constexpr std::string_view kPages = "/pages/";
  if (!file && pages_ && req.path.compare(0, kPages.size(), kPages) == 0)
    file = pages_->Resolve(req.path.substr(kPages.size() - 1));
  if (file) {
    if (std::optional<std::string> bytes = ReadWhole(*file)) {
      res.set_content(std::move(*bytes), StaticFiles::ContentType(*file));
      return Handled::Handled;
    }
  }
  return Handled::Unhandled;
}

bool ReferenceServer::Start(const std::string& host, int port) {
  if (!Listen(host, port)) return false;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    http_->listen_after_bind();
    *ended = true;
  });
  // Stop() only works once the loop runs, so a Stop right after Start must not miss it.
  while (!http_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*ended) {
    thread_.join();
    error_ = "the server loop ended at once";
    return false;
  }
  return true;
}

bool ReferenceServer::Serve() { return http_ && http_->listen_after_bind(); }

void ReferenceServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace server
