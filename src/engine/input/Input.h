// The input state of the current frame: keys, the primary pointer (mouse or first touch),
// a second pointer for two-finger gestures, the mouse wheel and typed text. Backends (the SDL window, a
// scripted source for headless runs and tests) feed it between frames.
#pragma once

#include <algorithm>
#include <array>
#include <utility>
#include <string>

#include "engine/math/Vector.h"

namespace engine {

enum class KeyCode {
  Q, W, A, S, D, E, Space, Up, Down, Left, Right, F12, Escape, Return, Backspace, Delete, F11,
  Count
};

class Input {
 public:
  // Queries, as the game asks them.
  bool GetKey(KeyCode k) const { return keys_[Index(k)]; }
  bool GetKeyDown(KeyCode k) const { return keysDown_[Index(k)]; }
  bool GetKeyUp(KeyCode k) const { return keysUp_[Index(k)]; }
  // Button 0 is the primary pointer, 1 the right button (the stand-in for a second finger).
  bool GetMouseButton(int b) const { return Valid(b) && buttons_[static_cast<std::size_t>(b)]; }
  bool GetMouseButtonDown(int b) const { return Valid(b) && buttonsDown_[static_cast<std::size_t>(b)]; }
  bool GetMouseButtonUp(int b) const { return Valid(b) && buttonsUp_[static_cast<std::size_t>(b)]; }
  // Pixels from the bottom-left corner of the screen.
  Vector2 mousePosition() const { return mouse_; }
  const std::string& inputString() const { return text_; }
  // Wheel notches turned this frame: y > 0 away from the player (scroll up).
  Vector2 mouseScrollDelta() const { return scroll_; }
  // Set when the pointer went down on a UI widget this frame; the joystick ignores it.
  bool pointerOverUi() const { return pointerOverUi_; }
  void SetPointerOverUi(bool v) { pointerOverUi_ = v; }
  // For the program around the frame loop, which looks after the frame has cleared its
  // edges: whether the key went down since the last time this was asked.
  bool TakeKeyPress(KeyCode k) { return std::exchange(keysUntaken_[Index(k)], false); }
  // A focused text field asks for typed text each frame; the program around the loop reads
  // whether the last frame asked (a touch screen shows its keyboard then).
  void WantText() { textWanted_ = true; }
  bool textWanted() const { return textWantedLast_; }
  // Nothing held, pressed, released, typed or scrolled (where the pointer rests aside).
  bool Untouched() const {
    return held_ == 0 && !edges_ && text_.empty() && scroll_.x == 0 && scroll_.y == 0 && !pointerOverUi_;
  }

  // Feeding, by backends, between frames. The frame loop clears the edges (went down,
  // went up, typed text) once a frame has seen them.
  void EndFrame();
  void SetKey(KeyCode k, bool down);
  void SetMouseButton(int b, bool down);
  void SetMousePosition(Vector2 p) { mouse_ = p; }
  void AddText(const std::string& utf8) { text_ += utf8; }
  void AddMouseScroll(Vector2 notches) { scroll_ = scroll_ + notches; }

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
  static constexpr std::size_t Index(KeyCode k) { return static_cast<std::size_t>(k); }
  static constexpr bool Valid(int b) { return b >= 0 && b < 3; }
  std::array<bool, kKeys> keys_{}, keysDown_{}, keysUp_{}, keysUntaken_{};
  std::array<bool, 3> buttons_{}, buttonsDown_{}, buttonsUp_{};
  // Keys and buttons held, and whether any went down or up this frame: asked every frame,
  // kept as they change instead of looking through every key.
  int held_ = 0;
  bool edges_ = false;
  Vector2 mouse_{};
  Vector2 scroll_{};
  std::string text_;
  bool pointerOverUi_ = false;
  bool textWanted_ = false;
  bool textWantedLast_ = false;
};

// Something that feeds the input once per frame (a window's events, a script).
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(Input& input) = 0;
};

}  // namespace engine
