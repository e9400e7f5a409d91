#include "game/core/DelayHandle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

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

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

bool SameStep(float a, float b) {
  return engine::steady::BitsAs<std::uint32_t>(a) == engine::steady::BitsAs<std::uint32_t>(b);
}

float Repeat(float v, float step, std::uint64_t passes) {
  return engine::steady::Repeat(v, -step, static_cast<std::int64_t>(passes));
}

struct Due {
  std::uint64_t passes = kNever;  // passes until a pass leaves it not above zero
  float left = 0;                 // what it has left then
};

// A pass calls what is not above zero (a NaN is not). Inside a binade the values stay
// above zero, so only the single steps across binade edges can make it due.
Due DueOf(float v, float step) {
  // A negative step does not count down: such an entry is looked at every pass.
  if (step < 0) return {1, v - step};
  std::uint64_t k = 0;
  for (;;) {
    if (v > 0) {
      const engine::steady::Straight<float> run = engine::steady::StraightRun(v, -step);
      if (run.steps < 0) return {};
      if (run.steps > 0) {
        v = v + static_cast<float>(run.steps) * run.step;
        k += static_cast<std::uint64_t>(run.steps);
      }
    }
    const float next = v - step;
    ++k;
    if (!(next > 0)) return {k, next};
    if (engine::steady::Unmoved(v, next)) return {};
    v = next;
  }
}

DelayHandle* g_main = nullptr;

}  // namespace

float strDelay::At(std::uint64_t passes) const {
  if (dueAt_ != kNever && passes >= dueAt_) return Repeat(dueValue_, step_, passes - dueAt_);
  return passes > taken_ ? Repeat(value_, step_, passes - taken_) : value_;
}

float strDelay::DelayTime() const { return At(list_ ? list_->Seen(*this) : stopAt_); }

bool DelayList::Before(const strDelay* a, const strDelay* b) {
  return a->key_ != b->key_ ? a->key_ < b->key_ : a->seq_ < b->seq_;
}

void DelayList::Up(std::size_t i) {
  strDelay* d = heap[i];
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!Before(d, heap[parent])) break;
    heap[i] = heap[parent];
    heap[i]->heapAt_ = i;
    i = parent;
  }
  heap[i] = d;
  d->heapAt_ = i;
}

void DelayList::Down(std::size_t i) {
  strDelay* d = heap[i];
  const std::size_t n = heap.size();
  for (;;) {
    std::size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && Before(heap[child + 1], heap[child])) ++child;
    if (!Before(heap[child], d)) break;
    heap[i] = heap[child];
    heap[i]->heapAt_ = i;
    i = child;
  }
  heap[i] = d;
  d->heapAt_ = i;
}

std::uint32_t DelayList::Link(DelayRef d) {
  std::uint32_t at = unused;
  if (at != kEnd) {
    unused = slots[at].next;
    slots[at].ref = std::move(d);
  } else {
    at = static_cast<std::uint32_t>(slots.size());
    slots.push_back({std::move(d), kEnd, kEnd});
  }
  slots[at].prev = tail;
  slots[at].next = kEnd;
  (tail == kEnd ? head : slots[tail].next) = at;
  tail = at;
  ++linked;
  return at;
}

DelayRef DelayList::Unlink(std::uint32_t at) {
  Slot& s = slots[at];
  (s.prev == kEnd ? head : slots[s.prev].next) = s.next;
  (s.next == kEnd ? tail : slots[s.next].prev) = s.prev;
  DelayRef gone = std::move(s.ref);
  s.next = unused;
  unused = at;
  --linked;
  return gone;
}

void DelayList::Push(strDelay& d) {
  heap.push_back(&d);
  Up(heap.size() - 1);
}

void DelayList::Erase(strDelay& d) {
  const std::size_t i = d.heapAt_;
  if (i == kNoPlace) return;
  d.heapAt_ = kNoPlace;
  strDelay* last = heap.back();
  heap.pop_back();
  if (last == &d) return;
  heap[i] = last;
  last->heapAt_ = i;
  Up(i);
  Down(last->heapAt_);
}

void DelayList::Heapify() {
  for (std::size_t i = 0; i < heap.size(); ++i) heap[i]->heapAt_ = i;
  for (std::size_t i = heap.size() / 2; i-- > 0;) Down(i);
}

DelayHandle* DelayHandle::Main() { return g_main; }
void DelayHandle::SetMain(DelayHandle* scheduler) { g_main = scheduler; }

DelayHandle::DelayHandle() { MainManager::Instance().RegisterUpdate(this, &DelayHandle::Update); }

DelayHandle::~DelayHandle() {
  if (g_main == this) g_main = nullptr;
  if (MainManager::HasInstance()) MainManager::Instance().UnregisterUpdate(this, &DelayHandle::Update);
  // Callers may keep their entries: they keep the time they had left.
  for (DelayList* list : {&m_list, &m_listUnScale}) {
    list->EachSlot([list](const DelayRef& d) {
      if (d->list_) d->stopAt_ = list->Seen(*d);
      d->list_ = nullptr;
    });
  }
}

void DelayHandle::Schedule(DelayList& list, strDelay& d) {
  d.step_ = list.step;
  d.dueAt_ = kNever;
  if (!d.callback) return;
  const auto time = engine::steady::BitsAs<std::uint32_t>(d.value_);
  const auto step = engine::steady::BitsAs<std::uint32_t>(d.step_);
  DueMemo& memo = dueMemo_[((time * 0x9E3779B1u) ^ step) >> 26];
  if (!memo.known || memo.time != time || memo.step != step) {
    const Due found = DueOf(d.value_, d.step_);
    memo = {time, step, true, found.left, found.passes};
  }
  const Due due{memo.passes, memo.left};
  if (due.passes == kNever) return;
  d.dueAt_ = d.taken_ + due.passes;
  d.dueValue_ = due.left;
  // Never in the pass under way: a job that reschedules itself with a delay shorter than a
  // late frame would otherwise fire again and again within one pass and never let it end.
  d.key_ = std::max(d.dueAt_, list.passes + 1);
  list.Push(d);
}

DelayRef DelayHandle::Add(DelayList& list, float time, float nameDraw, std::function<void()> callback) {
  auto d = std::make_shared<strDelay>();
  d->nameDraw = nameDraw;
  d->callback = std::move(callback);
  d->list_ = &list;
  d->seq_ = list.nextSeq++;
  d->slot_ = list.Link(d);
  ++list.pending;
  // Added during its list's pass, it is counted down in that pass too (as the last ones).
  d->value_ = time;
  d->taken_ = list.inPass ? list.passes - 1 : list.passes;
  Schedule(list, *d);
  return d;
}

DelayRef DelayHandle::DelayCall(float time, std::function<void()> callback) {
  return Add(m_list, time, engine::Engine::Get().random().Range(0.0f, 100.0f), std::move(callback));
}

DelayRef DelayHandle::DelayCallUnScale(float time, std::function<void()> callback) {
  return Add(m_listUnScale, time, engine::Engine::Get().random().Range(100.0f, 200.0f), std::move(callback));
}

void DelayHandle::Stop(DelayList& list, strDelay& d) {
  d.stopAt_ = list.Seen(d);
  d.list_ = nullptr;
  list.Erase(d);
  --list.pending;
}

void DelayHandle::RemoveDelay(const DelayRef& data) {
  if (!data || !data->list_) return;
  DelayList& list = *data->list_;
  if (&list != &m_list && &list != &m_listUnScale) return;
  Stop(list, *data);
  // Game-time entries keep an empty slot until the sweep (the delay log shows it).
  if (&list == &m_list || inPass_) {
    list.emptied.push_back(data->slot_);
  } else {
    const DelayRef gone = list.Unlink(data->slot_);
  }
}

void DelayHandle::RemoveAtAll() {
  // The entries go once both lists are empty: what their callbacks hold may call back.
  std::vector<DelayList::Slot> gone[2];
  int at = 0;
  for (DelayList* list : {&m_list, &m_listUnScale}) {
    list->EachSlot([list](const DelayRef& d) {
      if (!d->list_) return;
      d->stopAt_ = list->Seen(*d);
      d->list_ = nullptr;
      d->heapAt_ = kNoPlace;
    });
    list->heap.clear();
    list->emptied.clear();
    gone[at++].swap(list->slots);
    list->head = list->tail = list->unused = DelayList::kEnd;
    list->linked = 0;
    list->pending = 0;
    // The pass under way ends here: what is added from now on waits for the next one.
    list->inPass = false;
  }
  ++clears_;
}

std::string DelayHandle::ShowDelayLog() const {
  std::string joined;
  std::size_t i = 0;
  m_list.EachSlot([&](const DelayRef& d) {
    const bool pending = d->list_ != nullptr;
    joined += "   当前索引:" + std::to_string(i++) + "  前名:" + (pending ? FloatText(d->nameDraw) : std::string()) +
              "   时间:" + (pending ? FloatText(d->DelayTime()) : std::string());
  });
  return "总长度:" + std::to_string(m_list.linked) + "延迟日志:" + joined;
}

std::size_t DelayHandle::PendingCount() const { return m_list.pending + m_listUnScale.pending; }

void DelayHandle::Retake(DelayList& list, float step) {
  list.heap.clear();
  list.EachSlot([&list](const DelayRef& d) {
    if (!d->list_) return;
    d->value_ = d->At(list.passes);
    d->taken_ = list.passes;
    d->heapAt_ = kNoPlace;
  });
  list.step = step;
  list.EachSlot([&](const DelayRef& d) {
    if (d->list_) Schedule(list, *d);
  });
}

std::size_t DelayHandle::QuietIn(const DelayList& list, float step, std::size_t frames) {
  if (SameStep(step, list.step)) {
    if (list.heap.empty()) return frames;
    const std::uint64_t quiet = list.heap.front()->key_ - list.passes - 1;
    return static_cast<std::size_t>(std::min<std::uint64_t>(quiet, frames));
  }
  // Another step: taking the same step from two countdowns keeps their order (a rounded
  // subtraction never swaps two values), so the least of them falls due first.
  float least = std::numeric_limits<float>::infinity();
  bool notANumber = false;
  list.EachSlot([&](const DelayRef& d) {
    if (!d->list_ || !d->callback) return;
    const float left = d->At(list.passes);
    notANumber = notANumber || std::isnan(left);
    least = std::min(least, left);
  });
  // A pass calls what is not above zero, and a NaN is not.
  if (notANumber) return 0;
  if (least == std::numeric_limits<float>::infinity()) return frames;
  return static_cast<std::size_t>(engine::steady::StepsBefore(least, -step, static_cast<std::int64_t>(frames),
                                                              [](float left) { return left <= 0; }));
}

std::size_t DelayHandle::QuietFrames(const engine::FrameSteps& steps) const {
  if (inPass_) return 0;
  const std::size_t quiet = QuietIn(m_list, steps.deltaTime, steps.size());
  if (quiet == 0) return 0;
  return QuietIn(m_listUnScale, steps.unscaledDeltaTime, quiet);
}

void DelayHandle::Advance(DelayList& list, float step, std::uint64_t frames) {
  if (frames == 0) return;
  if (!SameStep(step, list.step)) Retake(list, step);
  list.passes += frames;
  if (list.heap.empty() || list.heap.front()->key_ > list.passes) return;
  // Skipped past an entry's pass: it is called in the next one, as the passes would.
  for (strDelay* d : list.heap) d->key_ = std::max(d->key_, list.passes + 1);
  list.Heapify();
}

void DelayHandle::SkipFrames(const engine::FrameSteps& steps, std::size_t frames) {
  Advance(m_list, steps.deltaTime, frames);
  Advance(m_listUnScale, steps.unscaledDeltaTime, frames);
}

void DelayHandle::PassBroke(DelayList& list, const DelayRef& failed) {
  const std::uint64_t pass = list.passes;
  list.EachSlot([&](const DelayRef& d) {
    if (!d->list_ || d == failed || d->seq_ < list.cursor) return;
    d->value_ = d->At(pass - 1);
    d->taken_ = pass;
    list.Erase(*d);
    Schedule(list, *d);
  });
  list.inPass = false;
  // The failed one stays and is called again next pass.
  if (failed->list_ == &list) {
    failed->value_ = failed->At(pass);
    failed->taken_ = pass;
    Schedule(list, *failed);
  }
}

bool DelayHandle::Pass(DelayList& list, float step) {
  if (!SameStep(step, list.step)) Retake(list, step);
  const std::uint64_t pass = ++list.passes;
  const std::uint64_t clears = clears_;
  list.inPass = true;
  list.cursor = 0;
  // Only what falls due in this pass is looked at; the rest has simply had one more pass.
  while (!list.heap.empty() && list.heap.front()->key_ <= pass) {
    strDelay& d = *list.heap.front();
    list.Erase(d);
    const float left = d.At(pass);
    if (left > 0) {
      // Not counting down after all (a negative step): looked at again next pass.
      d.value_ = left;
      d.taken_ = pass;
      Schedule(list, d);
      continue;
    }
    list.cursor = d.seq_;
    // Keep the entry alive through its own callback, which may cancel or reschedule.
    const DelayRef keep = list.slots[d.slot_].ref;
    try {
      d.callback();
    } catch (...) {
      if (clears_ == clears) PassBroke(list, keep);
      throw;
    }
    if (clears_ != clears) return false;
    // One the callback cancelled already has its slot emptied.
    if (keep->list_) {
      keep->stopAt_ = pass;
      keep->list_ = nullptr;
      --list.pending;
      list.emptied.push_back(keep->slot_);
    }
  }
  list.inPass = false;
  return true;
}

void DelayHandle::Sweep(DelayList& list) {
  // By index: an entry that goes may take others out from its callback's captures.
  for (std::size_t i = 0; i < list.emptied.size(); ++i) {
    const DelayRef gone = list.Unlink(list.emptied[i]);
  }
  list.emptied.clear();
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
    if (!Pass(m_list, t.deltaTime)) return;
    if (!Pass(m_listUnScale, t.unscaledDeltaTime)) return;
  }
  Sweep(m_list);
  Sweep(m_listUnScale);
}

}  // namespace game
