// The hot-update lists as downloaded: "ResInfoJson.txt" (packs with names, digests and
// sizes) and "Version.txt", each behind its byte-order mark.
#include <string>

#include "FuzzTargets.h"
#include "game/resources/hotfix/HotfixResData.h"

namespace fuzz {

int HotfixList(const std::uint8_t* data, std::size_t size) {
  Quiet();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto list = game::hotfix::ParseResList(game::hotfix::Trim(game::hotfix::DecodeListText(bytes)));
  if (!list) return 0;
  for (const auto& entry : *list) game::hotfix::IsSafePackName(entry.Name);
  // What the game writes back reads as the same list.
  const auto again = game::hotfix::ParseResList(game::hotfix::DecodeListText(game::hotfix::ResListFile(*list)));
  if (!again || *again != *list) __builtin_trap();
  return 0;
}

int HotfixVersion(const std::uint8_t* data, std::size_t size) {
  Quiet();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  game::hotfix::ParseProInfo(game::hotfix::Trim(game::hotfix::DecodeListText(bytes)));
  return 0;
}

}  // namespace fuzz
