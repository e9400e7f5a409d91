// The bad-word filter for nicknames: a case-insensitive substring search, ignoring white
// space, against a word list downloaded once per run from the file server, or read from the
// game's own "badword.txt" when the download has not worked within 3 seconds. The tools
// service owns the one instance and forwards HasSensitiveWord to it.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include "engine/core/LifeToken.h"

namespace game {

class MainMono;
class NetMono;

class SensitiveWordHandle {
 public:
  std::string NetworkPath;
  MainMono* Com = nullptr;
  NetMono* mono = nullptr;
  std::set<std::string> words;  // without white space, lower case
  bool GetNet = false;          // the downloaded list is still awaited

  // Sets the download address from the file server's base address.
  void Init();
  // The callback receives true when the text holds a forbidden word.
  void HasSensitiveWord(const std::string& text, std::function<void(bool)> callback);
  void isForbiddenCheck(const std::string& text, const std::function<void(bool)>& callback) const;
  // Fills the word set from a list text, once per run.
  void LoadText(const std::string& text);
  void SetMono(NetMono* m) { mono = m; }
  void SetCom(MainMono* com) { Com = com; }

  // The text without white space (ASCII and the Unicode spaces), ASCII letters lowered.
  static std::string Normalise(std::string_view text);

 private:
  // Pending answers and delays check it, so they do nothing once the filter is gone.
  engine::LifeToken life_;
};

}  // namespace game
