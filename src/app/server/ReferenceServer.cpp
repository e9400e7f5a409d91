/*
 * Joins the HTTP front end to the store, the service routes and the static folders. Listen builds
 * the parts in the order they depend on one another and binds the port last; then either Serve
 * runs the loops on the caller's thread or Start runs them from a thread of its own. A request
 * passes through Handle, which tries the health and metrics pages, then files, then the route
 * table. Each answer written comes back through Answered for the metrics and the access log. Store
 * failures are cleared before a handler runs and counted after it, or around the finishing step
 * when the answer is deferred.
 */
#include "app/server/ReferenceServer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <random>
#include <sstream>

#include "app/server/Routes.h"
#include "app/server/StaticFiles.h"
#include "engine/resources/AssetLocator.h"

namespace server {
namespace {

constexpr const char* kWordListPath = "/proj_smallgame/game_common/badword.txt";

// A file named in the settings wins even if it does not exist; then comes the copy in the files
// folder, then the one shipped with the assets. An empty path means there is none.
std::filesystem::path ChooseWordList(const ServerSettings& s) {
  if (!s.wordListFile.empty()) return s.wordListFile;
  if (!s.filesDir.empty()) {
    const std::filesystem::path served = s.filesDir / "proj_smallgame" / "game_common" / "badword.txt";
    if (std::filesystem::exists(served)) return served;
  }
  const auto shipped = engine::AssetLocator::Find();
  return shipped ? *shipped / "StreamingAssets" / "badword.txt" : std::filesystem::path{};
}

// A file that cannot be opened gives nullopt, which Listen tells apart from a file with no text.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An answer given before any service sees the request; the connection closes after it.
void Refuse(Response& res, int status, const std::string& why) {
  res.closeAfter = true;
  res.status = status;
  res.SetContent(nlohmann::json({{"code", kBadRequest}, {"msg", why}, {"data", nullptr}}).dump(),
                 "application/json;charset=utf-8");
}

}  // namespace

namespace {
// A NUL byte would end the text early in one store and be refused by the other.
bool HasNul(const OptText& t) { return t && t->find('\0') != std::string::npos; }
}  // namespace

// Returns the first problem found, or an empty text when the change may be stored. Fields that are
// not set are skipped. Limits count bytes, not characters: 33 Chinese characters at three bytes
// each in UTF-8 make 99 and are too long for a name. Only the name may not be empty.
std::string ProfileProblem(const ProfileChange& c) {
  // Pairs hold pointers, so texts of many kilobytes are not copied just to be looked through.
  for (const auto& [name, text] : {std::pair{"user_name", &c.name}, std::pair{"user_image", &c.image},
                                   std::pair{"user_phone", &c.phone}, std::pair{"user_props", &c.props},
                                   std::pair{"user_skins", &c.skins}}) {
    if (HasNul(*text)) return std::string(name) + " must not contain a NUL character";
  }
  if (c.name && (c.name->empty() || c.name->size() > kMaxNameBytes)) return "user_name must hold 1 to 96 bytes";
  if (c.image && c.image->size() > kMaxImageBytes) return "user_image must hold at most 512 bytes";
  if (c.phone && c.phone->size() > kMaxPhoneBytes) return "user_phone must hold at most 32 bytes";
  if (c.props && c.props->size() > kMaxItemsBytes) return "user_props must hold at most 16384 bytes";
  if (c.skins && c.skins->size() > kMaxItemsBytes) return "user_skins must hold at most 16384 bytes";
  return {};
}

// The keys are checked in the order given and the first problem is returned; an empty key passes.
// The pointers must not be null.
std::string KeyProblem(std::initializer_list<std::pair<const char*, const std::string*>> keys) {
  for (const auto& [name, text] : keys) {
    if (text->size() > kMaxKeyBytes) return std::string(name) + " must hold at most 128 bytes";
    if (text->find('\0') != std::string::npos) return std::string(name) + " must not contain a NUL character";
  }
  return {};
}

// The HTTP status is 200 whatever the outcome, which the client reads from code in the body. With
// a context the answer also carries a request id, sent as text and taken from a counter that the
// context's users share.
void Reply(Response& res, int code, const std::string& msg, nlohmann::json data, RouteContext* ctx) {
  nlohmann::json answer = {{"code", code}, {"msg", msg}, {"data", std::move(data)}};
  if (ctx) answer["request_id"] = std::to_string(ctx->nextRequestId++);
  res.status = 200;
  // Stored texts came in as valid JSON, so replacing bad bytes is only a safety net.
  res.SetContent(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                 "application/json;charset=utf-8");
}

std::string RandomNickName(std::string_view lang) {
  static const char* const kFirst[] = {"快乐的", "勤劳的", "聪明的", "勇敢的", "安静的", "闪亮的", "飞翔的", "高高的"};
  static const char* const kSecond[] = {"砖匠", "长颈鹿", "建筑师", "小熊", "云朵", "塔主", "工人", "燕子"};
  static const char* const kFirstEn[] = {"Happy", "Busy", "Clever", "Brave", "Quiet", "Shiny", "Flying", "Tall"};
  static const char* const kSecondEn[] = {"Mason", "Giraffe", "Builder", "Bear", "Cloud", "Keeper", "Worker", "Swallow"};
  const bool english = lang == "en";
  // One generator per thread, so the loops need no lock to draw from it.
  thread_local std::mt19937 random(std::random_device{}());
  // The bounds 0 to 7 must match the eight entries of each table above. With the number that makes
  // 8 * 8 * 90 = 5760 names per language, so two players can get the same one.
  std::uniform_int_distribution<int> a(0, 7), b(0, 7), n(10, 99);
  return std::string((english ? kFirstEn : kFirst)[a(random)]) + (english ? kSecondEn : kSecond)[b(random)] +
         std::to_string(n(random));
}

ReferenceServer::ReferenceServer(ServerSettings settings) : settings_(std::move(settings)) {}

// Stop comes first so that the thread made by Start has been joined before the front end it runs
// is destroyed.
ReferenceServer::~ReferenceServer() {
  Stop();
  // The front end (and the sessions it holds) goes before what its handlers use.
  http_.reset();
}

// On failure error_ holds the cause, and addressFailed_ is set only when the front end could not
// listen, so a caller can tell an address problem from a store or folder problem.
bool ReferenceServer::Listen(const std::string& host, int port) {
  if (!settings_.log && !log_) log_ = std::make_unique<LineLog>(STDERR_FILENO);
  const std::string location =
      settings_.store.empty() ? "sqlite:" + settings_.databaseFile.string() : settings_.store;
  // The default file's folder is made; a folder named for the store must exist already.
  if (settings_.store.empty() && !settings_.databaseFile.empty()) {
    // The error code keeps a failure from throwing; it is not looked at, and opening the store
    // decides whether the start goes on.
    std::error_code ec;
    std::filesystem::create_directories(settings_.databaseFile.parent_path(), ec);
  }
  store_ = OpenStore(location, settings_.storeConnections, error_, settings_.storeTimeout, &storeInUse_);
  if (!store_) return false;
  // This instance's list becomes every instance's list when it differs from the stored one.
  const std::optional<std::string> wordText = ReadWhole(ChooseWordList(settings_));
  words_ = WordList(wordText.value_or(""));
  // Without a readable file nothing is published, so an instance that has no list does not blank
  // the one the others share.
  if (wordText && !store_->PublishWordList(*wordText)) {
    error_ = "cannot store the word list";
    return false;
  }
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
    // A pages folder that is missing is passed over, unlike the files and web folders, which stop
    // the start when they are set but cannot be served.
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
  // Built from the store and the word list, so both must be in place by now.
  routes_ = std::make_unique<RouteContext>(*store_, words_, settings_.bonusKey, settings_.topCacheBytes);
  for (const std::vector<Route>& service : {GatewayRoutes(), AccountRoutes(), BonusRoutes()}) {
    // The key is method, space, path, exactly as FindRoute puts it together; change both or
    // neither. Should two services name the same key, the later one replaces the earlier.
    for (const Route& route : service) handlers_[std::string(route.method) + ' ' + route.path] = {route.handle, route.path};
  }
  // The word list is served even without a files folder (a served copy wins when present).
  wordFile_ = ChooseWordList(settings_);
  // Both callbacks hold this object's address, so it must stay where it is for as long as the
  // front end lives.
  http_ = std::make_unique<HttpServer>(
      settings_.limits, [this](const Request& req, Response& res) { Handle(req, res); },
      [this](const Exchange& ex) { Answered(ex); });
  if (!http_->Listen(host, port, error_)) {
    addressFailed_ = true;
    return false;
  }
  // Asked of the front end, because port 0 lets the system choose one.
  port_ = http_->port();
  return true;
}

namespace {

// Whether an Accept-Encoding header takes gzip (by name or by "*", without q=0).
bool AcceptsGzip(const std::string& header) {
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(',', at);
    if (end == std::string::npos) end = header.size();
    std::string item = header.substr(at, end - at);
    at = end + 1;
    // The cast matters: tolower is undefined for a negative char, and header bytes above 0x7f can
    // be negative.
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
    const std::size_t semi = item.find(';');
    // Without a semicolon the position is npos, and substr then gives the whole item.
    const std::string name = item.substr(0, semi);
    if (name != "gzip" && name != "*") continue;
    const std::string params = semi == std::string::npos ? "" : item.substr(semi + 1);
    const bool refused = params.rfind("q=", 0) == 0 && std::strtod(params.c_str() + 2, nullptr) <= 0;
    if (!refused) return true;
  }
  return false;
}

}  // namespace

// Answers requests under /play from the web folder. False means the request is not for it or no
// such file exists, and the caller goes on to its other sources; the response is untouched then.
bool ReferenceServer::ServeWeb(const Request& req, Response& res) {
  constexpr std::string_view kPlay = "/play";
  if (!web_ || req.path.compare(0, kPlay.size(), kPlay) != 0) return false;
  // Redirected so that the page's relative links resolve inside /play/ and not beside it.
  if (req.path == kPlay) {
    res.status = 301;
    res.headers.emplace_back("Location", "/play/");
    return true;
  }
  // Keeps out paths that merely begin alike, such as "/player".
  if (req.path[kPlay.size()] != '/') return false;
  // The leading slash stays: "/play/a.js" becomes "/a.js".
  const std::string inside = req.path.substr(kPlay.size());
  OpenFile opened;
  const std::optional<std::filesystem::path> file = web_->Resolve(inside, &opened);
  if (!file) return false;
  res.file = *file;
  res.opened = std::move(opened);
  // Taken from the plain file's name, since the compressed copy's name ends in .gz and the type
  // must describe the content once unpacked.
  res.contentType = StaticFiles::ContentType(*file);
  // A compressed copy beside the file is sent to a client that takes it.
  const std::optional<std::filesystem::path> packed =
      inside.back() == '/' ? std::nullopt : web_->Resolve(inside + ".gz", &opened);
  if (packed) {
    // Sent even when the plain file goes out, because a cache must know that another client could
    // get the other form.
    res.headers.emplace_back("Vary", "Accept-Encoding");
    if (AcceptsGzip(req.Header("Accept-Encoding"))) {
      res.file = *packed;
      res.opened = std::move(opened);
      res.headers.emplace_back("Content-Encoding", "gzip");
    }
  }
  // The page and its service worker are looked at on every visit, so an update shows.
  const std::string name = file->filename().string();
  if (name == "index.html" || name == "sw.js" || name == "service-worker.js")
    res.headers.emplace_back("Cache-Control", "no-cache");
  // Cross-origin isolation, which the build's threads (shared memory) need.
  res.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
  res.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
  return true;
}

// The first source that has the file wins: the web folder, the files folder, the game's pages, and
// last the word list.
bool ReferenceServer::ServeFile(const Request& req, Response& res) {
  if (ServeWeb(req, res)) return true;
  OpenFile opened;
  std::optional<std::filesystem::path> file = files_ ? files_->Resolve(req.path, &opened) : std::nullopt;
  constexpr std::string_view kPages = "/pages/";
  // Taking one character less than the prefix keeps the slash: "/pages/a.html" is looked up as
  // "/a.html".
  if (!file && pages_ && req.path.compare(0, kPages.size(), kPages) == 0)
    file = pages_->Resolve(req.path.substr(kPages.size() - 1), &opened);
  if (!file && req.path == kWordListPath && !wordFile_.empty() && std::filesystem::is_regular_file(wordFile_))
    file = wordFile_;
  if (!file) return false;
  // For the word list fallback only the path is set here; opened was not filled for it by a
  // successful Resolve.
  res.file = *file;
  res.opened = std::move(opened);
  res.contentType = file == wordFile_ ? "text/plain;charset=utf-8" : StaticFiles::ContentType(*file);
  return true;
}

// The order of the checks decides who answers: health and metrics cannot be hidden by a file, but
// a file hides a GET route of the same path. Other methods skip the files. A HEAD request that
// finds no file needs a HEAD route of its own, as the method is part of the route's key.
void ReferenceServer::Handle(const Request& req, Response& res) {
  // Checked before any file lookup, since system calls end a path at its first NUL and would see a
  // different name than the one compared here.
  if (req.path.find('\0') != std::string::npos) return Refuse(res, 400, "bad path");
  if (req.method == "GET" && req.path == "/healthz") {
    // Cleared first, so that the reason given below comes from this ping and not from an earlier
    // request.
    ClearStoreFailure();
    const bool up = store_->Ping();
    res.status = up ? 200 : 503;
    nlohmann::json answer = {{"status", up ? "ok" : "unavailable"}};
    if (!up) answer["reason"] = StoreFailure();
    res.SetContent(answer.dump(), "application/json;charset=utf-8");
    return;
  }
  if (req.method == "GET" && req.path == "/metrics") {
    res.SetContent(metrics_.Text(http_->openConnections()), "text/plain; version=0.0.4; charset=utf-8");
    return;
  }
  if ((req.method == "GET" || req.method == "HEAD") && ServeFile(req, res)) return;
  const RouteEntry* route = FindRoute(req.method, req.path);
  if (!route) {
    res.status = 404;
    return;
  }
  // A failure left over from an earlier request would otherwise be counted against this one.
  ClearStoreFailure();
  route->handle(*routes_, req, res);
  if (res.later) {
    // The store errors of a deferred answer are known once it is finished, on the loop.
    res.later = [this, start = std::move(res.later)](Resume resume) {
      // The handler's own starter is moved into the wrapper and gets a wrapped resume in place of
      // the front end's. When the work is done and the handler hands over its finish step, that
      // step is enclosed between clearing and counting before it is passed on, so other requests
      // served in the meantime do not mix their store failures with this one's.
      start([this, resume = std::move(resume)](Finish finish) {
        resume([this, finish = std::move(finish)] {
          ClearStoreFailure();
          finish();
          CountStoreError();
        });
      });
    };
    return;
  }
  CountStoreError();
}

void ReferenceServer::CountStoreError() {
  if (StoreFailed()) {
    metrics_.StoreError();
    // One line per second at most while the store stays down, more when its reason changes.
    const auto now = std::chrono::steady_clock::now();
    // The last reason and its time are shared by all loops, so they are compared and replaced
    // under one lock; otherwise two loops could both log the same failure.
    std::unique_lock lock(logMutex_);
    if (StoreFailure() != lastStoreError_ || now - lastStoreErrorAt_ >= std::chrono::seconds(1)) {
      lastStoreError_ = StoreFailure();
      lastStoreErrorAt_ = now;
      // Released before logging, so a slow log function does not hold up other loops and one that
      // ends up here again does not deadlock.
      lock.unlock();
      Log("skyperch-server: store error: " + StoreFailure());
    }
  }
}

void ReferenceServer::Log(const std::string& line) {
  // A log function in the settings takes every line, and Listen then makes no LineLog.
  if (settings_.log) return settings_.log(line);
  // Written in batches off the request path; lines of different loops never interleave.
  if (log_) return log_->Add(line);
  // Reached when neither exists, as before Listen. Text and newline go out in one call so that
  // they stay together.
  const std::string text = line + '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// The pointer returned points into the table, which must therefore not change while requests are
// served; Listen fills it before the loops run.
const ReferenceServer::RouteEntry* ReferenceServer::FindRoute(std::string_view method, std::string_view path) const {
  // The key built in a buffer each thread keeps, so a lookup allocates nothing.
  thread_local std::string key;
  key.assign(method);
  key += ' ';
  key += path;
  const auto it = handlers_.find(key);
  return it == handlers_.end() ? nullptr : &it->second;
}

// Maps a request to one of a limited set of labels, so that clients asking for made-up paths
// cannot add a metrics series each. What is returned is the table's or a constant's text, never
// the request's own, which is valid only during the callback.
std::string_view ReferenceServer::RouteLabel(std::string_view method, std::string_view path, int status) const {
  if (const RouteEntry* route = FindRoute(method, path)) return route->label;
  for (const std::string_view fixed : {std::string_view("/healthz"), std::string_view("/metrics"), std::string_view(kWordListPath)})
    if (path == fixed) return fixed;
  if (path.substr(0, 5) == "/play") return "/play/";
  if (path.substr(0, 7) == "/pages/") return "/pages/";
  // No route matched, so a success came from a static folder; failures for unknown paths all share
  // one label.
  return status < 400 ? "files" : "other";
}

namespace {

// Appends text with its unprintable bytes, quotes and backslashes escaped, so a request
// cannot forge log lines.
void AppendEscaped(std::string& line, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Start of the plain text not yet copied. Stretches are appended whole and only the bytes
  // between them are escaped: a"b becomes a\x22b. Bytes from 0x80 up pass unchanged, which keeps
  // UTF-8 readable.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x20 && u != 0x7f && u != '"' && u != '\\') continue;
    line.append(text.data() + run, i - run);
    const char hex[4] = {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
    line.append(hex, 4);
    run = i + 1;
  }
  line.append(text.data() + run, text.size() - run);
}

void AppendNumber(std::string& line, std::uint64_t n) {
  // Enough for the largest 64-bit number, which has 20 digits, so the conversion cannot run out of
  // room.
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

void ReferenceServer::Answered(const Exchange& ex) {
  // Counted before the setting is looked at: metrics are kept even with the access log off.
  metrics_.Answered(RouteLabel(ex.method, ex.path, ex.status), ex.status, ex.took);
  if (!settings_.accessLog) return;
  // time client "method path" status bytes µs. The time's date and second are written once a
  // second per thread, and the line is built in a buffer the thread keeps.
  thread_local std::time_t stampSecond = -1;
  thread_local char stamp[80];
  thread_local std::string line;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  if (seconds != stampSecond) {
    std::tm utc{};
    // The _r form writes to our own struct; plain gmtime shares one buffer between threads.
    gmtime_r(&seconds, &utc);
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    stampSecond = seconds;
  }
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  line.assign(stamp);
  // Padded by hand to three digits: 45 ms gives "045".
  const char ms[5] = {static_cast<char>('0' + millis / 100), static_cast<char>('0' + millis / 10 % 10),
                      static_cast<char>('0' + millis % 10), 'Z', ' '};
  line.append(ms, 5);
  line += ex.client;
  line += " \"";
  // A request that could not be read has no method or path; the dash keeps the number of fields
  // the same.
  AppendEscaped(line, ex.method.empty() ? "-" : ex.method);
  line += ' ';
  // Cut before escaping, so the path takes at most 2048 bytes in the line, when each of its 512
  // becomes four.
  AppendEscaped(line, ex.path.empty() ? "-" : ex.path.substr(0, 512));
  line += "\" ";
  AppendNumber(line, static_cast<std::uint64_t>(ex.status));
  line += ' ';
  AppendNumber(line, ex.bytes);
  line += ' ';
  AppendNumber(line, static_cast<std::uint64_t>(ex.took.count()));
  line += "us";
  Log(line);
  // One unusually long line must not keep its memory in every thread. Swapping with a new string
  // gives it back, where clear would keep the capacity.
  if (line.capacity() > 4096) std::string().swap(line);
}

// Works out the location the same way as Listen, so the two must change together.
std::string ReferenceServer::StoreDescription() const {
  const std::string location = settings_.store.empty() ? "sqlite:" + settings_.databaseFile.string() : settings_.store;
  if (location.rfind("sqlite:", 0) == 0) {
    const std::string path = location.substr(7);
    return "SQLite file " + (path.empty() || path == ":memory:" ? std::string("in memory") : path);
  }
  // A password in the address stays out of the log.
  std::string shown = location;
  const std::size_t scheme = shown.find("://");
  const std::size_t at = shown.find('@');
  if (scheme != std::string::npos && at != std::string::npos) {
    const std::size_t colon = shown.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
  }
  for (const char* key : {"password=", "passfile="}) {
    // Covers the key=value form and URI parameters. The value ends at "&", a space or the end of
    // the text, and the search goes on from just after the key's start, so a repeated key is
    // masked too.
    for (std::size_t p = shown.find(key); p != std::string::npos; p = shown.find(key, p + 1)) {
      const std::size_t end = shown.find_first_of("& ", p);
      const std::size_t from = p + std::string(key).size();
      shown.replace(from, (end == std::string::npos ? shown.size() : end) - from, "***");
    }
  }
  return "PostgreSQL " + shown;
}

// Zero until Listen has made the routes.
std::size_t ReferenceServer::cachedTopBytes() const { return routes_ ? routes_->tops.bytes() + routes_->views.bytes() : 0; }

// Returns once the loops are running, or false with error_ set if listening failed or they ended
// at once.
bool ReferenceServer::Start(const std::string& host, int port) {
  if (!Listen(host, port)) return false;
  // Tells the wait below that Run has returned; without it, a loop that fails at once would leave
  // this thread waiting for ever.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    http_->Run();
    *ended = true;
  });
  // Stop() only works once the loop runs, so a Stop right after Start must not miss it.
  while (!http_->running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*ended) {
    // Joined here because assigning to or destroying a thread that is still joinable ends the
    // program.
    thread_.join();
    error_ = "the server loop ended at once";
    return false;
  }
  return true;
}

// Blocks until Stop is called from another thread; false when Listen was not called or failed
// before the front end was made.
bool ReferenceServer::Serve() {
  if (!http_) return false;
  http_->Run();
  return true;
}

// May be called again, or before anything was started, as both steps are then skipped or harmless
// to the thread. After Start it must not be called from a handler, which could be running on the
// very thread that is joined here.
void ReferenceServer::Stop() {
  if (http_) http_->Stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace server
