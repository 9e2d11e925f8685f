/*
 * Carries work from any thread to the main thread. Each queueing call wraps its work in a closure
 * and posts it to one static queue, which update() drains. The closure, not the caller, tests the
 * target and calls RunGuarded, so those checks happen at run time on the main thread. The instance
 * handle just tracks the dispatcher; queueing never reads it.
 */
#include "utils/main_thread_executor.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

engine::MainThreadQueue& MainThreadExecutor::Queue() {
  static engine::MainThreadQueue queue;
  return queue;
}

void MainThreadExecutor::Initialize() {
  if (IsActive()) return;
  engine::World* w = engine::World::current();
  if (!w) return;
  engine::SceneObject& o = w->createObject("MainThreadExecutor");
  w->dontDestroyOnLoad(o);
  MainThreadExecutor& created = o.addComponent<MainThreadExecutor>();
  // Set here as well as in onEnable(), so IsActive() holds on return whether or not onEnable() has
  // run by then.
  instance = &created;
}

bool MainThreadExecutor::IsActive() {
  MainThreadExecutor* live = instance.get();
  // The handle can still resolve while the scene object is already marked destroyed; counting that
  // as active would stop Initialize() from making a replacement.
  return live && !live->gameObject().destroyed();
}

void MainThreadExecutor::ExecuteInUpdate(engine::Handle<engine::Trackable> target, Action action) {
  if (!action) return;
  Queue().post([target = std::move(target), action = std::move(action)] {
    if (!target) return;
    RunGuarded(action);
  });
}

void MainThreadExecutor::ExecuteInUpdate(Action action) {
  if (!action) return;
  // Kept until the frame step so that it is released on the main thread too.
  Queue().post([action = std::move(action)] {
    SimpleLog::LogWarning("MainThreadExecutor: skipped an action bound to no object");
  });
}

void MainThreadExecutor::InvokeInUpdate(Event event) {
  if (event.empty()) return;
  Queue().post([event = std::move(event)] {
    for (const auto& listener : event) {
      // Calling an empty std::function throws std::bad_function_call, so an empty entry is passed
      // over instead of being logged as an error.
      if (listener) RunGuarded(listener);
    }
  });
}

void MainThreadExecutor::InvokeInUpdate(engine::Handle<engine::Trackable> target, Event event) {
  if (event.empty()) return;
  Queue().post([target = std::move(target), event = std::move(event)] {
    for (const auto& listener : event) {
      // Tested before each listener, not once: if the first of three destroys the target, the
      // other two are skipped.
      if (!target) return;  // a listener may have destroyed it
      if (listener) RunGuarded(listener);
    }
  });
}

void MainThreadExecutor::RunGuarded(const Action& action) {
  try {
    action();
  } catch (const std::exception& e) {
    engine::console::error("MainThreadExecutor error:" + std::string(e.what()));
  } catch (...) {
    engine::console::error("MainThreadExecutor error:unknown error");
  }
}

void MainThreadExecutor::awake() { world().dontDestroyOnLoad(gameObject()); }

void MainThreadExecutor::onEnable() {
  // A dispatcher already registered keeps its place; a second enabled one still drains the same
  // queue.
  if (!instance) instance = this;
}

void MainThreadExecutor::update() { Queue().drain(); }

void MainThreadExecutor::onDisable() {
  // A second dispatcher being disabled must not clear the handle of the registered one.
  if (instance.get() == this) instance.reset();
}

void RegisterMainThreadExecutor(engine::ComponentRegistry& registry) {
  registry.add<MainThreadExecutor>("MainThreadExecutor");
}

}  // namespace ink
