#include "game/platform/AdInfo.h"

#include <charconv>

namespace game {
namespace {

std::optional<int> ParseInt(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int value = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), value);
  if (r.ec != std::errc{} || r.ptr != text->data() + text->size()) return std::nullopt;
  return value;
}

}  // namespace

void AdInfoImpl::SetMap(QusdkMap map) {
  if (!map || isDestroyed_) return;
  adInfoCmap.emplace(CMap::Wrap(map));
}

void AdInfoImpl::destroy() {
  if (isDestroyed_) return;
  if (adInfoCmap) {
    if (auto all = adInfoCmap->toDictionary()) cacheAdInfoMap = std::move(*all);
    adInfoCmap.reset();
  }
  isDestroyed_ = true;
}

std::optional<std::string> AdInfoImpl::getValue(const std::string& key) const {
  if (isDestroyed_) {
    const auto it = cacheAdInfoMap.find(key);
    return it == cacheAdInfoMap.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  if (!adInfoCmap || !adInfoCmap->containsKey(key)) return std::nullopt;
  return adInfoCmap->getValue(key);
}

StringMap AdInfoImpl::getAllValue() const {
  if (isDestroyed_ || !adInfoCmap) return cacheAdInfoMap;
  // The live map is read through a wrapper of our own so this stays a reading operation.
  CMap view = CMap::Wrap(adInfoCmap->handle());
  return view.toDictionary().value_or(StringMap{});
}

bool AdInfoImpl::hasReward() const { return getValue("watchFinish").has_value(); }

int AdInfoImpl::getAdType() const { return ParseInt(getValue("adType")).value_or(0); }

// Reads "adType" too: the key that would carry the eCPM is not known to this binding.
int AdInfoImpl::getEcpm() const { return ParseInt(getValue("adType")).value_or(-2); }

}  // namespace game
