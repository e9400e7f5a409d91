// skyperch-server: the game's reference services (gateway, account, bonus, file server) on
// one loopback port.
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/server/ReferenceServer.h"
#include "app/server/ServerOptions.h"
#include "engine/resources/AssetLocator.h"

#ifndef SKYPERCH_VERSION
#define SKYPERCH_VERSION "unknown"
#endif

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
  settings.accessLog = true;
  // Every connection is a descriptor: take what the hard limit allows, and hold no more
  // connections than there are descriptors for, so the cap (closing the longest idle one)
  // applies before accepting fails.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t spare = 64 + static_cast<rlim_t>(settings.storeConnections);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur > spare)
      settings.limits.maxConnections = std::min<std::size_t>(settings.limits.maxConnections, files.rlim_cur - spare);
  }
  settings.store = options->store;
  settings.storeConnections = options->connections;
  if (shipped) settings.pagesDir = *shipped / "pages";
  if (const char* key = std::getenv("SKYPERCH_BONUS_KEY")) settings.bonusKey = key;
  if (settings.bonusKey.empty()) std::cerr << "skyperch-server: SKYPERCH_BONUS_KEY is not set; bonus payouts are refused\n";

  // SIGINT and SIGTERM go to one waiting thread, which stops the loops outside any signal
  // handler. Blocked before the store starts its threads, so they inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  server::ReferenceServer srv(settings);
  if (!srv.Listen(options->host, options->port)) {
    std::cerr << "skyperch-server: " << srv.error() << "\n";
    // A port or store in use is a usage error like a bad option: another server already runs.
    return srv.addressFailed() || srv.storeInUse() ? 2 : 1;
  }
  std::cerr << "skyperch-server: store: " << srv.StoreDescription() << "\n";
  if (!settings.filesDir.empty()) std::cerr << "skyperch-server: files: " << settings.filesDir.string() << "\n";
  if (!settings.webDir.empty()) std::cerr << "skyperch-server: browser build: " << settings.webDir.string() << "\n";
  std::thread waiter([&] {
    int got = 0;
    sigwait(&stopSignals, &got);
    srv.Stop();
  });
  const bool v6 = options->host.find(':') != std::string::npos;
  std::cout << "skyperch-server listening on http://" << (v6 ? "[" + options->host + "]" : options->host) << ":"
            << srv.port() << std::endl;
  const bool served = srv.Serve();
  // Wakes the waiter when the loops ended for another reason (a second Stop does nothing).
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}
