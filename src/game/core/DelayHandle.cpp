#include "game/core/DelayHandle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/SteadySteps.h"
#include "game/core/MainManager.h"

namespace game {
namespace {

// The label's default text form of a 32-bit float (seven significant digits, as a
// stream writes it by default).
std::string FloatText(float f) {
  char buf[32];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
  // This libc++ has no floating-point to_chars; %.7g is what it would write.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
  return buf;
#else
  const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::general, 7);
  return std::string(buf, r.ptr);
#endif
}

}  // namespace

namespace {
DelayHandle* g_main = nullptr;
}  // namespace

DelayHandle* DelayHandle::Main() { return g_main; }
void DelayHandle::SetMain(DelayHandle* scheduler) { g_main = scheduler; }

DelayHandle::DelayHandle() { MainManager::Instance().RegisterUpdate(this, &DelayHandle::Update); }

DelayHandle::~DelayHandle() {
  if (g_main == this) g_main = nullptr;
  if (MainManager::HasInstance()) MainManager::Instance().UnregisterUpdate(this, &DelayHandle::Update);
}

DelayRef DelayHandle::DelayCall(float time, std::function<void()> callback) {
  auto d = std::make_shared<strDelay>();
  d->nameDraw = engine::Engine::Get().random().Range(0.0f, 100.0f);
  d->delayTime = time;
  d->callback = std::move(callback);
  m_list.push_back(d);
  return d;
}

DelayRef DelayHandle::DelayCallUnScale(float time, std::function<void()> callback) {
  auto d = std::make_shared<strDelay>();
  d->nameDraw = engine::Engine::Get().random().Range(100.0f, 200.0f);
  d->delayTime = time;
  d->callback = std::move(callback);
  m_listUnScale.push_back(d);
  return d;
}

void DelayHandle::RemoveDelay(const DelayRef& data) {
  if (!data) return;
  const auto it = std::find(m_list.begin(), m_list.end(), data);
  if (it != m_list.end()) {
    // Emptied, not erased: a pass may be walking the list by index.
    it->reset();
    m_listDelete.push_back(data);
    hasDelete_ = true;
  }
  const auto un = std::find(m_listUnScale.begin(), m_listUnScale.end(), data);
  if (un != m_listUnScale.end()) {
    if (inPass_) {
      // Gone for good all the same; the slot is dropped when the pass ends.
      un->reset();
      m_listDeleteUnScale.push_back(data);
      hasDeleteUnScale_ = true;
    } else {
      m_listUnScale.erase(un);
    }
  }
}

void DelayHandle::RemoveAtAll() {
  m_list.clear();
  m_listUnScale.clear();
  m_listDelete.clear();
  m_listDeleteUnScale.clear();
  hasDelete_ = hasDeleteUnScale_ = false;
  ++clears_;
}

std::string DelayHandle::ShowDelayLog() const {
  std::string joined;
  for (std::size_t i = 0; i < m_list.size(); ++i) {
    const DelayRef& d = m_list[i];
    joined += "   当前索引:" + std::to_string(i) + "  前名:" + (d ? FloatText(d->nameDraw) : std::string()) +
              "   时间:" + (d ? FloatText(d->delayTime) : std::string());
  }
  return "总长度:" + std::to_string(m_list.size()) + "延迟日志:" + joined;
}

std::size_t DelayHandle::PendingCount() const {
  const auto pending = [](const std::vector<DelayRef>& list) {
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const DelayRef& d) { return d != nullptr; }));
  };
  return pending(m_list) + pending(m_listUnScale);
}

namespace {

// The countdowns of a list side by side, in blocks of eight that the compiler turns into
// vector arithmetic, frame after frame exactly as the passes would count them.
constexpr std::size_t kBlock = 8;

void Gather(const std::vector<DelayRef>& list, std::vector<float>& left) {
  left.clear();
  for (const DelayRef& d : list) {
    if (d) left.push_back(d->delayTime);
  }
  // Padding to whole blocks.
  left.resize((left.size() + kBlock - 1) / kBlock * kBlock, 1e30f);
}

std::size_t QuietIn(const std::vector<DelayRef>& list, float step, std::size_t frames) {
  // Taking the same step from two countdowns keeps their order (a rounded subtraction never
  // swaps two values), so the least of them falls due first: it alone is counted down.
  float least = std::numeric_limits<float>::infinity();
  for (const DelayRef& d : list) {
    if (!d || !d->callback) continue;
    // A pass calls what is not above zero, and a NaN is not.
    if (std::isnan(d->delayTime)) return 0;
    least = std::min(least, d->delayTime);
  }
  if (least == std::numeric_limits<float>::infinity()) return frames;
  const auto quiet = engine::steady::StepsBefore(least, -step, static_cast<std::int64_t>(frames),
                                                 [](float left) { return left <= 0; });
  return static_cast<std::size_t>(quiet);
}

// Short stretches: side by side, frame by frame.
constexpr std::size_t kBlockFrames = 64;

void CountDown(std::vector<DelayRef>& list, float step, std::size_t frames, std::vector<float>& left) {
  if (frames > kBlockFrames) {
    // Each countdown on its own, binade by binade.
    for (const DelayRef& d : list) {
      if (d) d->delayTime = engine::steady::Repeat(d->delayTime, -step, static_cast<std::int64_t>(frames));
    }
    return;
  }
  Gather(list, left);
  // A block stays in registers through all the frames; each countdown still takes the
  // frames' steps one by one, in order.
  for (std::size_t b = 0; b < left.size(); b += kBlock) {
    float v[kBlock];
    std::copy_n(&left[b], kBlock, v);
    for (std::size_t f = 0; f < frames; ++f) {
      for (std::size_t j = 0; j < kBlock; ++j) v[j] -= step;
    }
    std::copy_n(v, kBlock, &left[b]);
  }
  std::size_t i = 0;
  for (const DelayRef& d : list) {
    if (d) d->delayTime = left[i++];
  }
}

}  // namespace

std::size_t DelayHandle::QuietFrames(const engine::FrameSteps& steps) const {
  if (inPass_) return 0;
  const std::size_t quiet = QuietIn(m_list, steps.deltaTime, steps.size());
  if (quiet == 0) return 0;
  return QuietIn(m_listUnScale, steps.unscaledDeltaTime, quiet);
}

void DelayHandle::SkipFrames(const engine::FrameSteps& steps, std::size_t frames) {
  CountDown(m_list, steps.deltaTime, frames, scratch_);
  CountDown(m_listUnScale, steps.unscaledDeltaTime, frames, scratch_);
}

bool DelayHandle::Pass(std::vector<DelayRef>& list, std::vector<DelayRef>& deleted, bool& hasDeleted, float step) {
  // Entries a callback adds are counted down in this pass too, but fire in the next one at
  // the earliest: a job that reschedules itself with a delay shorter than a late frame
  // would otherwise fire again and again within one pass and never let it end.
  const std::size_t due = list.size();
  const std::uint64_t clears = clears_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    strDelay& d = *list[i];
    d.delayTime -= step;
    if (i >= due || d.delayTime > 0 || !d.callback) continue;
    // Keep the entry alive through its own callback, which may cancel or reschedule.
    const DelayRef keep = list[i];
    d.callback();
    if (clears_ != clears) return false;
    // Slots never move during a pass; one the callback cancelled is already remembered.
    if (list[i] == keep) {
      list[i].reset();
      deleted.push_back(keep);
    }
    hasDeleted = true;
  }
  return true;
}

void DelayHandle::Sweep(std::vector<DelayRef>& list, std::vector<DelayRef>& deleted, bool& hasDeleted) {
  if (!hasDeleted) return;
  // Every remembered entry's slot is already empty; drop the empty slots in one go.
  std::erase(list, nullptr);
  deleted.clear();
  hasDeleted = false;
}

void DelayHandle::Update() {
  const engine::Time& t = engine::Engine::Get().time();
  struct PassScope {
    bool& flag;
    explicit PassScope(bool& f) : flag(f) { flag = true; }
    ~PassScope() { flag = false; }
  };
  {
    // A failing callback leaves through here; what already fired is swept next pass.
    const PassScope scope(inPass_);
    if (!Pass(m_list, m_listDelete, hasDelete_, t.deltaTime)) return;
    if (!Pass(m_listUnScale, m_listDeleteUnScale, hasDeleteUnScale_, t.unscaledDeltaTime)) return;
  }
  Sweep(m_list, m_listDelete, hasDelete_);
  Sweep(m_listUnScale, m_listDeleteUnScale, hasDeleteUnScale_);
}

}  // namespace game
