/*
 * Turns presses on the start-up screen into calls on HotFixManager and carries out web requests,
 * file downloads and waits on the engine's services. Start comes first: it hands this component to
 * the manager, looks up the panels and buttons and remembers where the skip button stood, which
 * the panel methods rely on later. The manager's phase, not a flag kept here, decides what the
 * download button does. Answers arrive later through callbacks that first test a watch on life_,
 * so one that outlives the component is dropped without touching it. The Show methods draw one
 * state of the update panel each, all through SetPanelText and SetButton.
 */
#include "game/resources/hotfix/HotFixMono.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/store/AtomicFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameSeams.h"
#include "game/resources/hotfix/HotFixManager.h"
#include "game/resources/hotfix/HotFixWidgets.h"
#include "game/resources/hotfix/HotfixResData.h"
#include "game/core/Texts.h"

namespace game::hotfix {
namespace {

// A pack download that has received nothing for this long is given up (and resumed).
constexpr long kStallTimeoutMs = 30'000;
// Names this controller's click listener on the buttons it binds.
const char kClickTag = 0;

std::string AsUrl(const std::string& path) {
  return path.find("://") == std::string::npos ? "file://" + path : path;
}

// A transfer error, or an answer the server marked as one.
std::optional<std::string> Failure(const engine::HttpResponse& r) {
  // The transfer error is tested first, so the status is only looked at when the transfer itself
  // went through. A 404 then reads "HTTP 404"; a status below 400 counts as success.
  if (!r.ok()) return r.error;
  if (r.status >= 400) return "HTTP " + std::to_string(r.status);
  return std::nullopt;
}

// Prints with a fixed number of decimals, rounded: 8.789 with one decimal gives "8.8". snprintf
// never writes past the buffer, so an overlong number would be cut short.
std::string Fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

}  // namespace

void HotFixMono::Start() {
  // The manager gets its controller before anything below can start a check: autoPress at the end
  // of this method calls into the manager at once.
  HotFixManager::Instance().SetCom2ABHandle(this);
  engine::Scene& scene = engine::Engine::Get().scene();
  panelStart = scene.Find("Canvas/PanelStart");
  m_btnHotfixStart = scene.Find("Canvas/PanelStart/Button");
  panelHotFix = scene.Find("Canvas/PanelHotFix");
  m_btnDownload = scene.Find("Canvas/PanelHotFix/Download");
  m_btnStart = scene.Find("Canvas/PanelHotFix/Start");
  if (panelHotFix) panelHotFix->SetActive(false);
  // The start-up scene has no panel manager to bring one: without it no press reaches a
  // button.
  if (engine::GameObject* canvas = scene.Find("Canvas")) {
    if (!canvas->GetComponentInChildren<engine::EventSystem>(true)) canvas->AddComponent<engine::EventSystem>();
  }
  Bind(m_btnHotfixStart, [this] { HotFixStart(); });
  // After a stop the download button tries the check again.
  Bind(m_btnDownload, [this] {
    // The phase is read at press time, because the same button serves both as retry and as
    // download. In any other phase a press does nothing, so a second press cannot start a second
    // download from here once the phase has moved on.
    const auto phase = HotFixManager::Instance().phase();
    if (phase == HotFixManager::Phase::Stopped) {
      HotFixStart();
    } else if (phase == HotFixManager::Phase::Offered) {
      HotFixDowmload();
    }
  });
  Bind(m_btnStart, [this] { StartGame(); });
  if (engine::GameObject* skip = m_btnStart.Get()) {
    // The skip button's place in the scene is recorded before any state moves it. PlaceSkip
    // returns to this value, and does nothing if none was recorded.
    if (auto* rt = skip->GetComponent<engine::RectTransform>()) skipHome_ = rt->anchoredPosition();
  }
  // Last on purpose: the simulated press goes through the same panels, bindings and skip position
  // as a real one, so all of them must be ready. With Start, the later download press comes from
  // ShowPanelHotFix.
  if (GameSeams::Current().autoPress == AutoPress::Start) {
    HotFixStart();
  } else if (GameSeams::Current().autoPress == AutoPress::Skip) {
    StartGame();
  }
}

// The callback is stored in the HotFixButton seam, and the engine button only forwards to that
// seam's Click. Whichever of the two components is missing gets added, so plain scene objects can
// be bound as well; an empty reference is ignored.
void HotFixMono::Bind(const engine::GameObjectRef& button, std::function<void()> onClick) {
  engine::GameObject* b = button.Get();
  if (!b) return;
  HotFixButton* seam = b->GetComponent<HotFixButton>();
  if (!seam) seam = &b->AddComponent<HotFixButton>();
  // Copied rather than moved, since the bindButton hook at the end still needs the callback.
  seam->onClick = onClick;
  // A pointer click goes through the seam, so a hidden button stays deaf either way.
  engine::Button* widget = b->GetComponent<engine::Button>();
  if (!widget) widget = &b->AddComponent<engine::Button>();
  // Removing the listener under the same key first makes a second Bind replace the old one;
  // otherwise one click would run the callback twice.
  widget->RemoveListener(engine::CallbackKey::Tagged(this, &kClickTag));
  // The listener holds a reference to the object and looks the seam up on each click, so it does
  // not depend on a pointer that may have gone stale.
  widget->AddListener(engine::CallbackKey::Tagged(this, &kClickTag), [ref = engine::GameObjectRef(b)] {
    if (engine::GameObject* o = ref.Get()) {
      if (HotFixButton* s = o->GetComponent<HotFixButton>()) s->Click();
    }
  });
  if (const auto& bindButton = GameSeams::Current().bindButton) bindButton(*b, std::move(onClick));
}

void HotFixMono::GetText(const std::string& path, TextCallback callback) {
  engine::HttpRequest request;
  request.url = AsUrl(path);
  // The callback needs nothing from this object, so only the watch and the caller's function are
  // captured. If the controller has gone by the time of the answer, the caller hears nothing, not
  // even a failure.
  engine::Engine::Get().http().Send(std::move(request), [alive = life_.watch(),
                                                         callback = std::move(callback)](const engine::HttpResponse& r) {
    if (!alive || !callback) return;
    if (const auto failure = Failure(r)) {
      engine::Log::Info(*failure);
      callback(std::nullopt);
      return;
    }
    // Three bytes or fewer hold no text.
    if (r.body.size() < 3) {
      callback(std::nullopt);
      return;
    }
    // A file that reads "Error" is one too: what a server may write in place of a list.
    std::string text = DecodeListText(r.body);
    if (text.empty() || text == "Error") {
      callback(std::nullopt);
      return;
    }
    callback(std::move(text));
  });
}

// Unlike GetText, the body is handed over undecoded, and an empty body still counts as success.
// The name is not used for the request; it comes back with the answer so that a caller with
// several requests running can tell them apart.
void HotFixMono::GetPathByte(const std::string& path, const std::string& name, BytesCallback callback) {
  engine::HttpRequest request;
  request.url = AsUrl(path);
  engine::Engine::Get().http().Send(std::move(request), [alive = life_.watch(), name,
                                                         callback = std::move(callback)](const engine::HttpResponse& r) {
    if (!alive || !callback) return;
    if (const auto failure = Failure(r)) {
      engine::Log::Info(*failure);
      callback(std::nullopt, name);
      return;
    }
    callback(r.body, name);
  });
}

void HotFixMono::DownloadToFile(const std::string& path, const std::filesystem::path& file, std::uint64_t maxBytes,
                                ProgressCallback progress, FileCallback done) {
  engine::HttpRequest request;
  request.url = AsUrl(path);
  request.saveTo = file;
  request.maxBytes = maxBytes;
  request.stallTimeoutMs = kStallTimeoutMs;
  const engine::LifeToken::Watch alive = life_.watch();
  // The id is known only once Send has returned, but the completion callback, built before that,
  // needs it to remove its entry from downloads_. Both sides therefore share this one cell.
  auto id = std::make_shared<engine::HttpClient::Id>(0);
  if (progress) {
    // Only the first number, the bytes so far, is passed on. The watch is tested here too, because
    // progress can still arrive after the controller has gone.
    request.progress = [alive, progress](std::uint64_t d, std::uint64_t) {
      if (alive) progress(d);
    };
  }
  *id = engine::Engine::Get().http().Send(std::move(request), [this, id, alive, file, maxBytes, progress,
                                                               done = std::move(done)](const engine::HttpResponse& r) {
    // This test must stay ahead of every use of this, including the erase on the next line.
    if (!alive) return;
    // The entry goes before done runs, so a done that calls CancelDownloads does not cancel the
    // request that has just ended.
    std::erase(downloads_, *id);
    if (!done) return;
    if (const auto failure = Failure(r)) {
      engine::Log::Info(*failure);
      done(*failure);
      return;
    }
    if (!r.saved) {
      // A client that cannot stream hands the whole answer over: it goes to the file here.
      if (maxBytes > 0 && r.body.size() > maxBytes) {
        done("answer larger than " + std::to_string(maxBytes) + " bytes");
        return;
      }
      std::string error;
      if (!engine::AtomicFile::Write(file, r.body, &error)) {
        done(error);
        return;
      }
      // No streamed progress led up to this file, so its full size is reported once, ahead of
      // done.
      if (progress) progress(r.body.size());
    }
    done(std::string());
  });
  downloads_.push_back(*id);
}

void HotFixMono::CancelDownloads() {
  std::vector<std::uint64_t> running;
  // The list is emptied before the first Cancel, so the loop walks a private copy that no callback
  // or new download can change under it.
  running.swap(downloads_);
  for (const std::uint64_t id : running) engine::Engine::Get().http().Cancel(id);
}

void HotFixMono::SetProgress(float fraction) {
  // The clamped value is stored even when there is no panel or bar to fill, so progress() answers
  // in a scene without them. 1.2 is kept as 1.
  progress_ = std::clamp(fraction, 0.0f, 1.0f);
  engine::GameObject* panel = panelHotFix.Get();
  engine::Transform* fill = panel ? panel->transform().Find("Progress/Fill") : nullptr;
  if (!fill) return;
  if (auto* image = fill->gameObject().GetComponent<engine::Image>()) image->fillAmount = progress_;
}

void HotFixMono::GetResPack(const std::string& path, ABHandleBase::PackCallback callback) {
  // The HasInstance test comes first because Instance() creates the manager on first access; a
  // late query after a reset must not bring a new one to life.
  ABHandleBase::RequestPack(
      path, [](const std::string& p) { return HotFixManager::HasInstance() && HotFixManager::Instance().CheckIsLoad(p); },
      std::move(callback));
}

void HotFixMono::WaitCall(std::function<void()> action, int seconds) {
  if (!action) return;
  engine::Engine::Get().routines().Wait(seconds, std::move(action), false, gameObject());
}

std::string HotFixMono::SizeText(std::int64_t size) {
  // Sizes are listed in bytes; the panel counts kilobytes, rounded up so that a small
  // pack never reads as nothing to download.
  const std::int64_t kb = size > 0 ? (size + 1023) / 1024 : 0;
  // A size of 1 byte gives (1 + 1023) / 1024 = 1 KB and 1025 bytes give 2. Kilobytes are used up
  // to 8191; 8192 turns into "8.0" megabytes. From 4194304 KB on the text changes to gigabytes,
  // starting at "4.00". Zero and negative sizes both show 0 KB.
  if (kb < 8192) return TxFormat("start.sizeKB", {std::to_string(kb)});
  if (kb < 4194304) return TxFormat("start.sizeMB", {Fixed(static_cast<double>(kb) / 1024.0, 1)});
  return TxFormat("start.sizeGB", {Fixed(static_cast<double>(kb) / 1048576.0, 2)});
}

void HotFixMono::ShowPanelHotFix(std::int64_t size) {
  if (!panelHotFix) return;
  SetPanelText(SizeText(size));
  SetButton(m_btnDownload, true, Tx("start.download"));
  SetButton(m_btnStart, true, Tx("start.skip"));
  PlaceSkip(false);
  // With nobody to press the button, the offer is accepted at once. This follows the layout so
  // that whatever the download step shows next is not overwritten by it.
  if (GameSeams::Current().autoPress == AutoPress::Start) HotFixDowmload();
}

void HotFixMono::ShowChecking() {
  if (!panelHotFix) return;
  SetPanelText(Tx("start.checking"));
  SetButton(m_btnDownload, false, Tx("start.download"));
  SetButton(m_btnStart, true, Tx("start.skip"));
  PlaceSkip(true);
}

void HotFixMono::ShowStopped() {
  // Nobody is there to choose: go in with what is installed.
  if (GameSeams::Current().autoPress != AutoPress::None) {
    // Returns without drawing the stopped panel, so an automatic run neither waits for a press nor
    // retries.
    StartGame();
    return;
  }
  SetPanelText(Tx("start.stopped"));
  SetButton(m_btnDownload, true, Tx("start.retry"));
  SetButton(m_btnStart, true, Tx("start.play"));
  PlaceSkip(false);
}

void HotFixMono::PlaceSkip(bool alone) {
  engine::GameObject* skip = m_btnStart.Get();
  // A non-null rt also implies that skipHome_ holds a value, which the dereference below relies
  // on.
  auto* rt = skip && skipHome_ ? skip->GetComponent<engine::RectTransform>() : nullptr;
  if (!rt) return;
  // Only x changes: a button recorded at (120, -40) moves to (0, -40) while alone and returns to
  // (120, -40) once the download button is shown again.
  rt->SetAnchoredPosition(alone ? engine::Vector2{0, skipHome_->y} : *skipHome_);
}

void HotFixMono::SetButton(const engine::GameObjectRef& button, bool shown, const std::string& label) {
  engine::GameObject* b = button.Get();
  if (!b) return;
  b->SetActive(shown);
  // The label is optional; the panels StartScene.cpp builds in code have none, and there only the
  // visibility changes.
  if (engine::Transform* t = b->transform().Find("Label")) {
    if (auto* widget = t->gameObject().GetComponent<engine::Text>()) widget->text = label;
  }
}

// Hides the start panel, shows the update panel and puts the text on its label.
void HotFixMono::SetPanelText(const std::string& text) {
  engine::GameObject* panel = panelHotFix.Get();
  // Checked before the start panel is hidden, so a scene without an update panel keeps showing the
  // start panel rather than nothing.
  if (!panel) return;
  if (engine::GameObject* start = panelStart.Get()) start->SetActive(false);
  panel->SetActive(true);
  if (engine::Transform* t = panel->transform().Find("Text")) {
    engine::GameObject& label = t->gameObject();
    HotFixLabel* seam = label.GetComponent<HotFixLabel>();
    if (!seam) seam = &label.AddComponent<HotFixLabel>();
    // The text is kept on the seam as well as on the visible widget, because hotFixText reads it
    // back from there even when no Text widget exists.
    seam->text = text;
    if (auto* widget = label.GetComponent<engine::Text>()) widget->text = text;
    if (const auto& setText = GameSeams::Current().setText) setText(label, text);
  }
}

// Empty when the panel, its "Text" child or the seam is missing; SetPanelText adds the seam the
// first time it runs.
std::string HotFixMono::hotFixText() const {
  engine::GameObject* panel = panelHotFix.Get();
  engine::Transform* t = panel ? panel->transform().Find("Text") : nullptr;
  HotFixLabel* seam = t ? t->gameObject().GetComponent<HotFixLabel>() : nullptr;
  return seam ? seam->text : std::string();
}

void HotFixMono::HotFixStart() {
  HotFixManager& m = HotFixManager::Instance();
  // The phase is read after this call, since the call itself may change it. Drawing the checking
  // panel regardless could cover the stopped panel that a check ending at once has just shown.
  m.HotFixStart();
  // Shown only when the check did start and still runs (it may have stopped at once).
  if (m.phase() == HotFixManager::Phase::Local || m.phase() == HotFixManager::Phase::Network) ShowChecking();
}
void HotFixMono::HotFixDowmload() { HotFixManager::Instance().DownloadRes(); }
void HotFixMono::StartGame() { HotFixManager::Instance().StartGame(); }

}  // namespace game::hotfix
