// The downloaded bad-word list ("badword.txt"), as the server reads it and as the game does,
// each then checking a text taken from the same bytes.
#include <string>

#include "FuzzTargets.h"
#include "app/server/WordList.h"
#include "game/network/SensitiveWordHandle.h"

namespace fuzz {

int WordList(const std::uint8_t* data, std::size_t size) {
  Quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string probe = text.substr(text.size() / 2);
  const server::WordList list(text);
  list.Contains(probe);
  game::SensitiveWordHandle handle;
  handle.LoadText(text);
  handle.isForbiddenCheck(probe, [](bool) {});
  return 0;
}

}  // namespace fuzz
