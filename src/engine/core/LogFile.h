// A log sink that appends every line to a file (the game's skyperch.log), each with its local
// time. Each line is one write to the file descriptor, with no buffer in the process, so what
// was logged is in the file while the game runs and after it crashes or is killed. The file is
// capped: a line that would take it past the cap first moves it aside as "<name>.1" (replacing
// the one kept before) and starts a new file, so the log never takes more than twice the cap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class LogFile {
 public:
  static constexpr std::uintmax_t kDefaultCapBytes = 2 * 1024 * 1024;

  // Opens (or creates) the file for appending and adds the sink; ok() says whether it opened.
  explicit LogFile(const std::filesystem::path& path, std::uintmax_t capBytes = kDefaultCapBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool ok() const { return opened_; }
  // Why the file could not be opened.
  const std::string& error() const { return error_; }

  // "2027-01-01T21:05:09.042+01:00 ": what each line begins with, for a moment in local time.
  static std::string Stamp(std::int64_t unixMillis);

 private:
  struct State;
  std::shared_ptr<State> state_;
  int sinkId_ = 0;
  bool opened_ = false;
  std::string error_;
};

}  // namespace engine
