// A token an object owns so that callbacks which may outlive it (tweens, delayed calls,
// network answers, the store's after-commit) can tell whether it is still there. The owner
// keeps a LifeToken; a callback captures a Watch and checks it before touching the owner.
// Watches are checked on the main thread; they may be copied and dropped on any thread.
#pragma once

#include <memory>
#include <utility>

namespace engine {

class LifeToken {
 public:
  class Watch {
   public:
    Watch() = default;
    // Whether the owner is still there (and has not renewed its token since).
    bool alive() const { return !state_.expired(); }
    explicit operator bool() const { return alive(); }

   private:
    friend class LifeToken;
    explicit Watch(std::weak_ptr<char> state) : state_(std::move(state)) {}
    std::weak_ptr<char> state_;
  };

  LifeToken() = default;
  // A copy, or a move, is another owner: the original's watches do not watch it.
  LifeToken(const LifeToken&) {}
  LifeToken& operator=(const LifeToken&) { return *this; }
  ~LifeToken() = default;

  Watch watch() const { return Watch(state_); }
  // Ends every watch handed out so far, as the owner's going would; later watches watch anew.
  void Renew() { state_ = std::make_shared<char>(); }
  // Ends the token for good, before the owner goes: every watch, handed out or to come,
  // reads gone (for an owner whose teardown may still run callbacks).
  void End() { state_.reset(); }

  // fn, doing nothing once the owner is gone.
  template <typename F>
  auto Guard(F fn) const {
    return [w = watch(), fn = std::move(fn)](auto&&... args) {
      if (w) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<char> state_ = std::make_shared<char>();
};

}  // namespace engine
