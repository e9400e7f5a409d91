#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace engine {

std::unique_ptr<Component> InputField::Clone() const {
  auto f = std::make_unique<InputField>();
  f->readOnly = readOnly;
  f->characterLimit = characterLimit;
  f->selectAllOnFocus = selectAllOnFocus;
  f->text_ = text_;
  f->SetEnabled(enabled());
  return f;
}

void InputField::SetText(std::string text) {
  text_ = std::move(text);
  Refresh();
}

void InputField::ActivateInputField() {
  if (readOnly || focused_) return;
  focused_ = true;
  replaceOnType_ = selectAllOnFocus;
  blink_ = 0;
  // Selected, so that a press anywhere else ends the editing.
  EventSystem::SetSelected(&gameObject(), this);
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  if (EventSystem::selected() == &gameObject()) EventSystem::SetSelected(nullptr, nullptr);
  Refresh();
  // Copy first: a listener may change the text.
  const std::string value = text_;
  onEndEdit_.Raise(value);
}

void InputField::OnPointerClick(const PointerEventData&) {
  ActivateInputField();
  onClick_.Raise();
}

void InputField::OnDisable() {
  focused_ = false;
  Refresh();
}

void InputField::Update() {
  if (!focused_) return;
  if (readOnly) {
    focused_ = false;
    Refresh();
    return;
  }
  Engine::Get().input().WantText();
  const Input& in = Engine::Get().input();
  bool changed = false;
  if (replaceOnType_ && (in.GetKeyDown(KeyCode::Backspace) || !in.inputString().empty())) {
    replaceOnType_ = false;
    text_.clear();
    changed = true;
  } else if (in.GetKeyDown(KeyCode::Backspace) && !text_.empty()) {
    const auto cps = SplitCodePoints(text_);
    text_.resize(text_.size() - cps.back().size());
    changed = true;
  }
  for (std::string_view cp : SplitCodePoints(in.inputString())) {
    if (cp == "\n" || cp == "\r") continue;
    if (characterLimit > 0 && static_cast<int>(SplitCodePoints(text_).size()) >= characterLimit) break;
    text_ += cp;
    changed = true;
  }
  blink_ += Engine::Get().time().unscaledDeltaTime;
  if (changed || blink_ >= 0.5f) {
    if (blink_ >= 1) blink_ = 0;
    Refresh();
  }
  if (in.GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::Refresh() {
  if (!attached_) return;
  if (Transform* t = transform().Find("Text")) {
    if (Text* txt = t->gameObject().GetComponent<Text>()) {
      // A caret that blinks while editing.
      txt->text = focused_ && blink_ < 0.5f ? text_ + "|" : text_;
    }
  }
  if (Transform* p = transform().Find("Placeholder")) p->gameObject().SetActive(text_.empty() && !focused_);
}

}  // namespace engine
