/*
 * Builds the panel under a canvas of its own and fills it in two stages. The constructor
 * instantiates the template, finds the widgets and starts the bar at zero; ShowProgress then moves
 * the bar and the time text, and ShowSummary fills the rows and swaps the skip button for the OK
 * button. Pressing OK only sets a flag, which is read through closed(). Skip gets no listener
 * here: a caller passes a screen point to HitsSkip instead.
 */
#include "game/ui/PanelAway.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/economy/GoldHandle.h"
#include "game/core/Texts.h"

namespace game {
namespace {
const char kClickTag = 0;

// A missing summary, row or Value child is passed over, so a template without one row still shows
// the others.
void SetValue(engine::GameObject* summary, const char* row, const std::string& text) {
  if (!summary) return;
  engine::Transform* t = summary->transform().Find(std::string(row) + "/Value");
  if (!t) return;
  if (auto* txt = t->gameObject().GetComponent<engine::Text>()) txt->text = text;
}
}  // namespace

PanelAway::PanelAway(engine::Engine& engine) {
  const auto t = engine.resources().LoadTemplate(kTemplate);
  // Without the template no canvas is made: valid() is false, closed() is true from the start, and
  // the widget references stay empty, so the show methods change nothing.
  if (!t) return;
  engine::GameObject& canvas = engine.scene().CreateObject(kCanvasName);
  auto& c = canvas.AddComponent<engine::Canvas>();
  c.layer = engine::CanvasLayer::Tips;
  c.sortingOrder = 1000;
  engine::GameObject& panel = engine.Instantiate(*t, &canvas.transform());
  m_canvas = &canvas;
  auto find = [&panel](const char* path) -> engine::GameObject* {
    engine::Transform* f = panel.transform().Find(path);
    return f ? &f->gameObject() : nullptr;
  };
  if (engine::GameObject* g = find("Panel/Window/Bar/Fill")) m_imgFill = g->GetComponent<engine::Image>();
  if (engine::GameObject* g = find("Panel/Window/Time")) m_txtTime = g->GetComponent<engine::Text>();
  if (engine::GameObject* g = find("Panel/Window/btnSkip")) m_btnSkip = g->GetComponent<engine::Button>();
  if (engine::GameObject* g = find("Panel/Window/btnOk")) m_btnOk = g->GetComponent<engine::Button>();
  m_objSummary = find("Panel/Window/Summary");
  if (engine::Button* ok = m_btnOk.Get()) {
    ok->AddListener(engine::CallbackKey::Tagged(this, &kClickTag), [this] { closed_ = true; });
  }
  ShowProgress(0, 0, 0);
}

PanelAway::~PanelAway() {
  // The listener captures this, so it must come off before the object's memory goes.
  if (engine::Button* ok = m_btnOk.Get()) ok->RemoveListener(engine::CallbackKey::Tagged(this, &kClickTag));
  if (engine::GameObject* g = m_canvas.Get()) {
    // With no engine left there is no scene to take the canvas out of.
    if (engine::Engine* e = engine::Engine::TryGet()) e->scene().Destroy(*g);
  }
}

// Fractions are floored and negative times count as zero. 3900 seconds give h = 1 and m = 65 % 60
// = 5, so the hours text gets "1" and "05"; 125 seconds give "2" and "05" for the minutes text.
std::string PanelAway::Duration(double seconds) {
  const long long s = std::max(0LL, static_cast<long long>(std::floor(seconds)));
  const long long h = s / 3600, m = s / 60 % 60, sec = s % 60;
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (h > 0) return TxFormat("away.hours", {std::to_string(h), two(m)});
  return TxFormat("away.minutes", {std::to_string(m), two(sec)});
}

void PanelAway::ShowProgress(double fraction, double secondsDone, double secondsTotal) {
  if (engine::Image* fill = m_imgFill.Get()) fill->fillAmount = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
  // The text takes the total first and the time done second, the reverse of the parameters.
  if (engine::Text* t = m_txtTime.Get()) t->text = TxFormat("away.progress", {Duration(secondsTotal), Duration(secondsDone)});
}

void PanelAway::ShowSummary(const AwaySummary& s) {
  if (engine::Image* fill = m_imgFill.Get()) fill->fillAmount = 1;
  if (engine::Text* t = m_txtTime.Get()) t->text = TxFormat("away.time", {Duration(s.seconds)});
  engine::GameObject* summary = m_objSummary.Get();
  if (summary) summary->SetActive(true);
  SetValue(summary, "Floors", std::to_string(s.floorsBuilt));
  // Clamped before narrowing to 32 bits: 3,000,000,000 is passed on as 2,147,483,647 and does not
  // wrap.
  const long long money = std::clamp<long long>(s.money, INT32_MIN, INT32_MAX);
  SetValue(summary, "Money", GoldHandle::CountStringGold(static_cast<std::int32_t>(money)));
  const long long prosperity = std::clamp<long long>(s.prosperity, INT32_MIN, INT32_MAX);
  SetValue(summary, "Prosperity", GoldHandle::CountStringGold(static_cast<std::int32_t>(prosperity)));
  SetValue(summary, "Disasters", std::to_string(s.disasters));
  SetValue(summary, "Broken", std::to_string(s.floorsBroken));
  if (engine::Button* skip = m_btnSkip.Get()) skip->gameObject().SetActive(false);
  if (engine::Button* ok = m_btnOk.Get()) ok->gameObject().SetActive(true);
}

bool PanelAway::HitsSkip(engine::Vector2 point) const {
  const engine::Button* skip = m_btnSkip.Get();
  // Once ShowSummary has switched the button off, no point counts as a hit.
  if (!skip || !skip->gameObject().activeInHierarchy()) return false;
  // Climbs from the hit object through its parents, so a press on a child of the button counts
  // too, while a hit on something outside the button ends at the root and gives false.
  for (engine::GameObject* g = engine::EventSystem::TopHit(point); g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    if (g == &skip->gameObject()) return true;
  }
  return false;
}

}  // namespace game
