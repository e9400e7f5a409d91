// An ordered list of listeners with a registry keyed by (receiver, operation), so a caller
// unregisters with the same pair it registered. Raises walk the list as it stood when the
// raise began: the list is copy-on-write, so listeners added or removed by a callback take
// effect on the next raise.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Identifies a callback: the receiving object and which of its operations.
class CallbackKey {
 public:
  CallbackKey() = default;

  template <typename T, typename Method>
  static CallbackKey Of(const T* receiver, Method method) {
    static_assert(sizeof(Method) <= kOpSize, "member pointer too large");
    CallbackKey key;
    key.receiver_ = receiver;
    std::memcpy(key.op_.data(), &method, sizeof(Method));
    return key;
  }

  // For lambdas: the receiver plus a tag that names the operation.
  static CallbackKey Tagged(const void* receiver, const void* tag) {
    CallbackKey key;
    key.receiver_ = receiver;
    std::memcpy(key.op_.data(), &tag, sizeof(tag));
    return key;
  }

  bool operator==(const CallbackKey& o) const {
    return receiver_ == o.receiver_ && op_ == o.op_;
  }

 private:
  static constexpr std::size_t kOpSize = 2 * sizeof(void*);
  const void* receiver_ = nullptr;
  std::array<unsigned char, kOpSize> op_{};
};

template <typename... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // False when the key is already registered.
  bool Add(const CallbackKey& key, Fn fn) {
    if (Contains(key)) return false;
    auto next = std::make_shared<List>(*list_);
    next->push_back(Entry{key, std::move(fn)});
    list_ = std::move(next);
    return true;
  }

  // The receiver may be of a class derived from the method's.
  template <typename D, typename T, typename R>
  bool Add(D* receiver, R (T::*method)(Args...)) {
    T* target = receiver;
    return Add(CallbackKey::Of(target, method), [target, method](Args... args) { (target->*method)(args...); });
  }

  // False when the key was not registered.
  bool Remove(const CallbackKey& key) {
    for (std::size_t i = 0; i < list_->size(); ++i) {
      if ((*list_)[i].key == key) {
        auto next = std::make_shared<List>(*list_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        list_ = std::move(next);
        return true;
      }
    }
    return false;
  }

  template <typename D, typename T, typename R>
  bool Remove(D* receiver, R (T::*method)(Args...)) {
    return Remove(CallbackKey::Of(static_cast<T*>(receiver), method));
  }

  bool Contains(const CallbackKey& key) const {
    for (const Entry& e : *list_) {
      if (e.key == key) return true;
    }
    return false;
  }

  // A listener that throws ends the raise; the exception goes to the caller.
  void Raise(Args... args) const {
    const std::shared_ptr<const List> snapshot = list_;
    for (const Entry& e : *snapshot) e.fn(args...);
  }

  std::size_t Size() const { return list_->size(); }
  bool Empty() const { return list_->empty(); }
  void Clear() { list_ = std::make_shared<List>(); }

 private:
  struct Entry {
    CallbackKey key;
    Fn fn;
  };
  using List = std::vector<Entry>;
  std::shared_ptr<const List> list_ = std::make_shared<List>();
};

}  // namespace engine
