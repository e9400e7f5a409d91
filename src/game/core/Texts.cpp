/*
 * Looks up the game's texts by key and switches their language while the game runs. Get, Chinese
 * and Format all go through In, which loads the table on first use and falls back from English to
 * Chinese to the key itself. SetLanguage changes the language first, then rewrites the scene's
 * keyed texts, then tells the listeners. The table and its column numbers are mutable because
 * const lookups may load them.
 */
#include "game/core/Texts.h"

#include <cstdlib>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace game {
Language Texts::Current() { return HasInstance() ? Instance().language() : Language::Chinese; }

void Texts::EnsureLoaded() const {
  if (tried_) return;
  // Set before the attempt, so a failed load is not repeated on every lookup; after that only Load
  // or LoadText can fill the table.
  tried_ = true;
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return;
  if (const auto file = e->resources().LoadText("Texts/Texts")) LoadText(file->bytes);
}

bool Texts::Load(engine::Resources& resources) {
  tried_ = true;
  const auto file = resources.LoadText("Texts/Texts");
  if (!file) {
    engine::Log::Error("text table Texts/Texts is missing: the game shows its built-in Chinese texts");
    return false;
  }
  return LoadText(file->bytes);
}

bool Texts::LoadText(std::string_view tsv) const {
  tried_ = true;
  std::string error;
  auto table = engine::StringTable::Parse(tsv, &error);
  if (!table || table->Column("zh") < 0 || table->Column("en") < 0) {
    engine::Log::Error("text table Texts/Texts is unreadable: " + (table ? std::string("no zh or en column") : error));
    return false;
  }
  // Reached only with a valid table, so a bad one leaves the previous table and its columns in
  // use.
  zh_ = table->Column("zh");
  en_ = table->Column("en");
  table_ = std::move(table);
  return true;
}

std::string Texts::In(std::string_view key, Language language) const {
  EnsureLoaded();
  if (!table_) return std::string(key);
  if (language == Language::English) {
    if (const std::string* en = table_->Get(key, en_); en && !en->empty()) return *en;
  }
  if (const std::string* zh = table_->Get(key, zh_)) return *zh;
  return std::string(key);
}

// Replaces only one- or two-digit placeholders that have an argument: "{0} of {12}" with the
// single argument "5" gives "5 of {12}". Inserted arguments are not scanned again, so braces
// inside them stay.
std::string Texts::Format(std::string_view key, std::initializer_list<std::string> args) const {
  const std::string pattern = Get(key);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string::npos && close > i + 1 && close - i <= 3) {
        const std::string digits = pattern.substr(i + 1, close - i - 1);
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
          const auto n = static_cast<std::size_t>(std::stoi(digits));
          if (n < args.size()) {
            out += *(args.begin() + n);
            i = close;
            continue;
          }
        }
      }
    }
    out.push_back(pattern[i]);
  }
  return out;
}

std::string Texts::Display(const std::string& chinese) const {
  EnsureLoaded();
  if (!table_ || language_ == Language::Chinese) return chinese;
  // Searches every key in turn; where two keys share a Chinese text, the first one decides the
  // translation.
  for (const std::string& key : table_->keys()) {
    if (const std::string* zh = table_->Get(key, zh_); zh && *zh == chinese) return Get(key);
  }
  return chinese;
}

void Texts::SetLanguage(Language language, bool store) {
  engine::Engine* e = engine::Engine::TryGet();
  // Comes before the early return, so choosing the language already in use is still stored.
  if (store && e) e->store().SetString(kStoredKey, Code(language));
  if (language == language_) return;
  const Language from = language_;
  language_ = language;
  if (e) Relocalize(*e, from);
  changed_.Raise();
}

void Texts::Relocalize(engine::Engine& engine, Language from) {
  // A keyed text that code has written over since keeps what code wrote.
  std::vector<engine::Transform*> stack;
  for (engine::GameObject* root : engine.scene().Roots()) stack.push_back(&root->transform());
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    if (engine::Text* text = t->gameObject().GetComponent<engine::Text>(); text && !text->key.empty()) {
      if (text->text == In(text->key, from)) text->text = Get(text->key);
    }
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
}

std::optional<Language> Texts::Parse(std::string_view code) {
  if (code.substr(0, 2) == "zh") return Language::Chinese;
  if (code.substr(0, 2) == "en") return Language::English;
  return std::nullopt;
}

const char* Texts::Code(Language language) { return language == Language::English ? "en" : "zh"; }

// The first variable that is set and not empty decides alone: LC_ALL "C" with LANG "zh_CN" gives
// English.
Language Texts::FromLocale(const std::function<const char*(const char*)>& getenv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (!value || !*value) continue;
    return std::string_view(value).substr(0, 2) == "zh" ? Language::Chinese : Language::English;
  }
  return Language::English;
}

Language Texts::FromLocale() {
  return FromLocale([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace game
