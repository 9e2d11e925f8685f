#pragma once
// Handles: references that know when their target is gone.
//
// Anything that can outlive its target (a tween holding a sprite, a timer
// holding a component, a manager holding a scene object) keeps a Handle<T>,
// never a raw pointer. A Trackable object owns an anchor; destroying the
// object clears the anchor, and every handle then reads as empty. Handles
// are main-thread values: copy them freely there, never share one across
// threads.
//
//   Handle<Sprite> h = sprite->handle<Sprite>();
//   if (Sprite* s = h.get()) s->setAlpha(0.5f);   // nullptr once destroyed

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Trackable;

namespace detail {
struct Anchor {
  Trackable* target = nullptr;
};
}  // namespace detail

class Trackable {
 public:
  Trackable();
  virtual ~Trackable();
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;

  // A process-wide unique, never reused identity (usable as a tween id).
  uint64_t instanceId() const { return instanceId_; }

  template <class T>
  auto handle();  // Handle<T> to this object; T must be this object's type or a base of it

 protected:
  // Clears every handle early (the engine calls it when an object is
  // destroyed, before its memory goes).
  void invalidateHandles() { if (anchor_) anchor_->target = nullptr; }

 private:
  template <class T> friend class Handle;
  std::shared_ptr<detail::Anchor> anchor_;
  uint64_t instanceId_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: reads as "none"
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(U* target) {  // NOLINT: implicit from a live pointer, like a reference
    if (target) anchor_ = static_cast<Trackable*>(target)->anchor_;
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Handle(const Handle<U>& other) : anchor_(other.anchor_) {}  // NOLINT

  // The target, or nullptr once it is destroyed.
  T* get() const { return anchor_ ? static_cast<T*>(anchor_->target) : nullptr; }
  T* operator->() const { return get(); }
  // Only on a live handle.
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  // True when this handle was never set (as opposed to set and now gone).
  bool empty() const { return !anchor_; }
  void reset() { anchor_.reset(); }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

  // A handle of a derived type when the target is one (dynamic check).
  template <class U>
  Handle<U> as() const {
    Handle<U> out;
    if (U* u = dynamic_cast<U*>(get())) out = Handle<U>(u);
    return out;
  }

 private:
  template <class U> friend class Handle;
  std::shared_ptr<detail::Anchor> anchor_;
};

template <class T>
auto Trackable::handle() {
  return Handle<T>(static_cast<T*>(this));
}

}  // namespace engine
