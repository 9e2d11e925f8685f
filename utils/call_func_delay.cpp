/*
 * Runs delayed actions as coroutines owned by a single persistent component. Both CallFunc forms
 * go through Schedule, which obtains that component from getInstance and starts DelayRoutine on
 * it; the routine waits, checks the action and its target, then calls it. The static `instance`
 * handle is shared by getInstance and awake, which together keep one live component.
 */
#include "utils/call_func_delay.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"
#include "utils/string_logging_extensions.h"

namespace ink {

namespace {

void LogError(std::string_view message) {
  SimpleLog::Log(StringLoggingExtensions::Colored("CallFuncDelay error:" + std::string(message), "red"));
}

}  // namespace

CallFuncDelay* CallFuncDelay::getInstance() {
  if (CallFuncDelay* live = instance.get()) return live;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  // One found in the scenes, but not a duplicate that is already on its way out.
  for (CallFuncDelay* found : w->findObjectsOfType<CallFuncDelay>(true)) {
    // A duplicate rejected by awake() can still turn up in the search; adopting it would lose its
    // routines when it is destroyed.
    if (found->gameObject().destroyPending()) continue;
    instance = found;
    return found;
  }
  CallFuncDelay& created = w->createObject("CallFuncDelay").addComponent<CallFuncDelay>();
  instance = &created;  // awake() has registered it already; this covers an inactive scene
  return &created;
}

void CallFuncDelay::awake() {
  // The first component to wake keeps the role. One already adopted by getInstance() finds itself
  // in `instance` and carries on.
  if (CallFuncDelay* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  gameObject().setName("CallFuncDelay");
}

void CallFuncDelay::CallFunc(float delay, bool isRealTime, std::function<void()> function) {
  Schedule(delay, isRealTime, false, {}, std::move(function));
}

void CallFuncDelay::CallFunc(float delay, bool isRealTime, engine::Handle<engine::Trackable> target,
                             std::function<void()> function) {
  Schedule(delay, isRealTime, true, std::move(target), std::move(function));
}

void CallFuncDelay::Schedule(float delay, bool isRealTime, bool bound, engine::Handle<engine::Trackable> target,
                             std::function<void()> function) {
  CallFuncDelay* self = getInstance();
  if (!self) return;
  // The arguments are moved into by-value coroutine parameters, so they live in the coroutine's
  // frame after this call returns; reference parameters would dangle.
  self->startRoutine(DelayRoutine(delay, isRealTime, bound, std::move(target), std::move(function)));
}

engine::Routine CallFuncDelay::DelayRoutine(float delay, bool isRealTime, bool bound,
                                            engine::Handle<engine::Trackable> target,
                                            std::function<void()> function) {
  // Negative delays become 0, and so does NaN, because the comparison is false for it.
  const double seconds = delay > 0 ? static_cast<double>(delay) : 0.0;
  if (isRealTime) {
    co_await engine::WaitRealSeconds{seconds};
  } else {
    co_await engine::WaitSeconds{seconds};
  }
  if (!function) co_return;
  // Tested after the wait, since the target may die meanwhile. `bound` separates a call that never
  // had a target, which must run, from one whose target is gone.
  if (bound && !target) co_return;
  try {
    function();
  } catch (const std::exception& e) {
    LogError(e.what());
  } catch (...) {
    LogError("unknown error");
  }
}

void RegisterCallFuncDelay(engine::ComponentRegistry& registry) { registry.add<CallFuncDelay>("CallFuncDelay"); }

}  // namespace ink
