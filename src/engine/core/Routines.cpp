#include "engine/core/Routines.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SteadySteps.h"

namespace engine {
namespace {

// Whether a wait with this much left is due. A small tolerance so that 60 frames of 1/60 s
// make one second, not 61 frames; a wait that is not a number is due at once, as Step has it.
bool Due(double remaining) { return !(remaining > 1e-7); }

bool SameStep(double a, double b) { return steady::BitsAs<std::uint64_t>(a) == steady::BitsAs<std::uint64_t>(b); }

// Steps from `left` until one leaves it due (1 for the next step), or never.
std::uint64_t StepsToDue(double left, double step, std::uint64_t never) {
  // A step that does not count down: looked at in every step.
  if (!(step >= 0)) return 1;
  constexpr std::int64_t kFar = std::int64_t{1} << 62;
  const std::int64_t before = steady::StepsBefore(left, -step, kFar, Due);
  return before >= kFar ? never : static_cast<std::uint64_t>(before) + 1;
}

// What a wait takes away each frame of these steps, as Step does.
double StepOf(const FrameSteps& steps, bool unscaled) {
  return unscaled ? steps.realSeconds : static_cast<double>(steps.deltaTime);
}

}  // namespace

double Routines::Entry::At(std::uint64_t now) const {
  if (now <= taken) return base;
  const std::uint64_t steps = now - taken;
  if (steps < roundLeft.size() && SameStep(base, period)) return roundLeft[steps];
  return steady::Repeat(base, -step, static_cast<std::int64_t>(steps));
}

void Routines::Retake(Entry& e, double step, std::uint64_t now) {
  e.base = e.At(now);
  e.taken = now;
  e.step = step;
  e.stepKnown = true;
  const std::uint64_t due = StepsToDue(e.base, step, kNever);
  e.dueAt = due == kNever ? kNever : now + due;
  e.round = e.period > 0 ? StepsToDue(e.period, step, kNever) : kNever;
  e.roundLeft.clear();
  if (e.period > 0 && step >= 0) {
    constexpr std::uint64_t kMostKept = 256;
    double left = e.period;
    for (std::uint64_t i = 0, n = std::min(e.round, kMostKept); i < n; ++i, left -= step) e.roundLeft.push_back(left);
  }
}

Routines::Id Routines::Wait(double seconds, std::function<void()> fn, bool unscaled, GameObjectRef owner) {
  const Id id = nextId_++;
  Entry e{};
  e.id = id;
  e.base = seconds;
  e.unscaled = unscaled;
  e.hasOwner = static_cast<bool>(owner);
  e.owner = owner;
  e.fn = std::move(fn);
  // Added during a step, it is first counted down in the next one.
  e.taken = passes_[unscaled ? 1 : 0];
  (stepping_ ? added_ : entries_).push_back(std::move(e));
  return id;
}

Routines::Id Routines::Every(double seconds, std::function<void()> fn, bool unscaled, GameObjectRef owner,
                             std::function<bool()> idle) {
  const Id id = Wait(seconds, std::move(fn), unscaled, owner);
  Entry& e = (stepping_ ? added_ : entries_).back();
  e.period = seconds;
  e.idle = std::move(idle);
  return id;
}

void Routines::Cancel(Id id) {
  for (auto* list : {&entries_, &added_}) {
    for (Entry& e : *list) {
      if (e.id == id) e.done = true;
    }
  }
}

std::optional<double> Routines::Remaining(Id id) const {
  for (const auto* list : {&entries_, &added_}) {
    for (const Entry& e : *list) {
      if (e.id == id && !e.done) return e.At(Clock(e));
    }
  }
  return std::nullopt;
}

std::int64_t Routines::TakeUnheard(Id id) {
  for (auto* list : {&entries_, &added_}) {
    for (Entry& e : *list) {
      if (e.id == id) return std::exchange(e.unheard, 0);
    }
  }
  return 0;
}

void Routines::Step(double deltaTime, double unscaledDeltaTime) {
  stepping_ = true;
  const std::uint64_t now[2] = {++passes_[0], ++passes_[1]};
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.done) continue;
    if (e.hasOwner && !e.owner.Get()) {
      e.done = true;
      continue;
    }
    const std::uint64_t pass = now[e.unscaled ? 1 : 0];
    const double step = e.unscaled ? unscaledDeltaTime : deltaTime;
    if (!e.stepKnown || !SameStep(step, e.step)) Retake(e, step, pass - 1);
    // Only a wait that falls due in this step is looked at.
    if (pass < e.dueAt) continue;
    // Counting down, the step found is exact; a step that does not is looked at each time.
    if (!(e.step >= 0) && !Due(e.At(pass))) {
      Retake(e, step, pass);
      continue;
    }
    std::function<void()> once;
    if (e.period > 0) {
      // Waits again from this step on, as a wait made by its own call would.
      e.base = e.period;
      e.taken = pass;
      e.dueAt = e.round == kNever ? kNever : pass + e.round;
    } else {
      e.done = true;
      once = std::move(e.fn);
    }
    // A repeating wait is called where it stands: waits made during the step wait apart.
    const std::function<void()>& fn = e.period > 0 ? e.fn : once;
    try {
      if (fn) fn();
    } catch (const std::exception& ex) {
      Log::Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
      Log::Error("routine failed");
    }
  }
  stepping_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.done; });
  for (Entry& e : added_) entries_.push_back(std::move(e));
  added_.clear();
}

std::size_t Routines::QuietFrames(const FrameSteps& steps) const {
  if (stepping_ || !added_.empty()) return 0;
  auto quiet = static_cast<std::int64_t>(steps.size());
  for (const Entry& e : entries_) {
    if (e.done) continue;
    // An owner gone ends its wait in the next step.
    if (e.hasOwner && !e.owner.Get()) return 0;
    if (e.period > 0 && e.idle && e.idle()) continue;
    const double step = StepOf(steps, e.unscaled);
    const std::uint64_t now = Clock(e);
    if (e.stepKnown && SameStep(step, e.step)) {
      if (e.dueAt <= now + 1) return 0;
      if (e.dueAt != kNever) quiet = std::min(quiet, static_cast<std::int64_t>(std::min<std::uint64_t>(e.dueAt - now - 1, steps.size())));
    } else {
      quiet = steady::StepsBefore(e.At(now), -step, quiet, Due);
    }
    if (quiet == 0) return 0;
  }
  return static_cast<std::size_t>(quiet);
}

void Routines::SkipFrames(const FrameSteps& steps, std::size_t frames) {
  if (frames == 0) return;
  for (Entry& e : entries_) {
    if (e.done) continue;
    const double step = StepOf(steps, e.unscaled);
    const std::uint64_t now = Clock(e);
    if (!e.stepKnown || !SameStep(step, e.step)) Retake(e, step, now);
    const std::uint64_t end = now + frames;
    // Idle repeating waits fall due in skipped frames and wait again, calling nobody: from
    // then on the frames go in rounds.
    if (e.period <= 0 || e.dueAt > end) continue;
    const std::uint64_t rounds = e.round == kNever ? 0 : (end - e.dueAt) / e.round;
    e.unheard += static_cast<std::int64_t>(rounds) + 1;
    e.base = e.period;
    e.taken = e.dueAt + rounds * (e.round == kNever ? 0 : e.round);
    e.dueAt = e.round == kNever ? kNever : e.taken + e.round;
  }
  passes_[0] += frames;
  passes_[1] += frames;
}

}  // namespace engine
