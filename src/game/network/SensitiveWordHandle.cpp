/*
 * Checks texts against a set of forbidden words that is loaded on the first check that needs it.
 * HasSensitiveWord answers at once when words are present; otherwise it starts a download and a
 * three-second timer that falls back to the local file. Both routes go through LoadText and then
 * isForbiddenCheck. Normalise is applied to the list and to the checked text alike, which is what
 * makes the plain substring search work.
 */
#include "game/network/SensitiveWordHandle.h"

#include <algorithm>

#include "game/core/MainMono.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"
#include "game/resources/ToolsManager.h"

namespace game {
namespace {

// Length in bytes of a white-space character starting at s[i] (0 when there is none).
std::size_t SpaceAt(std::string_view s, std::size_t i) {
  // Reads as 0 past the end, so looking ahead from the last bytes stays inside the view.
  const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  if (c == 0xc2 && (b(1) == 0x85 || b(1) == 0xa0)) return 2;                        // NEL, no-break space
  if (c == 0xe1 && b(1) == 0x9a && b(2) == 0x80) return 3;                           // ogham space
  // U+2000 to U+200A end in bytes 80 to 8A; A8, A9 and AF end U+2028, U+2029 and U+202F.
  if (c == 0xe2 && b(1) == 0x80 && (b(2) <= 0x8a || b(2) == 0xa8 || b(2) == 0xa9 || b(2) == 0xaf)) return 3;
  if (c == 0xe2 && b(1) == 0x81 && b(2) == 0x9f) return 3;                           // medium math space
  if (c == 0xe3 && b(1) == 0x80 && b(2) == 0x80) return 3;                           // ideographic space
  return 0;
}

}  // namespace

// Works on bytes, so "B a\tD" becomes "bad" while non-ASCII letters are copied unchanged and keep
// their case.
std::string SensitiveWordHandle::Normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = SpaceAt(text, i)) {
      i += n;
      continue;
    }
    const char c = text[i++];
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Has to run before the first check that downloads, since HasSensitiveWord uses NetworkPath as it
// stands.
void SensitiveWordHandle::Init() {
  NetworkPath = NetworkConfig::Current().fileServerBase + "/proj_smallgame/game_common/badword.txt";
}

void SensitiveWordHandle::LoadText(const std::string& text) {
  if (!words.empty()) return;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then becomes size + 1 and ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    std::string word = Normalise(line);
    // A line holding just "\r" normalises to nothing. An empty word must stay out of the set,
    // because find("") matches at position 0 and would forbid each text.
    if (!word.empty()) words.insert(std::move(word));
  }
}

void SensitiveWordHandle::isForbiddenCheck(const std::string& text, const std::function<void(bool)>& callback) const {
  if (!callback) return;
  if (text.empty()) {
    callback(false);
    return;
  }
  const std::string t = Normalise(text);
  const bool hit = std::any_of(words.begin(), words.end(), [&](const std::string& w) { return t.find(w) != std::string::npos; });
  callback(hit);
}

void SensitiveWordHandle::HasSensitiveWord(const std::string& text, std::function<void(bool)> callback) {
  if (!words.empty()) {
    isForbiddenCheck(text, callback);
    return;
  }
  if (!Com) return;
  // The runner may have registered with the tools service after this filter was made.
  if (!mono && ToolsManager::HasInstance()) mono = ToolsManager::Instance().GetMono();
  GetNet = true;
  const std::weak_ptr<bool> alive = alive_;
  if (mono) {
    mono->GetData(NetworkPath, [this, alive, text, callback](const std::string& answer) {
      // The alive test comes first: once the filter is gone, GetNet may not be read through this.
      if (alive.expired() || !GetNet) return;
      LoadText(answer);
      isForbiddenCheck(text, callback);
    });
  }
  ToolsManager::Instance().DelayCall(3.0f, [this, alive, text, callback] {
    // Words present by now mean that a list was loaded in the meantime, so the local file is not
    // needed.
    if (alive.expired() || !words.empty()) return;
    // While this is false a late download is ignored, so it does not call back again after the
    // local list has answered.
    GetNet = false;
    if (!Com) return;
    Com->GetStreamingAssetsText("badword.txt", [this, alive, text, callback](const std::string& local) {
      if (alive.expired()) return;
      LoadText(local);
      isForbiddenCheck(text, callback);
    });
  });
}

}  // namespace game
