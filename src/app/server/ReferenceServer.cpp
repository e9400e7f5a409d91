#include "app/server/ReferenceServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "app/server/Routes.h"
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

}  // namespace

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
  store_ = std::make_unique<ServerStore>(settings_.databaseFile);
  if (!store_->ok()) {
    error_ = "cannot open database " + settings_.databaseFile.string() + ": " + store_->error();
    return false;
  }
  words_ = WordList::FromFile(ChooseWordList(settings_));
  http_ = std::make_unique<httplib::Server>();
  http_->set_payload_max_length(1024 * 1024);
  http_->set_keep_alive_max_count(1000);
  // Small answers: waiting to coalesce writes only adds delayed-ACK stalls.
  http_->set_tcp_nodelay(true);
  http_->set_read_timeout(10, 0);
  http_->set_write_timeout(10, 0);
  if (!settings_.filesDir.empty() && !http_->set_mount_point("/", settings_.filesDir.string())) {
    error_ = "files folder " + settings_.filesDir.string() + " cannot be served";
    return false;
  }
  // The game's own pages (agreement, privacy, feedback, ...) after the files folder, so a
  // served copy wins.
  if (!settings_.pagesDir.empty() && std::filesystem::is_directory(settings_.pagesDir) &&
      !http_->set_mount_point("/pages", settings_.pagesDir.string())) {
    error_ = "pages folder " + settings_.pagesDir.string() + " cannot be served";
    return false;
  }
  routes_ = std::make_unique<RouteContext>(*store_, words_, settings_.bonusKey);
  AddGatewayRoutes(*http_, *routes_);
  AddAccountRoutes(*http_, *routes_);
  AddBonusRoutes(*http_, *routes_);
  // The word list is served even without a files folder (a served copy wins when present).
  const std::filesystem::path wordFile = ChooseWordList(settings_);
  http_->Get(kWordListPath, [wordFile](const httplib::Request&, httplib::Response& res) {
    std::ifstream in(wordFile, std::ios::binary);
    if (!in) {
      res.status = 404;
      return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    res.set_content(ss.str(), "text/plain;charset=utf-8");
  });
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(R"({"code":7,"msg":"internal error","data":null})", "application/json;charset=utf-8");
  });
  port_ = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (port_ <= 0) {
    error_ = "cannot listen on " + host + ":" + std::to_string(port);
    port_ = 0;
    return false;
  }
  return true;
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
