#pragma once
// Small value types shared by the tween service: the id a tween can be
// grouped under, loop and time modes, and the lifecycle callbacks.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/handle.h"

namespace engine {

// Groups tweens so they can be killed or asked about together. An id is a
// number, an object identity (Trackable::instanceId) or a string; the kinds
// never equal each other (the number 7 is not the object 7). A default id is
// empty and matches nothing.
class TweenId {
 public:
  enum class Kind : uint8_t { None, Number, Object, Text };

  TweenId() = default;
  template <std::integral I>
  TweenId(I number) : kind_(Kind::Number), value_(static_cast<uint64_t>(number)) {}  // NOLINT: ids read as values
  TweenId(std::string_view text) : kind_(Kind::Text), text_(text) {}                 // NOLINT
  TweenId(const char* text) : TweenId(std::string_view(text)) {}                     // NOLINT
  TweenId(const std::string& text) : TweenId(std::string_view(text)) {}              // NOLINT

  // The identity of an object, e.g. "every tween started for this card".
  static TweenId object(uint64_t instanceId) {
    TweenId id;
    id.kind_ = Kind::Object;
    id.value_ = instanceId;
    return id;
  }
  static TweenId of(const Trackable& object) { return TweenId::object(object.instanceId()); }

  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::None; }
  // The number or object identity (0 for text and empty ids).
  uint64_t value() const { return value_; }
  const std::string& text() const { return text_; }

  bool operator==(const TweenId&) const = default;

  size_t hash() const {
    size_t h = kind_ == Kind::Text ? std::hash<std::string>{}(text_) : std::hash<uint64_t>{}(value_);
    return h ^ (static_cast<size_t>(kind_) * 0x9e3779b97f4a7c15ull);
  }

 private:
  Kind kind_ = Kind::None;
  uint64_t value_ = 0;
  std::string text_;
};

// How a tween with more than one loop plays its loops.
enum class LoopMode : uint8_t {
  Restart,  // every loop runs start -> end again
  Yoyo,     // loops alternate start -> end, end -> start (a count of 2 is there and back)
};

// Which clock drives a tween, fixed when it is created.
enum class TimeMode : uint8_t {
  Game,  // scaled game time: stops when the game is paused or slowed
  Real,  // unscaled real time: keeps going (menus over a paused game)
};

// Loops count meaning "never ends".
inline constexpr int kInfiniteLoops = -1;

// Lifecycle callbacks. Every tween that ends fires exactly one of onComplete
// (it reached its end, or was completed on purpose) or onKill (killed, or its
// target was destroyed); destroying the service fires neither.
struct TweenCallbacks {
  std::function<void()> onStart;         // once, when the delay is over, after the start value is read
  std::function<void()> onUpdate;        // after every update that moved the tween
  std::function<void()> onStepComplete;  // at the end of each loop, the last one included
  std::function<void()> onComplete;
  std::function<void()> onKill;
};

}  // namespace engine

template <>
struct std::hash<engine::TweenId> {
  size_t operator()(const engine::TweenId& id) const noexcept { return id.hash(); }
};
