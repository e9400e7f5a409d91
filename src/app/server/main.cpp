// skyperch-server: the game's reference services (gateway, account, bonus, file server) on
// one loopback port.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/server/ReferenceServer.h"
#include "app/server/ServerOptions.h"
#include "engine/resources/AssetLocator.h"

#ifndef SKYPERCH_VERSION
#define SKYPERCH_VERSION "unknown"
#endif

namespace {
server::ReferenceServer* g_server = nullptr;
void OnSignal(int) {
  if (g_server) g_server->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<server::ServerOptions> options =
      server::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "skyperch-server: " << error << " (see skyperch-server --help)\n";
    return 2;
  }
  if (options->help) {
    std::cout << server::ServerUsage() << "\n";
    return 0;
  }
  if (options->version) {
    std::cout << "skyperch-server " SKYPERCH_VERSION "\n";
    return 0;
  }
  // The shipped word list and pages; a files folder may carry its own copies.
  std::string dataError;
  const auto shipped = engine::AssetLocator::Find(&dataError);
  if (!shipped && options->filesDir.empty()) {
    std::cerr << "skyperch-server: " << dataError << "\n";
    return 1;
  }
  server::ServerSettings settings;
  const std::filesystem::path dataDir = options->dataDir.empty() ? server::DefaultDataDir() : options->dataDir;
  settings.databaseFile = dataDir / "skyperch-server.sqlite";
  settings.filesDir = options->filesDir;
  settings.webDir = options->webDir;
  settings.store = options->store;
  settings.storeConnections = options->connections;
  if (shipped) settings.pagesDir = *shipped / "pages";
  if (const char* key = std::getenv("SKYPERCH_BONUS_KEY")) settings.bonusKey = key;
  if (settings.bonusKey.empty()) std::cerr << "skyperch-server: SKYPERCH_BONUS_KEY is not set; bonus payouts are refused\n";

  server::ReferenceServer srv(settings);
  if (!srv.Listen(options->host, options->port)) {
    std::cerr << "skyperch-server: " << srv.error() << "\n";
    // A port in use is a usage error like a bad option: another server already runs there.
    return srv.addressFailed() ? 2 : 1;
  }
  g_server = &srv;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::cout << "skyperch-server listening on http://" << options->host << ":" << srv.port() << std::endl;
  return srv.Serve() ? 0 : 1;
}
