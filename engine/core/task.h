#pragma once
// Async results for routines that await callbacks and time.
//
//   Promise<bool> p;                       // the callback side
//   network.load([p](bool ok) mutable { p.resolve(ok); });
//   Future<bool> f = p.future();
//   ...inside a routine:
//   Outcome<bool> r = co_await f.within(5.0, TimeSource::Real);
//   if (r.timedOut()) ...
//
// - Only the first completion counts (resolve or reject); later ones answer
//   false and change nothing.
// - co_await future yields the value or rethrows the failure in the awaiter.
//   co_await future.within(s, source) never throws: it answers an Outcome
//   (completed, failed or timed out) after at most s seconds of that time.
// - A failure that nobody observed (awaited, get(), outcome) by the time the
//   last Future and Promise are gone is reported to the unobserved-failure
//   handler (by default an engine console error). Cancellation (a Task whose
//   routine was stopped) is not reported.
// - Task<T> is a coroutine that yields a value; start it on a component
//   (Component::startTask) to get its Future<T>.
// Main thread only.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/routine.h"

namespace engine {

// The failure a stopped Task leaves in its Future.
struct TaskCancelled : std::runtime_error {
  TaskCancelled() : std::runtime_error("task cancelled") {}
};

// Replaces the handler of unobserved failures; answers the previous one.
using UnobservedFailureHandler = std::function<void(std::exception_ptr)>;
UnobservedFailureHandler setUnobservedFailureHandler(UnobservedFailureHandler handler);

std::string describe(const std::exception_ptr& error);

namespace detail {

void reportUnobserved(std::exception_ptr error);

struct TaskStateBase {
  bool done = false;
  bool failed = false;
  bool cancelled = false;
  mutable bool observed = false;
  std::exception_ptr error;
  ~TaskStateBase() {
    if (failed && !observed && !cancelled) reportUnobserved(error);
  }
};

template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

}  // namespace detail

template <class T>
struct Outcome {
  enum class Status { Completed, Failed, TimedOut } status = Status::TimedOut;
  std::optional<T> value;
  std::exception_ptr error;
  bool completed() const { return status == Status::Completed; }
  bool failed() const { return status == Status::Failed; }
  bool timedOut() const { return status == Status::TimedOut; }
  std::string errorMessage() const { return error ? describe(error) : std::string(); }
};
template <>
struct Outcome<void> {
  enum class Status { Completed, Failed, TimedOut } status = Status::TimedOut;
  std::exception_ptr error;
  bool completed() const { return status == Status::Completed; }
  bool failed() const { return status == Status::Failed; }
  bool timedOut() const { return status == Status::TimedOut; }
  std::string errorMessage() const { return error ? describe(error) : std::string(); }
};

template <class T>
class Future {
 public:
  Future() = default;
  bool valid() const { return static_cast<bool>(state_); }
  bool ready() const { return state_ && state_->done; }
  bool failed() const { return state_ && state_->failed; }
  std::exception_ptr error() const {
    if (!state_) return {};
    state_->observed = true;
    return state_->error;
  }

  // The value, or rethrows the failure. Only when ready().
  decltype(auto) get() const {
    if (!ready()) throw std::logic_error("future not ready");
    state_->observed = true;
    if (state_->failed) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return (*state_->value);
  }

  Outcome<T> outcome() const {
    Outcome<T> o;
    if (!ready()) return o;
    state_->observed = true;
    if (state_->failed) {
      o.status = Outcome<T>::Status::Failed;
      o.error = state_->error;
    } else {
      o.status = Outcome<T>::Status::Completed;
      if constexpr (!std::is_void_v<T>) o.value = *state_->value;
    }
    return o;
  }

  struct Awaiter {
    std::shared_ptr<detail::TaskState<T>> state;
    bool await_ready() const noexcept { return !state || state->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      auto s = state;
      h.promise().condition = [s] { return s->done; };
      h.promise().beginWait(detail::WaitKind::Condition);
    }
    decltype(auto) await_resume() const {
      if (!state) throw std::logic_error("awaiting an empty future");
      return Future(state).get();
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

  struct TimedAwaiter {
    std::shared_ptr<detail::TaskState<T>> state;
    double seconds;
    TimeSource source;
    bool await_ready() const noexcept { return !state || state->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      auto s = state;
      const Time* t = h.promise().scheduler ? &h.promise().scheduler->time() : nullptr;
      auto clock = [t, src = source] {
        if (!t) return 0.0;
        return src == TimeSource::Real ? t->realtimeSinceStartup : t->time;
      };
      double deadline = clock() + seconds;
      h.promise().condition = [s, clock, deadline] { return s->done || clock() >= deadline; };
      h.promise().beginWait(detail::WaitKind::Condition);
    }
    Outcome<T> await_resume() const {
      if (!state) {
        Outcome<T> o;
        o.status = Outcome<T>::Status::Failed;
        o.error = std::make_exception_ptr(std::logic_error("awaiting an empty future"));
        return o;
      }
      return Future(state).outcome();
    }
  };
  // Awaits at most `seconds` of `source` time; never throws.
  TimedAwaiter within(double seconds, TimeSource source = TimeSource::Real) const {
    return TimedAwaiter{state_, seconds, source};
  }

 private:
  template <class U> friend class Promise;
  explicit Future(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::TaskState<T>>()) {}
  Future<T> future() const { return Future<T>(state_); }
  bool done() const { return state_->done; }

  template <class U = T>
    requires(!std::is_void_v<U>)
  bool resolve(U value) {
    if (state_->done) return false;
    state_->value = std::move(value);
    state_->done = true;
    return true;
  }
  template <class U = T>
    requires std::is_void_v<U>
  bool resolve() {
    if (state_->done) return false;
    state_->done = true;
    return true;
  }
  bool reject(std::exception_ptr error) {
    if (state_->done) return false;
    state_->error = std::move(error);
    state_->failed = true;
    state_->done = true;
    return true;
  }
  bool reject(const std::string& message) { return reject(std::make_exception_ptr(std::runtime_error(message))); }
  bool cancel() {
    if (state_->done) return false;
    state_->cancelled = true;
    return reject(std::make_exception_ptr(TaskCancelled()));
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

namespace detail {
template <class T>
struct TaskPromiseBase : RoutinePromiseBase {
  Promise<T> result;
  ~TaskPromiseBase() { result.cancel(); }  // the routine was stopped before it returned
  void unhandled_exception() { result.reject(std::current_exception()); }
};
}  // namespace detail

template <class T>
class Task {
 public:
  struct promise_type : detail::TaskPromiseBase<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    void return_value(T v) { this->result.resolve(std::move(v)); }
  };
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { if (h_) h_.destroy(); }

  // Hands the coroutine to a scheduler; answers its result.
  Future<T> startOn(RoutineScheduler& s, Handle<Trackable> owner) {
    return startOn(s, std::move(owner), RoutineScheduler::Options());
  }
  Future<T> startOn(RoutineScheduler& s, Handle<Trackable> owner, RoutineScheduler::Options o) {
    if (!h_) return {};
    Future<T> f = h_.promise().result.future();
    s.startCoroutine(std::exchange(h_, {}), std::move(owner), std::move(o), 0);
    return f;
  }

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

template <>
struct Task<void>::promise_type : detail::TaskPromiseBase<void> {
  Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  void return_void() { this->result.resolve(); }
};

}  // namespace engine
