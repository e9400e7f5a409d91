// A two-level map: looking up an outer key makes its inner map on first use.
#pragma once

#include <map>

namespace game {

template <typename T1, typename T2, typename T3>
class MultiKeyDictionary {
 public:
  std::map<T2, T3>& operator[](const T1& key) { return map_[key]; }
  bool ContainsKey(const T1& outer, const T2& inner) const {
    const auto it = map_.find(outer);
    return it != map_.end() && it->second.count(inner) > 0;
  }
  bool ContainsKey(const T1& outer) const { return map_.count(outer) > 0; }
  std::size_t size() const { return map_.size(); }

 private:
  std::map<T1, std::map<T2, T3>> map_;
};

}  // namespace game
