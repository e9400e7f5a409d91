// Template bodies of JsonDataManager.
#pragma once

#include <nlohmann/json.hpp>

namespace game {

template <typename T>
std::optional<T> JsonDataManager::ReadJsonData(const std::string& fileName) {
  std::filesystem::path path;
  const std::optional<std::string> text = ReadText(fileName, path);
  if (!text) return std::nullopt;
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    MoveAside(path, "it is not JSON");
    return std::nullopt;
  }
  int skipped = 0;
  std::optional<T> record = T::FromJson(j, &skipped);
  if (!record) {
    MoveAside(path, "it does not hold the expected record");
  } else if (skipped > 0) {
    // The next save writes only what read; the original stays beside it for inspection.
    MoveAside(path, std::to_string(skipped) + " of its entries do not read", true);
  }
  return record;
}

template <typename T>
void JsonDataManager::SaveByJson(T obj, const std::string& fileName, std::function<void(bool)> saved) {
  const auto path = PathOf(fileName);
  if (!path) return;
  QueueSave(*path, [obj = std::move(obj)] { return obj.ToJsonText(); }, std::move(saved));
}

}  // namespace game
