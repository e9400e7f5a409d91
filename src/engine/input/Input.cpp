/*
 * Records key and button changes as held state plus one-frame edges, which EndFrame clears while
 * held state and untaken presses stay.
 */
#include "engine/input/Input.h"

#include <utility>

namespace engine {

void Input::EndFrame() {
  textWantedLast_ = std::exchange(textWanted_, false);
  edges_ = false;
  keysDown_.fill(false);
  keysUp_.fill(false);
  buttonsDown_.fill(false);
  buttonsUp_.fill(false);
  text_.clear();
  scroll_ = {};
  pointerOverUi_ = false;
}

void Input::SetKey(KeyCode k, bool down) {
  const std::size_t i = Index(k);
  // A repeated report of the same state must stop here, or held_ would count one key twice and
  // never return to zero.
  if (keys_[i] == down) return;
  keys_[i] = down;
  held_ += down ? 1 : -1;
  edges_ = true;
  (down ? keysDown_ : keysUp_)[i] = true;
  if (down) keysUntaken_[i] = true;
}

void Input::SetMouseButton(int b, bool down) {
  if (!Valid(b)) return;
  const auto i = static_cast<std::size_t>(b);
  if (buttons_[i] == down) return;
  buttons_[i] = down;
  held_ += down ? 1 : -1;
  edges_ = true;
  (down ? buttonsDown_ : buttonsUp_)[i] = true;
}

}  // namespace engine
