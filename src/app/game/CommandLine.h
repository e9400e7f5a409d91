// The game's command line: windowed by default, or headless for a number of game seconds
// with a JSON report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/session/GameSession.h"

namespace app {

struct CommandLine {
  bool headless = false;
  double seconds = 0;
  bool secondsGiven = false;
  // --away S: replay S seconds away from the save first (the windowed start's replay), headless.
  double awaySeconds = 0;
  // --step frames|events: simulated time (headless, the time away) runs every frame, or
  // skips the frames in which nothing is due.
  bool stepEvents = true;
  std::string dataDir;
  std::string reportPath;  // "-" for standard output
  std::optional<std::uint64_t> seed;
  std::vector<game::StoredSetting> settings;
  bool debug = false;
  bool verbose = false;
  std::string server;
  std::string configPath;
  std::string screenshotPath;  // windowed: write the frame after `after` game seconds and exit
  double after = 0;
  bool fpsReport = false;
  bool overview = false;  // --view overview: start with the camera at the overview offset
  std::string hotUpdate;  // "start" or "skip": run the start-up scene and press that button
  std::optional<game::Language> language;  // --lang zh|en: the texts' language, whatever the locale
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad argument returns nothing and sets error to a one-line message.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error);
// The --help text: every option on one line.
const char* Usage();
// "skyperch <version>", the project's version.
const char* Version();

}  // namespace app
