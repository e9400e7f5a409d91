// The game's texts in the player's language: the text table "Texts/Texts" (a key, the
// Chinese text and the English one per line), the language in use and its switch. Keyed
// template texts get their text when instantiated (the engine asks here); texts built in
// code ask by key. Log lines, stored values and what goes to the host stay Chinese: a
// toast or tip travels as its Chinese text and is shown through Display.
//
// The language is chosen at start-up: --lang, else the stored "Language" ("zh" or "en",
// written by the settings switch), else the desktop's locale.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/resources/StringTable.h"
#include "game/core/Services.h"

namespace engine {
class Engine;
class Resources;
}

namespace game {

enum class Language { Chinese, English };

class Texts : public Service<Texts> {
 public:
  // The language in use; Chinese while no table is loaded.
  static Language Current();

  // Reads the table from the resources; false (and one log line) when it is missing or bad.
  bool Load(engine::Resources& resources);
  // Uses a table given as text (tests).
  bool LoadText(std::string_view tsv) const;
  bool loaded() const { return table_.has_value(); }
  // Loads the table from the running engine's resources once, if nobody has (code that
  // asks for a text outside a game session).
  void EnsureLoaded() const;

  Language language() const { return language_; }
  // Switches the language: every keyed text in the scene that still shows its old text
  // shows the new one at once, then the listeners run (panels rewrite what they built).
  // With store set the choice is written under "Language" for the next start.
  void SetLanguage(Language language, bool store = false);
  void RegisterLanguageChange(const engine::CallbackKey& key, std::function<void()> fn) {
    changed_.Add(key, std::move(fn));
  }
  void UnregisterLanguageChange(const engine::CallbackKey& key) { changed_.Remove(key); }

  // The text of a key in the language in use (the Chinese one where the English is empty;
  // the key itself when unknown).
  std::string Get(std::string_view key) const { return In(key, language_); }
  std::string Chinese(std::string_view key) const { return In(key, Language::Chinese); }
  std::string In(std::string_view key, Language language) const;
  // The text with {0}, {1}, ... replaced by the arguments.
  std::string Format(std::string_view key, std::initializer_list<std::string> args) const;
  // A Chinese text of the table in the language in use; any other text as it is.
  std::string Display(const std::string& chinese) const;
  const engine::StringTable* table() const { return table_ ? &*table_ : nullptr; }

  // "zh" / "en" and back (a locale-like "zh_CN" counts as Chinese).
  static std::optional<Language> Parse(std::string_view code);
  static const char* Code(Language language);
  // Chinese when the first set of LC_ALL, LC_MESSAGES and LANG starts with "zh", else
  // English.
  static Language FromLocale(const std::function<const char*(const char*)>& getenv);
  static Language FromLocale();

  static constexpr const char* kStoredKey = "Language";

 private:
  void Relocalize(engine::Engine& engine, Language from);

  mutable std::optional<engine::StringTable> table_;
  mutable bool tried_ = false;
  mutable int zh_ = -1, en_ = -1;
  Language language_ = Language::Chinese;
  engine::Event<> changed_;
};

// Shorthands for the texts built in code.
inline std::string Tx(std::string_view key) { return Texts::Instance().Get(key); }
inline std::string TxZh(std::string_view key) { return Texts::Instance().Chinese(key); }
inline std::string TxFormat(std::string_view key, std::initializer_list<std::string> args) {
  return Texts::Instance().Format(key, args);
}

}  // namespace game
