// skyperch-server's request handling: the gateway, account and bonus endpoints over a store
// (an SQLite file, or PostgreSQL shared by many instances), and a static file tree for the
// file server. Runs on its own threads; tests start it in-process on an ephemeral loopback
// port.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/server/HttpServer.h"
#include "app/server/LineLog.h"
#include "app/server/ServerMetrics.h"
#include "app/server/ServerStore.h"
#include "app/server/WordList.h"

namespace server {

struct RouteContext;
class StaticFiles;

struct ServerSettings {
  // Where everything the services know is kept: "sqlite:PATH" or a postgresql:// address
  // (see OpenStore); empty: the SQLite file databaseFile (empty: in memory).
  std::string store;
  std::filesystem::path databaseFile;
  // Database connections this instance may hold open.
  int storeConnections = 16;
  // The longest a database statement or connection attempt may take.
  std::chrono::milliseconds storeTimeout{5000};
  std::filesystem::path filesDir;  // empty: no static files
  std::filesystem::path pagesDir;  // the game's own pages, served under /pages/; empty: none
  std::filesystem::path webDir;    // the game's browser build, served under /play/; empty: none
  // The bad-word list; empty: the file server's copy, else the game's shipped one.
  std::filesystem::path wordListFile;
  // The bonus signing phrase; empty: payouts are refused.
  std::string bonusKey;
  // The most the cached leaderboard answers may hold.
  std::size_t topCacheBytes = 64 * 1024 * 1024;
  // One line per answer on the log (the program's standard error).
  bool accessLog = false;
  // Where log lines go (each without its newline); unset: standard error.
  std::function<void(const std::string&)> log;
  // Deadlines, sizes and connection caps of the HTTP side.
  ConnectionLimits limits;
};

class ReferenceServer {
 public:
  explicit ReferenceServer(ServerSettings settings);
  ~ReferenceServer();
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  // Binds host:port (0 picks a free port) and serves on a background thread. False with
  // error() when the store cannot be opened or the address cannot be bound (then
  // addressFailed()).
  bool Start(const std::string& host = "127.0.0.1", int port = 0);
  // The same in two steps, serving on the calling thread: Serve() returns after Stop()
  // (which a signal handler may call).
  bool Listen(const std::string& host, int port);
  bool Serve();
  void Stop();

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& error() const { return error_; }
  bool addressFailed() const { return addressFailed_; }
  // Start failed because another server holds the store.
  bool storeInUse() const { return storeInUse_; }
  ServerStore& store() { return *store_; }
  std::size_t cachedTopBytes() const;
  // What the store is, for the start-up log: its kind and file or address (no password).
  std::string StoreDescription() const;
  std::size_t openConnections() const { return http_ ? http_->openConnections() : 0; }

 private:
  // Every request: the static files (which win over the services' GET paths), then the
  // services.
  void Handle(const Request& req, Response& res);
  bool ServeFile(const Request& req, Response& res);
  bool ServeWeb(const Request& req, Response& res);
  // After a service's answer: a store failure it met is counted and logged.
  void CountStoreError();
  // After each answer: the access log and the metrics.
  void Answered(const Exchange& ex);
  void Log(const std::string& line);
  // One endpoint's handler and its metrics label (the path, kept here so the label stays).
  struct RouteEntry {
    void (*handle)(RouteContext&, const Request&, Response&) = nullptr;
    std::string label;
  };
  const RouteEntry* FindRoute(std::string_view method, std::string_view path) const;
  // The metrics label of a request: its route, or the tree it was served from.
  std::string_view RouteLabel(std::string_view method, std::string_view path, int status) const;

  ServerSettings settings_;
  std::unique_ptr<ServerStore> store_;
  WordList words_;
  // Declared before the server: the handlers use it until the server is gone.
  std::unique_ptr<RouteContext> routes_;
  std::unique_ptr<StaticFiles> files_;
  std::unique_ptr<StaticFiles> pages_;
  std::unique_ptr<StaticFiles> web_;
  // "METHOD path" to its handler.
  std::unordered_map<std::string, RouteEntry> handlers_;
  std::filesystem::path wordFile_;
  // Standard error's lines when no log is set; it outlives the front end that feeds it.
  std::unique_ptr<LineLog> log_;
  std::unique_ptr<HttpServer> http_;
  ServerMetrics metrics_;
  // The last store error logged, so an outage does not flood the log.
  std::mutex logMutex_;
  std::string lastStoreError_;
  std::chrono::steady_clock::time_point lastStoreErrorAt_{};
  std::thread thread_;
  int port_ = 0;
  std::string error_;
  bool addressFailed_ = false;
  bool storeInUse_ = false;
};

}  // namespace server
