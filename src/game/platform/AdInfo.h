// What the native SDK tells about one shown advertisement. While the advertisement runs it
// reads the library's live map; when it closes the record is frozen into a copy that the
// caller may keep.
#pragma once

#include <optional>
#include <string>

#include "qusdk/qusdk.h"
#include "game/platform/CMap.h"
#include "game/platform/SdkTypes.h"

namespace game {

class AdInfo {
 public:
  virtual ~AdInfo() = default;
  virtual int getAdType() const = 0;
  virtual int getEcpm() const = 0;
  virtual bool hasReward() const = 0;
  virtual std::optional<std::string> getValue(const std::string& key) const = 0;
  virtual StringMap getAllValue() const = 0;
};

class AdInfoImpl final : public AdInfo {
 public:
  // Points the record at the map of the latest event (a null map changes nothing).
  void SetMap(QusdkMap map);
  // Copies the live map and forgets it; once only.
  void destroy();
  bool isDestroyed() const { return isDestroyed_; }

  int getAdType() const override;
  int getEcpm() const override;
  bool hasReward() const override;
  std::optional<std::string> getValue(const std::string& key) const override;
  StringMap getAllValue() const override;

 private:
  bool isDestroyed_ = false;
  std::optional<CMap> adInfoCmap;
  StringMap cacheAdInfoMap;
};

}  // namespace game
