/*
 * Turns argv into a CommandLine struct, or into a one-line error message. A single loop matches
 * each argument against the known options, takes the following argument as the value where one is
 * needed, and checks it at once. Rules that involve several options run after the loop, so options
 * may come in any order. Last, the data folder and configuration paths are made absolute. Parsing
 * only fills the struct and the error text; it prints nothing and starts nothing.
 */
#include "CommandLine.h"
#include "SettingArgument.h"

#include <charconv>
#include <cstring>
#include <filesystem>

#ifndef SKYPERCH_VERSION
// Stands in when the build defines no version. It has to be a string literal, because Version()
// joins it to another literal at compile time.
#define SKYPERCH_VERSION "unknown"
#endif

namespace app {
namespace {

// Made absolute once, against the folder the game started in: the data folder also becomes
// file:// addresses, which have no relative form.
std::string Absolute(const std::string& path) {
  // An empty path stays empty, so an option that was not given can still be told apart from one
  // that was.
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  // Normalising works on the text alone, without following symbolic links: from /home/a,
  // "../b/./c" becomes /home/b/c. If the current folder cannot be found, the path is kept as
  // typed.
  return ec ? path : full.lexically_normal().string();
}

// Succeeds only when the whole text is one number. from_chars stops at the first character it
// cannot use, so "12x" leaves ptr short of the end and is refused, as are an empty text and a
// leading plus sign. The decimal point is a dot in every locale.
bool ParseNumber(const std::string& s, double& out) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && ptr == s.data() + s.size();
}

// The same whole-text rule for integers. The type of out sets the range: with an unsigned type
// "-1" is refused, and a number too large for it is an error rather than being wrapped.
template <typename T>
bool ParseInt(const std::string& s, T& out) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && ptr == s.data() + s.size() && !s.empty();
}

}  // namespace

const char* Usage() {
  return "usage: skyperch [OPTION...]\n"
         "Skyperch, the idle tower-building game. Without options it opens the game window.\n"
         "\n"
         "  --headless               run without a window, as fast as the CPU allows (needs --seconds)\n"
         "  --seconds N              game seconds a headless run plays before it ends (0: the start-up alone)\n"
         "  --away SECONDS           headless: first replay SECONDS (up to 86400) away from the save, as the\n"
         "                           window does after a long absence; the report gains its summary\n"
         "  --step events|frames     simulated time (headless, the time away) skips the frames in which nothing\n"
         "                           is due (events, the default) or runs every frame; both play the same game\n"
         "  --report FILE|-          write the headless run's JSON report to FILE (- for standard output)\n"
         "  --data-dir DIR           keep the player's data in DIR (default $XDG_DATA_HOME/skyperch)\n"
         "  --config FILE            read the configuration from FILE (default $XDG_CONFIG_HOME/skyperch/config.json)\n"
         "  --server URL             point every online service at the server at URL\n"
         "  --set KEY=VALUE          store an integer (KEY=s:TEXT: a text) before the game reads it; repeatable\n"
         "  --seed N                 fix the random source, so runs with the same settings play the same game\n"
         "  --hot-update start|skip  run the start-up scene first and press that button\n"
         "  --screenshot FILE.png    windowed: write the frame after --after game seconds to FILE.png and exit\n"
         "  --after SECONDS          with --screenshot: game seconds to play first; else real seconds until the window closes\n"
         "  --view close|overview    with --screenshot or --fps-report: the close or the overview camera\n"
         "  --fps-report             print the median frame time when the window closes\n"
         "  --lang zh|en             show the texts in Chinese or English (default: the stored choice, else the locale)\n"
         "  --debug                  turn on the debug keys (Q for money, space for a tip and a camera shake)\n"
         "  --verbose                print every log line to the console, not only errors\n"
         "  --help, -h               show this help and exit\n"
         "  --version                print the version and exit\n"
         "\n"
         "The game's data is found beside the program (../share/skyperch), then in $XDG_DATA_DIRS;\n"
         "SKYPERCH_ASSETS names another data folder.";
}

const char* Version() { return "skyperch " SKYPERCH_VERSION; }

// The first bad argument ends the parse, even after --help. An option given twice keeps its last
// value, except --set, which adds an entry each time.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the current option's value and moves i past it, so the loop does
    // not read it as an option. The value is taken whatever it looks like: "--report --headless"
    // names a file called "--headless". At the end of argv it sets the error and leaves out
    // untouched.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      cl.headless = true;
    } else if (arg == "--debug") {
      cl.debug = true;
    } else if (arg == "--verbose") {
      cl.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else if (arg == "--seconds") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, cl.seconds) || cl.seconds < 0) {
        error = "--seconds wants a non-negative number, not '" + v + "'";
        return std::nullopt;
      }
      // Both "--seconds 0" and no --seconds leave the number at 0. This flag tells them apart for
      // the --headless check after the loop.
      cl.secondsGiven = true;
    } else if (arg == "--away") {
      if (!value(v)) return std::nullopt;
      // The upper limit is inclusive: 24 * 3600 = 86400 passes.
      if (!ParseNumber(v, cl.awaySeconds) || cl.awaySeconds < 0 || cl.awaySeconds > 24 * 3600) {
        error = "--away wants seconds from 0 to 86400, not '" + v + "'";
        return std::nullopt;
      }
    } else if (arg == "--step") {
      if (!value(v)) return std::nullopt;
      if (v != "events" && v != "frames") {
        error = "--step wants events or frames, not '" + v + "'";
        return std::nullopt;
      }
      cl.stepEvents = v == "events";
    } else if (arg == "--data-dir") {
      if (!value(cl.dataDir)) return std::nullopt;
    } else if (arg == "--report") {
      if (!value(cl.reportPath)) return std::nullopt;
    } else if (arg == "--server") {
      if (!value(cl.server)) return std::nullopt;
    } else if (arg == "--screenshot") {
      if (!value(cl.screenshotPath)) return std::nullopt;
    } else if (arg == "--after") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, cl.after) || cl.after < 0) {
        error = "--after wants a non-negative number of seconds, not '" + v + "'";
        return std::nullopt;
      }
    } else if (arg == "--hot-update") {
      if (!value(cl.hotUpdate)) return std::nullopt;
      if (cl.hotUpdate != "start" && cl.hotUpdate != "skip") {
        error = "--hot-update wants start or skip, not '" + cl.hotUpdate + "'";
        return std::nullopt;
      }
    } else if (arg == "--view") {
      if (!value(v)) return std::nullopt;
      if (v != "close" && v != "overview") {
        error = "--view wants close or overview, not '" + v + "'";
        return std::nullopt;
      }
      cl.overview = v == "overview";
    } else if (arg == "--lang") {
      if (!value(v)) return std::nullopt;
      if (v != "zh" && v != "en") {
        error = "--lang wants zh or en, not '" + v + "'";
        return std::nullopt;
      }
      // The field stays empty unless the option is given, so the caller can tell a chosen language
      // from none.
      cl.language = game::Texts::Parse(v);
    } else if (arg == "--fps-report") {
      cl.fpsReport = true;
    } else if (arg == "--config") {
      if (!value(cl.configPath)) return std::nullopt;
    } else if (arg == "--seed") {
      if (!value(v)) return std::nullopt;
      // Parsed into a plain 64-bit local first, because the struct's field is optional and must
      // stay empty when no seed is given.
      std::uint64_t seed = 0;
      if (!ParseInt(v, seed)) {
        error = "--seed wants a whole number, not '" + v + "'";
        return std::nullopt;
      }
      cl.seed = seed;
    } else if (arg == "--set") {
      if (!value(v)) return std::nullopt;
      // The option's name and the error string are handed over, so the message for a bad setting
      // is left to the parser of settings.
      std::optional<game::StoredSetting> s = ParseStoredSetting(v, "--set", error);
      if (!s) return std::nullopt;
      cl.settings.push_back(std::move(*s));
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  // Checked only now, so "--away 60 --headless" and the reverse order both pass. "--away 0" counts
  // as no replay, and a request for help or the version is let through.
  if (cl.awaySeconds > 0 && !cl.headless && !cl.help && !cl.version) {
    error = "--away runs headless: add --headless";
    return std::nullopt;
  }
  // A headless run needs something to bound it: "--seconds 0" is enough, and so is "--away 60"
  // alone, but "--away 0" alone is not.
  if (cl.headless && !cl.secondsGiven && cl.awaySeconds <= 0 && !cl.help && !cl.version) {
    error = "--headless needs --seconds N";
    return std::nullopt;
  }
  // Only these two paths are made absolute; the report and screenshot paths stay as typed.
  cl.dataDir = Absolute(cl.dataDir);
  cl.configPath = Absolute(cl.configPath);
  return cl;
}

}  // namespace app
