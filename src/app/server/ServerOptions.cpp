/*
 * Turns the command line into ServerOptions, going left to right and stopping at the first error.
 * It checks the form of values without opening files, folders or the store; options not given keep
 * the defaults of the struct. DefaultDataDir works out a data folder from the environment,
 * separately from the parsing.
 */
#include "app/server/ServerOptions.h"

#include <charconv>
#include <cstdlib>

namespace server {

// The defaults and ranges in this text repeat those of ServerOptions and the parser, so they have
// to be changed together.
const char* ServerUsage() {
  return "usage: skyperch-server [OPTION...]\n"
         "The game's local services (gateway, account and ranking, bonus, file server).\n"
         "\n"
         "  --port N        listen on port N (default 18080; 0 picks a free port)\n"
         "  --data-dir DIR  keep the server's database in DIR (default $XDG_DATA_HOME/skyperch-server)\n"
         "  --files DIR     serve the files under DIR (hot-update packs and lists, the bad-word list)\n"
         "  --web DIR       serve the game's browser build in DIR under /play/\n"
         "  --store STORE   sqlite:PATH or a postgresql:// address shared by several instances\n"
         "                  (default: skyperch-server.sqlite in the data folder)\n"
         "  --connections N database connections of this instance (1 to 256, default 16)\n"
         "  --host ADDR     listen on ADDR instead of 127.0.0.1\n"
         "  --help, -h      show this help and exit\n"
         "  --version       print the version and exit\n"
         "\n"
         "Bonus payouts need the signing phrase in SKYPERCH_BONUS_KEY; without it they are refused.\n"
         "The game's own pages are served under /pages/ from the data folder beside the program.";
}

// args must not include the program name, as the first element is parsed too. A repeated option
// takes its last value. --help does not end the parsing, so an unknown argument after it is still
// an error. error is left alone on success.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--version") {
      o.version = true;
      continue;
    }
    // Names are checked before values, which lets the last branch below stand for --files. A new
    // option with a value needs both an entry here and a branch of its own.
    if (a != "--port" && a != "--data-dir" && a != "--files" && a != "--store" && a != "--connections" &&
        a != "--host" && a != "--web") {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken as the value even when it looks like an option: "--host --port"
    // sets the host to "--port".
    const std::string& v = args[++i];
    if (a == "--port") {
      int port = 0;
      const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      // The number must fill the whole value: for "80x" from_chars succeeds but stops at the x, so
      // p is not at the end. A number too big for int comes back in ec.
      if (ec != std::errc{} || p != v.data() + v.size() || port < 0 || port > 65535) {
        error = "--port wants a number from 0 to 65535, not '" + v + "'";
        return std::nullopt;
      }
      o.port = port;
    } else if (a == "--connections") {
      int n = 0;
      const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc{} || p != v.data() + v.size() || n < 1 || n > 256) {
        error = "--connections needs a number from 1 to 256, not " + v;
        return std::nullopt;
      }
      o.connections = n;
    } else if (a == "--store") {
      if (v.rfind("sqlite:", 0) != 0 && v.rfind("postgresql://", 0) != 0 && v.rfind("postgres://", 0) != 0) {
        error = "--store needs sqlite:PATH or a postgresql:// address";
        return std::nullopt;
      }
      // OpenStore takes an empty path as a store in memory, so it is refused here;
      // "sqlite::memory:" passes.
      if (v == "sqlite:") {
        error = "--store sqlite: needs the path of the database file";
        return std::nullopt;
      }
      o.store = v;
    } else if (a == "--host") {
      o.host = v;
    } else if (a == "--web") {
      o.webDir = v;
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else {
      o.filesDir = v;
    }
  }
  return o;
}

std::filesystem::path DefaultDataDir() {
  // A variable set to an empty text counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "skyperch-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "skyperch-server";
  // With neither variable the folder is relative to the working directory.
  return "skyperch-server-data";
}

}  // namespace server
