/*
 * Follows one pointer press from down to up and hands its events to widget handlers. Update calls
 * Press, Wheel and Release, and tracking_ stays set between them while a press that hit the UI is
 * held. press_ and drag_ are found separately, so a button inside a scroll view can take the press
 * while the view takes the drag.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRaycast.h"

namespace engine {

GameObject* EventSystem::TopHit(Vector2 point, float* scale) {
  const std::vector<UiHit> hits = UiRaycastAll(Engine::Get().scene(), RectTransform::ScreenSize(), point);
  if (hits.empty()) return nullptr;
  if (scale) *scale = hits.front().scale;
  return hits.front().object;
}

// Climbs from the hit object through its parents, so a hit on a label reaches the button around
// it. Disabled handlers are passed over.
EventSystem::Target EventSystem::FindHandler(GameObject* hit, bool drag) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (!h || !c->isActiveAndEnabled()) continue;
      if (drag ? h->HandlesDrag() : h->HandlesPress()) return {GameObjectRef(&t->gameObject()), h};
    }
  }
  return {};
}

void EventSystem::SetSelected(GameObject* owner, PointerHandler* handler) {
  selected_ = owner;
  selectedHandler_ = owner ? handler : nullptr;
}

void EventSystem::Update() {
  Input& in = Engine::Get().input();
  const Vector2 p = in.mousePosition();
  if (in.GetMouseButtonDown(0)) Press(p);
  if (const Vector2 w = in.mouseScrollDelta(); w.x != 0 || w.y != 0) Wheel(p, w);
  if (tracking_) in.SetPointerOverUi(true);
  if (tracking_ && in.GetMouseButton(0)) {
    PointerHandler* d = drag_.Get();
    // Measured from the press position, not the last frame, so slow movement adds up. Without a
    // drag handler the press stays a possible click at any distance.
    if (d && !dragging_ && (p - pressPos_).Length() > dragThreshold) {
      dragging_ = true;
      // The press turns into a scroll: the widget under it is not clicked.
      if (PointerHandler* h = press_.Get()) h->OnPointerUp({p, pressPos_, {}, scale_});
      // Emptied so that Release sends no second up and no click.
      press_ = {};
      d->OnBeginDrag({p, pressPos_, {}, scale_});
    }
    if (d && dragging_ && !(p == lastPos_)) d->OnDrag({p, pressPos_, p - lastPos_, scale_});
    lastPos_ = p;
  }
  // The second test also ends a press when the button is no longer held but no up was reported.
  if (tracking_ && (in.GetMouseButtonUp(0) || !in.GetMouseButton(0))) Release(p);
}

void EventSystem::Press(Vector2 p) {
  float scale = 1;
  GameObject* hit = TopHit(p, &scale);
  // A new press over a different widget ends editing in the selected one.
  const Target pressTarget = FindHandler(hit, false);
  PointerHandler* was = selected_ ? selectedHandler_ : nullptr;
  if (was && was != pressTarget.Get()) {
    // Cleared before the callback, so a selection made inside OnDeselect is not overwritten.
    selected_.Reset();
    selectedHandler_ = nullptr;
    was->OnDeselect();
  }
  tracking_ = hit != nullptr;
  dragging_ = false;
  if (!tracking_) return;
  scale_ = scale;
  pressPos_ = lastPos_ = p;
  press_ = FindHandler(hit, false);
  drag_ = FindHandler(hit, true);
  if (PointerHandler* h = press_.Get()) h->OnPointerDown({p, p, {}, scale_});
}

void EventSystem::Wheel(Vector2 p, Vector2 notches) {
  float scale = 1;
  GameObject* hit = TopHit(p, &scale);
  if (!hit) return;
  // Set even when no handler takes the scroll.
  Engine::Get().input().SetPointerOverUi(true);
  if (PointerHandler* h = FindHandler(hit, true).Get()) h->OnScroll({p, p, notches, scale});
}

void EventSystem::Release(Vector2 p) {
  tracking_ = false;
  if (dragging_) {
    if (PointerHandler* d = drag_.Get()) d->OnEndDrag({p, pressPos_, {}, scale_});
  }
  if (PointerHandler* h = press_.Get()) {
    h->OnPointerUp({p, pressPos_, {}, scale_});
    // Looked up after the up event, so the click is judged by the UI as that event left it.
    const Target over = FindHandler(TopHit(p), false);
    // Checked again: the up may have closed the widget.
    if (over.Get() == h && press_.Get()) {
      if (h->Selectable()) {
        selected_ = press_.owner;
        selectedHandler_ = h;
        h->OnSelect();
      }
      // OnSelect may have removed the widget as well.
      if (press_.Get()) h->OnPointerClick({p, pressPos_, {}, scale_});
    }
  }
  press_ = {};
  drag_ = {};
  dragging_ = false;
}

}  // namespace engine
