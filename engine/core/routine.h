#pragma once
// Timed routines: C++20 coroutines run by the engine's frame loop.
//
//   Routine Blink(Handle<Sprite> s) {
//     for (;;) {
//       co_await WaitSeconds{0.5};          // game time: stretched by the time scale, holds at 0
//       if (!s) co_return;
//       s->toggle();
//     }
//   }
//   component.startRoutine(Blink(sprite), "blink");
//
// Contract:
// - A routine runs at once, inside startRoutine, up to its first co_await.
// - It resumes on the main thread in the routine phase of a later frame
//   (after the frame steps, before the late steps); EndOfFrame resumes in
//   the end-of-frame phase. No wait resumes in the frame in which it began,
//   so a wait of 0 s ends in the next frame.
// - Awaitables: NextFrame, WaitSeconds (game time), WaitRealSeconds (real
//   time, ignores the time scale), EndOfFrame, WaitUntil (a condition checked
//   once per frame), another Routine (started as a child, awaited to its
//   end), a RoutineId (awaited to its end), a Future<T> (see task.h).
// - GCC 12 destroys a lambda's captures twice when the lambda is a
//   temporary inside the co_await expression: a WaitUntil whose lambda
//   captures anything with a destructor (a shared_ptr, a string) must be a
//   named local first:  WaitUntil done{[reply] { ... }}; co_await done;
// - A routine ends when its body returns, when it is stopped by name or id,
//   when its owning component is destroyed, or when the owner's scene object
//   is deactivated. Children end with their parent.
// - An exception that leaves a Routine body is logged as an error and ends
//   that routine only.
// - The Routine object is move-only and owns its coroutine until it is
//   started; once started the engine owns it. A Routine never started is
//   simply destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

enum class TimeSource { Game, Real };

// Identifies a started routine; stays valid (reads as finished) after the end.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, Condition, Routine };

struct RoutinePromiseBase {
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> condition;
  uint64_t awaited = 0;
  int64_t suspendFrame = 0;
  uint64_t suspendPhase = 0;
  RoutineScheduler* scheduler = nullptr;
  uint64_t id = 0;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }

  void beginWait(WaitKind kind);
};

}  // namespace detail

class Routine {
 public:
  struct promise_type : detail::RoutinePromiseBase {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { if (h_) h_.destroy(); }

  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a Routine starts it as a child of the awaiting routine.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  friend class RoutineScheduler;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }
  std::coroutine_handle<promise_type> h_;
};

struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.valid(); }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> parent);
  void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// ---- awaitables -----------------------------------------------------------

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { h.promise().beginWait(detail::WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { h.promise().beginWait(detail::WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};

// Seconds of game time (scaled).
struct WaitSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
  void await_resume() const noexcept {}
};

// Seconds of real time (unscaled).
struct WaitRealSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
  void await_resume() const noexcept {}
};

// Seconds of either time.
struct WaitForTime {
  double seconds;
  TimeSource source;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    if (source == TimeSource::Real) WaitRealSeconds{seconds}.await_suspend(h);
    else WaitSeconds{seconds}.await_suspend(h);
  }
  void await_resume() const noexcept {}
};
inline WaitForTime WaitFor(double seconds, TimeSource source) { return WaitForTime{seconds, source}; }

// Resumes in the first routine phase in which the condition holds
// (checked once per frame, never in the frame the wait began).
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    h.promise().condition = std::move(condition);
    h.promise().beginWait(detail::WaitKind::Condition);
  }
  void await_resume() const noexcept {}
};

// Awaits a routine started elsewhere until it ends.
struct WaitRoutine {
  RoutineId id;
  bool await_ready() const noexcept;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    h.promise().awaited = id.value;
    h.promise().beginWait(detail::WaitKind::Routine);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine

#include "engine/core/routine_scheduler.h"
