#pragma once
// The tween service: animates values over time through getter/setter
// functions, on its own, in sequences, on game or real time.
//
//   TweenService tweens;
//   tweens.to<Vec3>(transform, &Transform::position, &Transform::setPosition, Vec3{0, 4}, 0.3f)
//       .ease(Ease::OutBack)
//       .onComplete([] { ... });
//   ...
//   tweens.update(gameDelta, realDelta);  // once a frame
//
// Lifecycle:
// - A tween is created by to() / sequence() / delayedCall() and configured
//   through the builder right away. It starts on the next update(): tweens
//   created during an update (say from an onComplete) are not touched by
//   that update. Settings can only be changed before that first update.
// - Each update moves a tween by its clock (TimeMode::Game: gameDelta,
//   TimeMode::Real: realDelta) times the service speed times its own time
//   scale. Time is seconds. A tween keeps its position on its timeline and
//   values are computed from it, so fixed steps of any size land on the
//   same values, and time left over at the end of one step of a sequence is
//   spent in the next.
// - The start value is read by the getter when the delay is over (on the
//   first update that gets there), unless an explicit from() is given, and
//   onStart fires. From then on every update calls the setter once with the
//   value for its position (more often if it crosses loop ends); the end
//   value is written exactly on the last update, whatever the ease.
// - A tween bound to a target (a Handle to a Trackable) whose target is
//   destroyed stops at its next update, or at once if it notices during an
//   update: the setter is not called again, onComplete does not fire, onKill
//   does. Inside a sequence, a step whose target is gone just sits out.
// - It ends by completing (onComplete) or by being killed (onKill); never
//   both. kill(..., complete = true) runs the rest of its timeline at once:
//   every value, step callback and loop still to come happens, in order, and
//   onComplete fires. A never-ending tween is completed at the end of its
//   current loop.
// - Callbacks may create, kill and complete tweens freely. Kills apply at
//   once (the tween reads as ended, its onKill fires, and it is not walked
//   again); completions asked for during an update run right after that
//   update's walk. Removal from the lists happens only after the outermost
//   service call returns; the tween list is never changed while walked.
//   Do not call update() from a callback (ignored) or destroy the service
//   from one.
// - Destroying the service drops every tween without firing callbacks.
//
// Tweens and handles are main-thread only.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/handle.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_id.h"
#include "engine/tween/tween_node.h"
#include "engine/tween/tween_value.h"

namespace engine {

class TweenService;

// A reference to one tween (or sequence) by id: safe to keep, copy and use
// after the tween has ended or the service is gone (it then reads as ended
// and does nothing). A tween appended to a sequence is played by the
// sequence: its own handle reads as ended from then on.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Not ended yet (waiting, running or paused).
  bool alive() const;
  // Alive and not paused.
  bool isPlaying() const;
  bool isPaused() const;
  explicit operator bool() const { return alive(); }

  // Ends it: onKill, or with complete = true, its end state and onComplete.
  void kill(bool complete = false) const;
  void complete() const { kill(true); }
  void pause() const;
  void resume() const;

  // Seconds it has run on its own timeline, delay included (0 once ended).
  double elapsed() const;

  friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
    return a.key_ == b.key_ && a.service_ == b.service_;
  }

 protected:
  friend class TweenService;
  friend class SequenceBuilder;
  TweenHandle(TweenService* service, uint64_t key);
  TweenService* service() const { return service_.get(); }
  tween_detail::TweenNode* editable() const;

  Handle<TweenService> service_;
  uint64_t key_ = 0;
};

// Settings every kind of tween has. Each call returns the builder, for
// chaining; calls after the tween's first update are ignored (with a warning).
template <class Self>
class BasicTweenBuilder : public TweenHandle {
 public:
  BasicTweenBuilder() = default;

  // Seconds to wait before starting (after the first update that sees it).
  Self& delay(float seconds) {
    return edit([&](tween_detail::TweenNode& n) { n.delay = std::max(0.0, static_cast<double>(seconds)); });
  }
  // Loops: a count >= 1, or kInfiniteLoops. Yoyo counts each way as a loop.
  // In a sequence a never-ending step plays once.
  Self& loops(int count, LoopMode mode = LoopMode::Restart) {
    return edit([&](tween_detail::TweenNode& n) {
      n.loops = count == 0 ? 1 : count;
      n.loopMode = mode;
    });
  }
  Self& id(TweenId value) {
    return edit([&](tween_detail::TweenNode& n) { n.id = std::move(value); });
  }
  // Binds to a target: killTarget() / isTweeningTarget() find it, and it
  // stops when the target is destroyed. to() with a target does this already.
  template <class T>
  Self& target(Handle<T> object) {
    return edit([&](tween_detail::TweenNode& n) {
      n.target = Handle<Trackable>(object);
      n.bound = true;
    });
  }
  template <class T>
    requires std::derived_from<T, Trackable>
  Self& target(T* object) {
    return target(Handle<T>(object));
  }
  Self& timeMode(TimeMode mode) {
    return edit([&](tween_detail::TweenNode& n) { n.timeMode = mode; });
  }
  // Runs on unscaled real time (keeps going while the game is paused).
  Self& realTime(bool on = true) { return timeMode(on ? TimeMode::Real : TimeMode::Game); }
  // Speed of this tween on top of the service speed (0 holds it).
  Self& timeScale(float scale) {
    return edit([&](tween_detail::TweenNode& n) { n.timeScale = std::max(0.0, static_cast<double>(scale)); });
  }
  // Starts paused; resume() through a handle.
  Self& paused(bool on = true) {
    return edit([&](tween_detail::TweenNode& n) { n.paused = on; });
  }

  Self& onStart(std::function<void()> f) { return callback(&TweenCallbacks::onStart, std::move(f)); }
  Self& onUpdate(std::function<void()> f) { return callback(&TweenCallbacks::onUpdate, std::move(f)); }
  Self& onStepComplete(std::function<void()> f) { return callback(&TweenCallbacks::onStepComplete, std::move(f)); }
  Self& onComplete(std::function<void()> f) { return callback(&TweenCallbacks::onComplete, std::move(f)); }
  Self& onKill(std::function<void()> f) { return callback(&TweenCallbacks::onKill, std::move(f)); }

 protected:
  BasicTweenBuilder(TweenService* service, uint64_t key) : TweenHandle(service, key) {}

  template <class F>
  Self& edit(F&& change) {
    if (tween_detail::TweenNode* n = editable()) change(*n);
    return static_cast<Self&>(*this);
  }
  Self& callback(std::function<void()> TweenCallbacks::*slot, std::function<void()> f) {
    return edit([&](tween_detail::TweenNode& n) { n.callbacks.*slot = std::move(f); });
  }
};

// Builder of a value tween.
template <class V>
class TweenBuilder : public BasicTweenBuilder<TweenBuilder<V>> {
 public:
  TweenBuilder() = default;

  // Starts from this value instead of reading the getter.
  TweenBuilder& from(const V& value) {
    return this->edit([&](tween_detail::TweenNode& n) {
      auto& t = static_cast<tween_detail::PropertyTween<V>&>(n);
      t.start = value;
      t.hasFrom = true;
    });
  }
  // The end value given is an offset from the start value.
  TweenBuilder& relative(bool on = true) {
    static_assert(tween_detail::CanOffset<V>, "relative tweens need operator+ or a TweenValue<V>::offset");
    return this->edit([&](tween_detail::TweenNode& n) { static_cast<tween_detail::PropertyTween<V>&>(n).relative = on; });
  }
  TweenBuilder& ease(Ease curve) {
    return this->edit([&](tween_detail::TweenNode& n) {
      auto& t = static_cast<tween_detail::PropertyTween<V>&>(n);
      t.curve = curve;
      t.customEase = nullptr;
    });
  }
  TweenBuilder& ease(EaseFunction curve) {
    return this->edit([&](tween_detail::TweenNode& n) {
      static_cast<tween_detail::PropertyTween<V>&>(n).customEase = std::move(curve);
    });
  }

 private:
  friend class TweenService;
  TweenBuilder(TweenService* service, uint64_t key) : BasicTweenBuilder<TweenBuilder<V>>(service, key) {}
};

// Builder of a delayed call.
class CallBuilder : public BasicTweenBuilder<CallBuilder> {
 public:
  CallBuilder() = default;

 private:
  friend class TweenService;
  CallBuilder(TweenService* service, uint64_t key) : BasicTweenBuilder<CallBuilder>(service, key) {}
};

// Builder of a sequence: a timeline of tweens, intervals and callbacks.
// Steps go in while the sequence and the step are both new (created since
// the last update, e.g. in the same statement); a step must not be used
// elsewhere afterwards. A step keeps its delay, loops (a never-ending step
// plays once), ease, target and callbacks; it runs on the sequence's clock,
// so its own time mode, time scale, pause and id no longer count. When a
// long update crosses step boundaries the walk is cut at each of them, so
// events come in time order; a step's setter and onUpdate may then run more
// than once in that update.
class SequenceBuilder : public BasicTweenBuilder<SequenceBuilder> {
 public:
  SequenceBuilder() = default;

  // After everything so far.
  SequenceBuilder& append(const TweenHandle& step);
  // Alongside the last thing added (same start time).
  SequenceBuilder& join(const TweenHandle& step);
  // At `seconds` from the start of the sequence.
  SequenceBuilder& insert(float seconds, const TweenHandle& step);
  SequenceBuilder& appendInterval(float seconds);
  SequenceBuilder& appendCallback(std::function<void()> f);
  SequenceBuilder& insertCallback(float seconds, std::function<void()> f);

  // Length of one loop so far, seconds.
  double duration() const;

 private:
  friend class TweenService;
  SequenceBuilder(TweenService* service, uint64_t key) : BasicTweenBuilder<SequenceBuilder>(service, key) {}
  SequenceBuilder& place(const TweenHandle& step, int where, float seconds);
};

class TweenService : public Trackable {
 public:
  TweenService() = default;
  ~TweenService() override;
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  // Tweens a value of `target` to `end` over `seconds`. get(T&) reads the
  // value, set(T&, V) writes it: lambdas or member function pointers.
  template <class V, class T, class Get, class Set>
    requires std::derived_from<T, Trackable> && std::invocable<Get&, T&> && std::invocable<Set&, T&, const V&>
  TweenBuilder<V> to(Handle<T> target, Get get, Set set, const V& end, float seconds) {
    auto node = std::make_unique<tween_detail::PropertyTween<V>>(
        [g = std::move(get)](Trackable* t) -> V { return static_cast<V>(std::invoke(g, *static_cast<T*>(t))); },
        [s = std::move(set)](Trackable* t, const V& v) { std::invoke(s, *static_cast<T*>(t), v); }, end,
        std::max(0.0, static_cast<double>(seconds)));
    node->target = Handle<Trackable>(target);
    node->bound = true;
    return TweenBuilder<V>(this, add(std::move(node)));
  }
  template <class V, class T, class Get, class Set>
    requires std::derived_from<T, Trackable> && std::invocable<Get&, T&> && std::invocable<Set&, T&, const V&>
  TweenBuilder<V> to(T* target, Get get, Set set, const V& end, float seconds) {
    return to<V>(Handle<T>(target), std::move(get), std::move(set), end, seconds);
  }
  // A tween with no target: get() and set(V) reach the value themselves and
  // must stay valid while it runs (bind it with target() when they point
  // into an object).
  template <class V, class Get, class Set>
    requires std::invocable<Get&> && std::invocable<Set&, const V&>
  TweenBuilder<V> to(Get get, Set set, const V& end, float seconds) {
    auto node = std::make_unique<tween_detail::PropertyTween<V>>(
        [g = std::move(get)](Trackable*) -> V { return static_cast<V>(std::invoke(g)); },
        [s = std::move(set)](Trackable*, const V& v) { std::invoke(s, v); }, end,
        std::max(0.0, static_cast<double>(seconds)));
    return TweenBuilder<V>(this, add(std::move(node)));
  }

  // An empty sequence to fill with append/join/insert.
  SequenceBuilder sequence();
  // Calls `f` after `seconds`.
  CallBuilder delayedCall(float seconds, std::function<void()> f);

  // Advances every tween; once a frame, main thread. Seconds; negative
  // deltas count as 0.
  void update(float gameDelta, float realDelta);

  // Speed factor on every tween, both clocks (1 = normal, 0 = held).
  void setSpeed(float factor);
  float speed() const { return speed_; }

  // Ends matching tweens (top-level ones: steps inside a sequence go with
  // their sequence). Answers how many it ended or scheduled to complete.
  int kill(const TweenId& id, bool complete = false);
  int kill(const TweenHandle& tween, bool complete = false);
  int killTarget(const Trackable* target, bool complete = false);
  template <class T>
  int killTarget(const Handle<T>& target, bool complete = false) {
    return killTarget(static_cast<const Trackable*>(target.get()), complete);
  }
  int killAll(bool complete = false);

  bool isTweening(const TweenId& id) const;
  bool isTweeningTarget(const Trackable* target) const;
  template <class T>
  bool isTweeningTarget(const Handle<T>& target) const {
    return isTweeningTarget(static_cast<const Trackable*>(target.get()));
  }
  // Live top-level tweens and sequences (waiting, running or paused).
  int count() const { return live_; }

 private:
  friend class TweenHandle;
  friend class SequenceBuilder;
  using Node = tween_detail::TweenNode;

  struct Slot {
    uint32_t generation = 1;
    Node* node = nullptr;
  };
  // Keeps the lists still while user code may run; sweeps when the
  // outermost call returns.
  class Busy;

  uint64_t add(std::unique_ptr<Node> node);
  Node* find(uint64_t key) const;
  Node* editable(uint64_t key) const;
  void release(Node& node);
  void advance(Node& node, double dt);
  void killNode(Node& node);
  void completeNode(Node& node);
  void requestComplete(Node& node);
  template <class Match>
  int killMatching(Match match, bool complete);
  template <class Match>
  bool anyMatching(Match match) const;
  bool adopt(uint64_t sequenceKey, uint64_t stepKey, int where, double seconds);
  void sweep();

  std::vector<std::unique_ptr<Node>> active_;   // walked by update()
  std::vector<std::unique_ptr<Node>> pending_;  // created since the last update began
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint64_t> deferredCompletes_;
  float speed_ = 1;
  int live_ = 0;
  int depth_ = 0;
  bool walking_ = false;
  bool garbage_ = false;
};

}  // namespace engine
