/*
 * Turns the running program's location and the environment into an ordered list of folders and
 * returns the first that holds the game's data. Find takes the list from Candidates and asks
 * IsDataFolder about each entry in turn. Nothing is remembered, so every call reads the
 * environment and the disk again.
 */
#include "engine/resources/AssetLocator.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

// The install layout's steps from the program folder, set by the build ("../share/skyperch").
#ifndef SKYPERCH_DATA_RELDIR
#define SKYPERCH_DATA_RELDIR "../share/skyperch"
#endif
#ifndef SKYPERCH_LIB_RELDIR
#define SKYPERCH_LIB_RELDIR "../lib/skyperch"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

// A folder needs the read right to be listed and the execute right to be entered. The error code
// keeps a missing path from throwing.
bool Readable(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && access(dir.c_str(), R_OK | X_OK) == 0;
}

std::vector<std::string> SplitPath(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream ss(list);
  std::string part;
  while (std::getline(ss, part, ':')) {
    // Skips the gaps in "a::b": an empty entry joined with the folder name would become a path
    // relative to the working directory.
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

}  // namespace

fs::path AssetLocator::ProgramDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : exe.parent_path();
}

std::vector<fs::path> AssetLocator::Candidates() {
  // An explicit folder is the only one looked at: a wrong setting must not be hidden by a
  // copy found elsewhere.
  if (const char* env = std::getenv("SKYPERCH_ASSETS"); env && *env) return {fs::path(env)};
  std::vector<fs::path> out;
  const fs::path rel = SKYPERCH_DATA_RELDIR;
  // From /usr/bin the default step gives /usr/share/skyperch. The ".." is resolved in the text
  // alone, without asking the disk.
  if (const fs::path program = ProgramDir(); !program.empty()) out.push_back((program / rel).lexically_normal());
  const char* xdg = std::getenv("XDG_DATA_DIRS");
  const std::string dirs = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
  for (const std::string& d : SplitPath(dirs)) out.push_back(fs::path(d) / rel.filename());
  return out;
}

bool AssetLocator::IsDataFolder(const fs::path& dir, std::string* why) {
  for (const char* sub : {"Resources", "StreamingAssets"}) {
    if (!Readable(dir / sub)) {
      if (why) *why = (dir / sub).string() + " is missing or unreadable";
      return false;
    }
  }
  return true;
}

std::optional<fs::path> AssetLocator::Find(std::string* error) {
  const std::vector<fs::path> candidates = Candidates();
  std::string first;
  for (const fs::path& c : candidates) {
    std::string why;
    if (IsDataFolder(c, &why)) return c;
    // Keeps the reason for the first candidate only, the preferred place; the others are just
    // listed by path.
    if (first.empty()) first = why;
  }
  if (error) {
    std::string looked;
    for (const fs::path& c : candidates) looked += (looked.empty() ? "" : ", ") + c.string();
    *error = "cannot find the game's data (" + first + "; looked in " + looked + "); set SKYPERCH_ASSETS";
  }
  return std::nullopt;
}

fs::path AssetLocator::FindOrEmpty() { return Find().value_or(fs::path{}); }

std::vector<fs::path> AssetLocator::LibraryCandidates(const std::string& file) {
  const fs::path program = ProgramDir();
  // With no program folder the joins below would give paths relative to the working directory.
  if (program.empty()) return {};
  return {program / file, (program / SKYPERCH_LIB_RELDIR / file).lexically_normal()};
}

}  // namespace engine
