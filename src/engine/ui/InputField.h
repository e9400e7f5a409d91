// A one-line text entry. It shows its text in the child text "Text" (and the child
// "Placeholder" while empty), takes keyboard text while focused (the desktop's text
// input, so Chinese arrives composed), and raises onEndEdit when editing ends: Return,
// a click elsewhere, or DeactivateInputField. A read-only field only shows its text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Text;

class InputField final : public Component, public PointerHandler {
 public:
  InputField() : Component(kUpdate) {}
  std::unique_ptr<Component> Clone() const override;

  bool readOnly = false;
  int characterLimit = 0;  // code points; 0 = no limit
  int byteLimit = 0;       // bytes of UTF-8; 0 = no limit
  // The first key after focusing replaces the whole text (as if it had been selected).
  bool selectAllOnFocus = true;

  const std::string& text() const { return text_; }
  // Sets the text without raising events.
  void SetText(std::string text);
  bool isFocused() const { return focused_; }
  // Starts editing (focus), when editable.
  void ActivateInputField();
  // Ends editing and raises onEndEdit.
  void DeactivateInputField();

  void AddEndEditListener(const CallbackKey& key, std::function<void(const std::string&)> fn) {
    onEndEdit_.Add(key, std::move(fn));
  }
  void RemoveEndEditListener(const CallbackKey& key) { onEndEdit_.Remove(key); }
  void RemoveAllEndEditListeners() { onEndEdit_.Clear(); }
  // A click on the field, read-only or not (a read-only field may start an edit on it).
  void AddClickListener(const CallbackKey& key, std::function<void()> fn) { onClick_.Add(key, std::move(fn)); }
  void RemoveClickListener(const CallbackKey& key) { onClick_.Remove(key); }
  std::size_t EndEditListenerCount() const { return onEndEdit_.Size(); }

  bool HandlesPress() const override { return true; }
  bool Selectable() const override { return !readOnly; }
  void OnPointerClick(const PointerEventData&) override;
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void Awake() override {
    attached_ = true;
    Refresh();
  }
  void Update() override;
  void OnDisable() override;

 private:
  void Refresh();
  static std::string FitLine(const std::string& shown, const Text& txt, bool keepEnd);
  Event<const std::string&> onEndEdit_;
  Event<> onClick_;
  std::string text_;
  bool focused_ = false;
  bool replaceOnType_ = false;
  bool attached_ = false;  // Awake ran: the widget's children can be reached
  float blink_ = 0;
};

}  // namespace engine
