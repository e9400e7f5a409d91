// What the browser host asks of its page: the origin it was served from, the canvas size,
// the browser's language, opening other pages, the on-screen keyboard, and keeping the data
// folder in the browser's storage. The page's side is web/skyperch-page.js.
#pragma once

#include <string>
#include <vector>

#include "game/session/GameSession.h"

namespace web {

struct CanvasSize {
  int width = 0;
  int height = 0;
};

std::string PageOrigin();
// The game's options given in the page's address, in the desktop's command-line form:
// "?set=KEY=VALUE" (repeatable) and "?lang=zh|en" become --set and --lang.
std::vector<std::string> PageArguments();
CanvasSize PageCanvasSize();
game::Language PageLanguage();
bool OpenPage(const std::string& address);
// Shows the on-screen keyboard while a text field is focused, hides it after.
void SetTextInputWanted(bool wanted);
// Writes the data folder to the browser's storage now (it also follows every file write).
void PersistData();
void Started();
void FirstFrameDrawn();
void ShowFailure(const std::string& text);

}  // namespace web
