#pragma once
// MainThreadExecutor: other threads hand actions to the main thread, which
// runs them in the frame step of the dispatcher component.
//
//   // on the main thread, when the callback is set up:
//   engine::Handle<engine::Trackable> owner = this;
//   // later, on any thread:
//   MainThreadExecutor::ExecuteInUpdate(owner, [owner] { ... });
//
// Threads:
// - ExecuteInUpdate / InvokeInUpdate may be called from any thread. They
//   append to one process-wide queue (a function-local static: it exists
//   before any dispatcher and outlives every one) under its lock and never
//   run anything themselves.
// - The target handle is a main-thread value: take it on the main thread
//   and pass a copy to the worker; the worker only carries it (never reads
//   it) and the dispatcher reads it on the main thread.
// - Threads that queue must be done before the process leaves main().
//
// Frame step (update() of an enabled dispatcher, main thread): an idle step
// is one atomic load, no lock, no allocation. Otherwise the queue is taken
// whole under the lock and, outside it, run first queued first run (across
// threads, in the order the lock was obtained). For each action:
// - bound to a target that is none by now (destroyed, or never set): skipped;
// - queued without a target: never run; a SimpleLog warning says so;
// - an action that throws is caught and written to the engine console as
//   an error in every build ("MainThreadExecutor error:<message>"); the
//   rest still run.
// Actions queued while the step runs (by an action, or by another thread)
// run in the next frame.
//
// Lifetime: Initialize() makes the dispatcher ("MainThreadExecutor", in the
// persistent scene); nothing runs before it exists, actions wait in the
// queue and run in its first frame step. Disabling the dispatcher clears
// `instance`, so a later Initialize() makes a fresh one. Main thread only
// for Initialize() and IsActive().

#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
class MainThreadQueue;
}  // namespace engine

namespace ink {

class MainThreadExecutor : public engine::Component {
 public:
  using Action = std::function<void()>;
  // A list of listeners without arguments, invoked in order.
  using Event = std::vector<std::function<void()>>;

  std::string_view typeName() const override { return "MainThreadExecutor"; }

  static inline engine::Handle<MainThreadExecutor> instance;

  // Makes the dispatcher unless one is active. Needs a running World.
  static void Initialize();
  // `instance` is set and its scene object still exists.
  static bool IsActive();

  // Any thread. Runs `action` in the next frame step unless `target` is none by then.
  static void ExecuteInUpdate(engine::Handle<engine::Trackable> target, Action action);
  // Any thread. Queued, but an action bound to no object is never run.
  static void ExecuteInUpdate(Action action);
  // Any thread. Invokes a copy of the listeners in the next frame step (a
  // throwing listener is logged and the others still run); the bound form
  // skips them when `target` is none by then.
  static void InvokeInUpdate(Event event);
  static void InvokeInUpdate(engine::Handle<engine::Trackable> target, Event event);

 protected:
  void awake() override;
  void onEnable() override;
  void update() override;
  void onDisable() override;

 private:
  static engine::MainThreadQueue& Queue();
  static void RunGuarded(const Action& action);
};

void RegisterMainThreadExecutor(engine::ComponentRegistry& registry);

}  // namespace ink
