/*
 * Forwards a component's enabling, routines and timers to its world. Routines and timers share one
 * scheduler and are started with a handle to this component, then found again by its instance id.
 */
#include "engine/core/component.h"

#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool on) {
  // Returning early when nothing changes spares the world a repeated notification.
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  world().onComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && awoken_ && !destroyed_ && object_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine, std::string name) {
  if (destroyed_) return {};
  // Only routines are refused on an inactive object; schedule has no such check. The caller gets
  // an empty id.
  if (!object_->activeInHierarchy()) {
    console::warning("cannot start routine '" + name + "' on inactive object '" + object_->name() + "'");
    return {};
  }
  RoutineScheduler::Options o;
  o.name = std::move(name);
  return world().routines().start(std::move(routine), handle<Component>(), std::move(o));
}

void Component::stopRoutine(RoutineId id) { world().routines().stop(id); }

void Component::stopRoutine(std::string_view name) { world().routines().stopNamed(instanceId(), name); }

void Component::stopAllRoutines() { world().routines().stopOwnedBy(instanceId(), false); }

namespace {
// The parameters are taken by value because the coroutine outlives the call that starts it, and
// its frame must hold its own copy of the action.
Routine timerRoutine(double delay, TimeSource source, std::function<void()> action) {
  co_await WaitFor(delay, source);
  if (action) action();
}
}  // namespace

void Component::schedule(std::string name, double delay, std::function<void()> action, TimeSource source) {
  if (destroyed_) return;
  RoutineScheduler::Options o;
  o.name = std::move(name);
  // Marks the entry as a timer, which sets it apart from a routine of the same name.
  o.timer = true;
  world().routines().start(timerRoutine(delay, source, std::move(action)), handle<Component>(), std::move(o));
}

void Component::cancelScheduled(std::string_view name) { world().routines().stopNamed(instanceId(), name, true); }

void Component::cancelAllScheduled() {
  world().routines().stopTimersOf(instanceId());
}

bool Component::isScheduled(std::string_view name) const {
  return object_->world().routines().hasNamed(instanceId(), name, true);
}

}  // namespace engine
