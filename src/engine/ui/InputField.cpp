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
  f->byteLimit = byteLimit;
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
  // Cleared before the listeners run, so a nested call returns at once and the end is raised once.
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

// Ends the editing without raising onEndEdit_.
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
    // A character that would not fit whole is not taken (nor any after it).
    if (byteLimit > 0 && text_.size() + cp.size() > static_cast<std::size_t>(byteLimit)) break;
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

// A text on one line (no wrapping) that is wider than its box: while editing the end
// shows, where the caret is; otherwise the start, each with an ellipsis for the rest.
std::string InputField::FitLine(const std::string& shown, const Text& txt, bool keepEnd) {
  const auto* rt = txt.gameObject().GetComponent<RectTransform>();
  if (txt.wrap || !rt) return shown;
  const float box = rt->rect().width;
  EstimateMeasurer estimate;
  TextMeasurer& m = DrawingFont() ? *DrawingFont() : estimate;
  const auto size = static_cast<float>(txt.fontSize);
  if (box <= 0 || m.Width(shown, size) <= box) return shown;
  static const std::string kEllipsis = "…";
  std::vector<std::string_view> cps = SplitCodePoints(shown);
  std::string out;
  while (!cps.empty()) {
    if (keepEnd) cps.erase(cps.begin());
    else cps.pop_back();
    std::string rest;
    for (std::string_view cp : cps) rest += cp;
    out = keepEnd ? kEllipsis + rest : rest + kEllipsis;
    if (m.Width(out, size) <= box) break;
  }
  return out;
}

void InputField::Refresh() {
  if (!attached_) return;
  if (Transform* t = transform().Find("Text")) {
    if (Text* txt = t->gameObject().GetComponent<Text>()) {
      // A caret that blinks while editing.
      txt->text = FitLine(focused_ && blink_ < 0.5f ? text_ + "|" : text_, *txt, focused_);
    }
  }
  if (Transform* p = transform().Find("Placeholder")) p->gameObject().SetActive(text_.empty() && !focused_);
}

}  // namespace engine
