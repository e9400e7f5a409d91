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
  std::optional<T> record = T::FromJson(j);
  if (!record) MoveAside(path, "it does not hold the expected record");
  return record;
}

template <typename T>
void JsonDataManager::SaveByJson(T obj, const std::string& fileName) {
  const auto path = PathOf(fileName);
  if (!path) return;
  QueueSave(*path, [obj = std::move(obj)] { return obj.ToJsonText(); });
}

}  // namespace game
