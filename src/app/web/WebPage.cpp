/*
 * Connects the C++ host to the browser page through small EM_JS functions, most of which hand over
 * to Module.skyperchPage, so that object must be in place before they are called. Text coming from
 * the page arrives as a heap string that Take copies and frees; text going out is passed as a
 * UTF-8 pointer and decoded on the JavaScript side.
 */
#include "web/WebPage.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "game/core/Texts.h"

namespace web {
namespace {

// clang-format off
EM_JS(char*, page_origin, (), { return Module.skyperchPage.newString(location.origin); });
// Only the first hyphen is replaced: "en-US" becomes "en_US", the form of a LANG value.
EM_JS(char*, page_language, (), {
  return Module.skyperchPage.newString((navigator.language || "en").replace("-", "_"));
});
// Names and values alternate, one per line: "?set=a=1&lang=en" gives "--set", "a=1", "--lang",
// "en".
EM_JS(char*, page_arguments, (), {
  const q = new URLSearchParams(location.search);
  const args = [];
  for (const v of q.getAll("set")) args.push("--set", v);
  if (q.get("lang")) args.push("--lang", q.get("lang"));
  return Module.skyperchPage.newString(args.join("\n"));
});
EM_JS(int, page_canvas_width, (), { return Math.max(1, Math.round(Module.canvas.clientWidth || innerWidth)); });
EM_JS(int, page_canvas_height, (), { return Math.max(1, Math.round(Module.canvas.clientHeight || innerHeight)); });
EM_JS(int, page_open, (const char* address), {
  return window.open(UTF8ToString(address), "_blank", "noopener") ? 1 : 0;
});
EM_JS(void, page_text_wanted, (int wanted), { Module.skyperchPage.textWanted(!!wanted); });
EM_JS(void, page_persist, (), { Module.skyperchPage.persist(); });
EM_JS(void, page_started, (), { Module.skyperchPage.started(); });
EM_JS(void, page_first_frame, (), { Module.skyperchPage.firstFrame(); });
EM_JS(void, page_failure, (const char* text), { Module.skyperchPage.failure(UTF8ToString(text)); });
// clang-format on

std::string Take(char* s) {
  // Frees the string after the result is copied; a null pointer skips the free and gives an empty
  // string.
  const std::unique_ptr<char, decltype(&std::free)> owned(s, &std::free);
  return s ? std::string(s) : std::string();
}

}  // namespace

std::string PageOrigin() { return Take(page_origin()); }

std::vector<std::string> PageArguments() {
  const std::string all = Take(page_arguments());
  std::vector<std::string> out;
  std::size_t at = 0;
  // The "<=" keeps an empty last value: "--set\n" has size 6, so at = 6 still adds "" and the
  // pairs stay whole. Then at = 7 ends the loop.
  while (!all.empty() && at <= all.size()) {
    const std::size_t end = std::min(all.find('\n', at), all.size());
    out.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

CanvasSize PageCanvasSize() { return {page_canvas_width(), page_canvas_height()}; }

game::Language PageLanguage() {
  const std::string locale = Take(page_language());
  // FromLocale looks names up as if in the environment; only LANG gets an answer, from the
  // browser's language.
  return game::Texts::FromLocale([&](const char* name) -> const char* {
    return std::string_view(name) == "LANG" ? locale.c_str() : nullptr;
  });
}

bool OpenPage(const std::string& address) { return page_open(address.c_str()) != 0; }

void SetTextInputWanted(bool wanted) {
  // Remembers the last state sent, so a call on every frame reaches the page only on a change.
  static bool shown = false;
  if (wanted == shown) return;
  shown = wanted;
  page_text_wanted(wanted ? 1 : 0);
}

void PersistData() { page_persist(); }
void Started() { page_started(); }
void FirstFrameDrawn() { page_first_frame(); }
void ShowFailure(const std::string& text) { page_failure(text.c_str()); }

}  // namespace web
