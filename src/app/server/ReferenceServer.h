// skyperch-server's request handling: the gateway, account and bonus endpoints over a store
// (an SQLite file, or PostgreSQL shared by many instances), and a static file tree for the
// file server. Runs on its own threads; tests start it in-process on an ephemeral loopback
// port.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/server/GuardedHttpServer.h"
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
  std::filesystem::path filesDir;      // empty: no static files
  std::filesystem::path pagesDir;      // the game's own pages, served under /pages/; empty: none
  std::filesystem::path webDir;        // the browser game, served under /play/; empty: none
  // The bad-word list; empty: the file server's copy, else the game's shipped one.
  std::filesystem::path wordListFile;
  // The bonus signing phrase; empty: payouts are refused.
  std::string bonusKey;
  // Deadlines, sizes and workers of the HTTP side.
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
  ServerStore& store() { return *store_; }

 private:
  // Refusals that need no service (compressed or oversized bodies, NUL in the path) and the
  // static files, which win over the services' GET paths.
  httplib::Server::HandlerResponse BeforeRouting(const httplib::Request& req, httplib::Response& res,
                                                 std::size_t maxBody);

  ServerSettings settings_;
  std::unique_ptr<ServerStore> store_;
  WordList words_;
  // Declared before the server: the handlers use it until the server is gone.
  std::unique_ptr<RouteContext> routes_;
  std::unique_ptr<StaticFiles> files_;
  std::unique_ptr<StaticFiles> pages_;
  std::unique_ptr<StaticFiles> web_;
  std::unique_ptr<GuardedHttpServer> http_;
  std::thread thread_;
  int port_ = 0;
  std::string error_;
  bool addressFailed_ = false;
};

}  // namespace server
