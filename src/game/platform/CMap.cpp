/*
 * Wraps a native text map so that C++ code can fill, read and release it. Reading goes through
 * zeroed fixed-width buffers that the library fills and Cell cuts into strings. Operations on the
 * map first check the destroyed flag, the handle and the native function, so without the library a
 * map acts as empty. canDestroy marks ownership: destroy releases a map made here but merely
 * forgets a wrapped one.
 */
#include "game/platform/CMap.h"

#include <cstring>
#include <utility>
#include <vector>

#include "game/platform/QusdkLibrary.h"

namespace game {
namespace {

// One entry of a fixed-width buffer: up to the first zero byte or the end of the width.
std::string Cell(const std::vector<char>& buffer, std::size_t index, std::size_t width) {
  // With a width of 64, entry 2 starts at byte 128. The search stops at the width, so an entry
  // without a zero byte does not run into the next one.
  const char* start = buffer.data() + index * width;
  const void* zero = std::memchr(start, '\0', width);
  const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - start) : width;
  return std::string(start, n);
}

}  // namespace

CMap::CMap() {
  const QusdkApi& api = QusdkLibrary::Api();
  cmapPtr = api.qusdk_cmap_init_str_str ? api.qusdk_cmap_init_str_str() : nullptr;
  canDestroy = true;
}

CMap CMap::Wrap(QusdkMap handle) { return CMap(handle, false); }

CMap CMap::FromValues(const SdkParams& values) {
  CMap m;
  for (const auto& [key, value] : values) {
    // An absent value is left out altogether, so it does not turn into a key with empty text.
    if (std::holds_alternative<std::monostate>(value)) continue;
    m.setValue(key, SdkValueText(value));
  }
  return m;
}

CMap CMap::FromStrings(const StringMap& values) {
  CMap m;
  for (const auto& [key, value] : values) m.setValue(key, value);
  return m;
}

CMap::~CMap() { destroy(); }

// The source loses both handle and ownership, so its destructor releases nothing and the map is
// not freed twice.
CMap::CMap(CMap&& other) noexcept
    : cmapPtr(std::exchange(other.cmapPtr, nullptr)),
      canDestroy(std::exchange(other.canDestroy, false)),
      isDestoryed(other.isDestoryed),
      map(std::move(other.map)) {}

CMap& CMap::operator=(CMap&& other) noexcept {
  if (this != &other) {
    // The map held so far must be released before its handle is overwritten, or an owned one would
    // leak. This sets isDestoryed, which is then replaced by the other wrapper's state.
    destroy();
    cmapPtr = std::exchange(other.cmapPtr, nullptr);
    canDestroy = std::exchange(other.canDestroy, false);
    isDestoryed = other.isDestoryed;
    map = std::move(other.map);
  }
  return *this;
}

int CMap::getSize() const {
  const QusdkApi& api = QusdkLibrary::Api();
  if (isDestoryed || !cmapPtr || !api.qusdk_cmap_getSize) return 0;
  return api.qusdk_cmap_getSize(cmapPtr);
}

bool CMap::containsKey(const std::string& key) const {
  const QusdkApi& api = QusdkLibrary::Api();
  if (isDestoryed || !cmapPtr || !api.qusdk_cmap_containsKey) return false;
  return api.qusdk_cmap_containsKey(cmapPtr, key.c_str()) != 0;
}

void CMap::setValue(const std::string& key, const std::string& value) {
  const QusdkApi& api = QusdkLibrary::Api();
  if (isDestoryed || !cmapPtr || !api.qusdk_cmap_setValue_str_str) return;
  api.qusdk_cmap_setValue_str_str(cmapPtr, key.c_str(), value.c_str());
}

// If the library writes nothing, the zeroed buffer reads as empty text, so containsKey is the way
// to tell a missing key from an empty value.
std::optional<std::string> CMap::getValue(const std::string& key, int width) const {
  const QusdkApi& api = QusdkLibrary::Api();
  if (isDestoryed || !cmapPtr || !api.qusdk_cmap_getValue || width <= 0) return std::nullopt;
  std::vector<char> buffer(static_cast<std::size_t>(width), '\0');
  api.qusdk_cmap_getValue(cmapPtr, key.c_str(), buffer.data(), width);
  return Cell(buffer, 0, buffer.size());
}

std::optional<StringMap> CMap::toDictionary(int keyWidth, int valueWidth) {
  if (isDestoryed) return std::nullopt;
  map.clear();
  const QusdkApi& api = QusdkLibrary::Api();
  const int size = getSize();
  // A live map with nothing to read gives an empty dictionary; no value at all is kept for a
  // destroyed one.
  if (size <= 0 || keyWidth <= 0 || valueWidth <= 0 || !api.qusdk_cmap_getAllKeyValue) return map;
  const auto count = static_cast<std::size_t>(size);
  const auto kw = static_cast<std::size_t>(keyWidth);
  const auto vw = static_cast<std::size_t>(valueWidth);
  // Three entries at the default width of 64 take 192 bytes of keys and 192 of values, with entry
  // i of one belonging to entry i of the other.
  std::vector<char> keys(count * kw, '\0');
  std::vector<char> values(count * vw, '\0');
  api.qusdk_cmap_getAllKeyValue(cmapPtr, keys.data(), values.data(), keyWidth, valueWidth);
  // Keys that become equal once cut to their width share one entry, and the last value wins.
  for (std::size_t i = 0; i < count; ++i) map[Cell(keys, i, kw)] = Cell(values, i, vw);
  return map;
}

void CMap::destroy() {
  if (isDestoryed) return;
  // Set before the release, so any later call, the destructor's included, returns at once.
  isDestoryed = true;
  const QusdkApi& api = QusdkLibrary::Api();
  if (canDestroy && cmapPtr && api.qusdk_cmap_cleanup) api.qusdk_cmap_cleanup(cmapPtr);
  cmapPtr = nullptr;
}

}  // namespace game
