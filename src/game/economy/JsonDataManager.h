// The small file store for records kept as JSON in the persistent folder; the event-message
// list (JsonMsgData, "msgData.json") is its one user. Saves are whole-file replacements
// done off the main thread from a snapshot, in the order they were asked for; a file that
// does not read back as its record is moved aside, never deleted.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/core/Singleton.h"
#include "game/economy/MsgData.h"

namespace game {

// The message file's content: {"list": [{"Type", "Icon", "MsgNum1", "MsgNum2", "Broken",
// "Busy", "Money", "num"}, ...]}, every member an integer.
struct JsonMsgData {
  std::vector<MsgData> list;

  std::string ToJsonText() const;
  // Nothing when the JSON does not have that shape (not an object, a missing "list").
  // A message that does not read (not an object, a member of the wrong type, a kind or
  // disaster out of range) is left out and counted in skipped. Missing members read as 0.
  static std::optional<JsonMsgData> FromJson(const nlohmann::json& j, int* skipped = nullptr);
};

class JsonDataManager final : public Singleton<JsonDataManager> {
 public:
  // Where a record's file lives: the persistent folder + "/" + fileName + ".json". Nothing
  // without a persistent folder (an in-memory run keeps no files).
  static std::optional<std::filesystem::path> PathOf(const std::string& fileName);

  // The record in the file, or nothing when there is no file or it does not read (then it
  // has been moved aside and the reason logged). A file of which only some entries read is
  // moved aside too, and what did read comes back. Waits for this process's pending saves.
  template <typename T>
  std::optional<T> ReadJsonData(const std::string& fileName);
  // Queues the replacement of the file with obj, a snapshot taken now. saved (if given)
  // runs on the writer's thread once this very save is on disk.
  template <typename T>
  void SaveByJson(T obj, const std::string& fileName, std::function<void(bool)> saved = {});
  // Removes the file once the saves queued before it are done; returns when it is gone.
  // The file's journal in the key-value store goes with it.
  void DeleteJson(const std::string& fileName);
  // Blocks until every queued save and delete has reached the disk.
  void Flush();

  // Where the last unreadable file was moved.
  const std::optional<std::filesystem::path>& lastMovedAside() const { return movedAside_; }

 protected:
  void Init() override {}
  void UnInit() override { Flush(); }

 private:
  friend class ServiceStore;
  JsonDataManager() = default;
  std::optional<std::string> ReadText(const std::string& fileName, std::filesystem::path& path);
  void MoveAside(const std::filesystem::path& path, const std::string& why, bool partly = false);
  void QueueSave(const std::filesystem::path& path, std::function<std::string()> produce,
                 std::function<void(bool)> saved);

  std::optional<std::filesystem::path> movedAside_;
};

}  // namespace game

#include "game/economy/JsonDataManager.inl"
