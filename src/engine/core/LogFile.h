// A log sink that appends every line to a file (the game's skyperch.log). Each line is one
// write to the file descriptor, with no buffer in the process, so what was logged is in the
// file while the game runs and after it crashes or is killed.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class LogFile {
 public:
  // Opens (or creates) the file for appending and adds the sink; ok() says whether it opened.
  explicit LogFile(const std::filesystem::path& path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Why the file could not be opened.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  int sinkId_ = 0;
  std::string error_;
};

}  // namespace engine
