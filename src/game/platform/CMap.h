// A text-to-text map that lives in native code, as the SDK hands them over. A wrapper that
// made its map owns it and releases it once, on destroy or when the wrapper goes; a wrapper
// around a map received from the library never releases it.
#pragma once

#include <optional>
#include <string>

#include "qusdk/qusdk.h"
#include "game/platform/SdkTypes.h"

namespace game {

class CMap {
 public:
  static constexpr int kDefaultWidth = 64;

  // A new, empty map owned by this wrapper (no map without the library).
  CMap();
  // Wraps a map that the library owns.
  static CMap Wrap(QusdkMap handle);
  // A new owned map with every present value in its text form.
  static CMap FromValues(const SdkParams& values);
  static CMap FromStrings(const StringMap& values);

  ~CMap();
  CMap(CMap&& other) noexcept;
  CMap& operator=(CMap&& other) noexcept;
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  int getSize() const;
  bool containsKey(const std::string& key) const;
  void setValue(const std::string& key, const std::string& value);
  // At most width - 1 bytes of the value; none after destroy.
  std::optional<std::string> getValue(const std::string& key, int width = kDefaultWidth) const;
  // Every entry, keys and values cut to their widths; none after destroy.
  std::optional<StringMap> toDictionary(int keyWidth = kDefaultWidth, int valueWidth = kDefaultWidth);
  void destroy();

  QusdkMap handle() const { return cmapPtr; }
  bool isDestroyed() const { return isDestoryed; }

 private:
  CMap(QusdkMap handle, bool owned) : cmapPtr(handle), canDestroy(owned) {}

  QusdkMap cmapPtr = nullptr;
  bool canDestroy = false;
  bool isDestoryed = false;
  StringMap map;  // reused by toDictionary
};

}  // namespace game
