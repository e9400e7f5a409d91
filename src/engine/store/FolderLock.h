// One process at a time per data folder: an exclusive lock (flock) on a file in the folder,
// held for as long as the object lives. The kernel drops it when the process ends, however
// it ends, so a killed game never leaves the folder locked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class FolderLock {
 public:
  enum class State { Held, InUse, Failed };

  // Tries once, without waiting.
  explicit FolderLock(const std::filesystem::path& folder, const std::string& fileName = "skyperch.lock");
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // InUse: the process id the holder wrote, when it can be read. Failed: why.
  std::optional<long> holder() const { return holder_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  std::optional<long> holder_;
  std::string error_;
};

}  // namespace engine
