#pragma once
// Inside the tween service: the timeline nodes. Use tween_service.h; this
// header is included by it only for the builder templates.
//
// Every node (a property tween, a sequence, a callback) has a timeline of
// its own: delay, then `loops` passes of passDuration() seconds. Only the
// service's top-level nodes keep a clock; a node in a sequence is told by
// its parent where its playhead moves (seek), so there is no per-step time
// to drift: whatever an update leaves over at a step boundary is simply
// where the playhead is in the next step.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/handle.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_id.h"
#include "engine/tween/tween_value.h"

namespace engine::tween_detail {

class TweenNode;

// One walk of one top-level node. A user callback may kill that node (or
// destroy its target) at any moment; the walk checks after every callback
// and stops.
struct RunContext {
  TweenNode* root = nullptr;
  bool targetLost = false;  // the root's own target went away mid-walk
  bool stopped() const;
};

class TweenNode {
 public:
  TweenNode() = default;
  virtual ~TweenNode() = default;
  TweenNode(const TweenNode&) = delete;
  TweenNode& operator=(const TweenNode&) = delete;

  // Length of one loop, seconds (0 for a callback).
  double passDuration() const { return length; }
  // Loops to play: >= 1, or -1 for never-ending. A never-ending node that
  // takes no time plays once.
  int64_t loopCount() const {
    if (loops < 0) return length > 0 ? -1 : 1;
    return loops > 1 ? loops : 1;
  }
  // delay + passDuration * loops; infinity when never-ending.
  double totalDuration() const {
    const int64_t n = loopCount();
    return n < 0 ? std::numeric_limits<double>::infinity() : delay + length * static_cast<double>(n);
  }

  // Moves the playhead on this node's timeline from `from` to `to` (both
  // clamped to [0, totalDuration]), applying values and firing callbacks.
  // `inclusive`: the start point has not been visited yet (events exactly at
  // `from` fire). `reverse` tells the direction when from == to. Backward
  // moves only happen inside a yoyo sequence; they rewind values and fire
  // callback steps, but not onStart / onStepComplete / onComplete.
  // Answers false when the walk must stop.
  bool seek(double from, double to, bool inclusive, bool reverse, RunContext& ctx);

  // Bound to a target that no longer exists.
  bool lostTarget() const { return bound && !target.get(); }

  // Settings (fixed once the node has been updated).
  double length = 0;  // one loop, seconds
  double delay = 0;
  int loops = 1;
  LoopMode loopMode = LoopMode::Restart;
  TimeMode timeMode = TimeMode::Game;
  double timeScale = 1;
  TweenId id;
  Handle<Trackable> target;
  bool bound = false;  // created for a target: a lost target stops it
  TweenCallbacks callbacks;

  // State, for top-level nodes kept by the service.
  double elapsed = 0;       // seconds on its own timeline, delay included
  bool firstVisit = true;   // time 0 not visited yet
  bool started = false;     // delay over, start value read
  bool dead = false;        // ended (completed or killed); swept later
  bool paused = false;
  bool active = false;      // moved from the pending list (has been updated)
  bool completing = false;  // being run to its end
  uint32_t slot = 0;

 protected:
  // The delay is over: read start values.
  virtual void begin() {}
  // The pass playhead moves from `from` to `to` (within [0, passDuration];
  // backward when from > to).
  virtual bool render(double from, double to, bool inclusive, bool reverse, RunContext& ctx) = 0;

  bool fire(const std::function<void()>& callback, RunContext& ctx) {
    if (callback) callback();
    return !ctx.stopped();
  }

 private:
  bool seekForward(double from, double to, bool inclusive, RunContext& ctx);
  bool seekBackward(double from, double to, bool inclusive, RunContext& ctx);
  bool renderPass(int64_t pass, double from, double to, bool inclusive, bool reverse, RunContext& ctx);
  // False when the walk must stop (root lost its target); `skip` when a
  // nested node lost its target and just sits out.
  bool checkTarget(RunContext& ctx, bool& skip);
};

inline bool RunContext::stopped() const { return root->dead || targetLost; }

template <class V>
concept CanOffset = requires(const V& v) { TweenValue<V>::offset(v, v); };

// Animates one value through a getter and a setter. The getter/setter get
// the target (nullptr for an unbound tween).
template <class V>
class PropertyTween final : public TweenNode {
 public:
  using Getter = std::function<V(Trackable*)>;
  using Setter = std::function<void(Trackable*, const V&)>;

  PropertyTween(Getter getter, Setter setter, const V& endValue, double seconds)
      : get(std::move(getter)), set(std::move(setter)), endSetting(endValue), end(endValue) {
    length = seconds;
  }

  V valueAt(double position, bool reverse) const {
    if (length <= 0) return reverse ? start : end;
    if (position >= length) return end;
    if (position <= 0) return start;
    const float t = static_cast<float>(position / length);
    const float k = customEase ? customEase(t) : engine::ease(curve, t);
    return TweenValue<V>::lerp(start, end, k);
  }

  Getter get;
  Setter set;
  V endSetting;  // as given: the end value, or the offset for a relative tween
  V start{};
  V end;
  bool hasFrom = false;
  bool relative = false;
  Ease curve = kDefaultEase;
  EaseFunction customEase;

 protected:
  void begin() override {
    Trackable* t = target.get();
    if (bound && !t) return;
    if (!hasFrom) start = get(t);
    end = endSetting;
    if constexpr (CanOffset<V>) {
      if (relative) end = TweenValue<V>::offset(start, endSetting);
    }
  }

  bool render(double, double to, bool, bool reverse, RunContext& ctx) override {
    Trackable* t = target.get();
    if (bound && !t) {
      if (this == ctx.root) ctx.targetLost = true;
      return this != ctx.root;
    }
    set(t, valueAt(to, reverse));
    return !ctx.stopped();
  }
};

// A timeline of child nodes placed at start times.
class SequenceNode final : public TweenNode {
 public:
  struct Child {
    double start;
    std::unique_ptr<TweenNode> node;
  };

  // Places a child at `at` seconds; children stay ordered by start time
  // (ties keep the order they were added in).
  void add(double at, std::unique_ptr<TweenNode> node);
  void extend(double to) { length = std::max(length, to); }

  std::vector<Child> children;  // length: the end of the last child or interval
  double lastStart = 0;  // where the last thing added starts (join goes there)

 protected:
  bool render(double from, double to, bool inclusive, bool reverse, RunContext& ctx) override;

 private:
  // One stretch with no child start or end strictly inside it.
  bool walk(double from, double to, bool inclusive, bool forward, RunContext& ctx);
};

// Calls a function when the playhead passes it (a delayed call on its own).
class CallbackNode final : public TweenNode {
 public:
  explicit CallbackNode(std::function<void()> function) : call(std::move(function)) {}
  std::function<void()> call;

 protected:
  bool render(double, double, bool, bool, RunContext& ctx) override { return fire(call, ctx); }
};

}  // namespace engine::tween_detail
