// Texts shown in the world (the board's figures, floor labels, a worker's order label) are
// engine UI texts on world-space canvases; these read and set them by scene object.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace game {

// Sets the text of the UI text on obj, if it has one.
void SetWorldText(engine::GameObject* obj, std::string text);
// The text on obj, or the empty text.
std::string GetWorldText(const engine::GameObject* obj);

}  // namespace game
