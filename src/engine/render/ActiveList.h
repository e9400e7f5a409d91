// The enabled components of one kind across the live scene objects, kept by their
// OnEnable/OnDisable calls so per-frame passes (drawing, mixing, canvases) need not walk
// the whole hierarchy. Detached template prototypes never enter (they get no callbacks).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Scene;

template <typename T>
class ActiveList {
 public:
  static void Add(T* c) {
    if (c->activeIndex_ != kNone) return;
    c->activeIndex_ = items().size();
    items().push_back(c);
  }
  static void Remove(T* c) {
    if (c->activeIndex_ == kNone) return;
    auto& v = items();
    T* last = v.back();
    v[c->activeIndex_] = last;
    last->activeIndex_ = c->activeIndex_;
    v.pop_back();
    c->activeIndex_ = kNone;
  }
  // Every enabled one, in no particular order; filter by scene where it matters.
  static const std::vector<T*>& All() { return items(); }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace engine
