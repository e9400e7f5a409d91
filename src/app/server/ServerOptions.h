// The command line of skyperch-server: [--host ADDR] [--port N] [--data-dir DIR] [--files DIR] [--web DIR]
// [--store sqlite:PATH | postgresql://...] [--connections N] [--help] [--version], in the
// game's style (one-line errors, exit code 2). The bonus
// signing phrase is not an option (it would show in process lists); main reads it from the
// environment variable SKYPERCH_BONUS_KEY.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr int kDefaultPort = 18080;

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::filesystem::path dataDir;   // empty: $XDG_DATA_HOME/skyperch-server
  std::filesystem::path filesDir;  // empty: no static files beyond the bad-word list
  std::filesystem::path webDir;    // the browser build, served under /play/; empty: none
  // "sqlite:PATH" or a postgresql:// address; empty: the SQLite file in the data folder.
  std::string store;
  int connections = 16;  // database connections of this instance
  bool help = false;
  bool version = false;
};

// The --help text: every option on one line.
const char* ServerUsage();

// nullopt and a one-line error for anything it does not understand.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);

// $XDG_DATA_HOME/skyperch-server, or ~/.local/share/skyperch-server.
std::filesystem::path DefaultDataDir();

}  // namespace server
