/*
 * Decides whether a text holds a listed word by reducing both to the same normal form and
 * searching for each word as a substring. The first check finds the word set empty, so it asks for
 * the downloaded list and also starts a delay that falls back to the bundled list; later checks
 * are answered at once from the filled set. GetNet and the word set are shared by both paths and
 * decide which of them may still act. Init has to run before the first check, because the download
 * address is read there.
 */
#include "game/network/SensitiveWordHandle.h"

#include <algorithm>
#include <cwctype>
#include <locale.h>
#include <utility>

#include "game/core/MainMono.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"
#include "game/core/DelayHandle.h"

namespace game {
namespace {

// The code point starting at s[i] and its length in bytes; a byte that does not start a
// well-formed sequence stands for itself.
std::pair<char32_t, std::size_t> CodePointAt(std::string_view s, std::size_t i) {
  // Reading past the end yields 0, which is no continuation byte, so a sequence cut off at the end
  // of the text fails the tail tests and is taken byte by byte.
  const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const auto tail = [&](std::size_t k) { return (b(k) & 0xc0u) == 0x80u; };
  const unsigned c = b(0);
  if (c < 0x80) return {c, 1};
  if (c >= 0xc2 && c <= 0xdf && tail(1)) return {((c & 0x1fu) << 6) | (b(1) & 0x3fu), 2};
  if (c >= 0xe0 && c <= 0xef && tail(1) && tail(2)) {
    const char32_t cp = ((c & 0x0fu) << 12) | ((b(1) & 0x3fu) << 6) | (b(2) & 0x3fu);
    // Overlong forms and surrogates are refused, which keeps 0xdc80 to 0xdcff free for the lone
    // bytes returned below.
    if (cp >= 0x800 && (cp < 0xd800 || cp > 0xdfff)) return {cp, 3};
  }
  if (c >= 0xf0 && c <= 0xf4 && tail(1) && tail(2) && tail(3)) {
    const char32_t cp = ((c & 0x07u) << 18) | ((b(1) & 0x3fu) << 12) | ((b(2) & 0x3fu) << 6) | (b(3) & 0x3fu);
    if (cp >= 0x10000 && cp <= 0x10ffff) return {cp, 4};
  }
  return {0xdc00u + c, 1};  // a lone byte, kept apart from every real character
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Undoes the lone-byte mapping, e.g. 0xdcff becomes the byte 0xff again. It must be tested
  // first, or the three-byte branch would take these values.
  if (cp >= 0xdc80 && cp <= 0xdcff) {
    out += static_cast<char>(cp - 0xdc00);
  } else if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

bool IsSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Characters that show nothing of their own, so slipping them between letters must not
// hide a word: zero-width and direction marks, joiners, variation selectors and
// combining marks.
bool IsInvisible(char32_t c) {
  return c == 0xad || c == 0x180e || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0xfeff || (c >= 0xfe00 && c <= 0xfe0f) ||
         (c >= 0x0300 && c <= 0x036f) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x1ab0 && c <= 0x1aff) ||
         (c >= 0x1dc0 && c <= 0x1dff) || (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe20 && c <= 0xfe2f);
}

// Lower case for every cased letter, independent of the process's locale.
char32_t Fold(char32_t c) {
  // For example 0xff21 becomes 0x41, 'A', which the next line lowers to 'a'.
  if (c >= 0xff01 && c <= 0xff5e) c -= 0xfee0;  // full-width forms read as their ASCII twins
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  if (c == 0x3c2) return 0x3c3;  // final sigma
  // Created on the first non-ASCII letter and kept for the process; if it can't be created, the
  // process's locale is used instead.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  const wint_t w = static_cast<wint_t>(c);
  return static_cast<char32_t>(utf8 ? towlower_l(w, utf8) : towlower(w));
}

}  // namespace

std::string SensitiveWordHandle::Normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [cp, n] = CodePointAt(text, i);
    // Advances before the skip below, so dropped characters are still consumed.
    i += n;
    if (IsSpace(cp) || IsInvisible(cp)) continue;
    AppendUtf8(out, Fold(cp));
  }
  return out;
}

void SensitiveWordHandle::Init() {
  NetworkPath = NetworkConfig::Current().fileServerBase + "/proj_smallgame/game_common/badword.txt";
}

void SensitiveWordHandle::LoadText(const std::string& text) {
  // The first list that yields a word wins; a later one is ignored, not merged.
  if (!words.empty()) return;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    // Normalising also removes the '\r' of a CRLF line end, since it counts as white space.
    std::string word = Normalise(line);
    // An empty word would be found in every text and forbid them all.
    if (!word.empty()) words.insert(std::move(word));
  }
}

void SensitiveWordHandle::isForbiddenCheck(const std::string& text, const std::function<void(bool)>& callback) const {
  if (!callback) return;
  if (text.empty()) {
    callback(false);
    return;
  }
  // The text takes the form the words were stored in, so "A b" becomes "ab" and matches a listed
  // "AB".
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
  if (!mono) mono = NetMono::Attached();
  GetNet = true;
  const engine::LifeToken::Watch alive = life_.watch();
  if (mono) {
    mono->GetData(NetworkPath, [this, alive, text, callback](const std::string& answer) {
      // The fallback clears GetNet, so an answer arriving after it is dropped and the callback
      // isn't run again.
      if (!alive || !GetNet) return;
      LoadText(answer);
      isForbiddenCheck(text, callback);
    });
  }
  DelayHandle* delays = DelayHandle::Main();
  if (!delays) return;
  delays->DelayCall(3.0f, [this, alive, text, callback] {
    // Words already present mean a list has arrived, so the bundled one isn't read.
    if (!alive || !words.empty()) return;
    GetNet = false;
    if (!Com) return;
    Com->GetStreamingAssetsText("badword.txt", [this, alive, text, callback](const std::string& local) {
      if (!alive) return;
      LoadText(local);
      isForbiddenCheck(text, callback);
    });
  });
}

}  // namespace game
