#pragma once
// Components: the behaviour attached to scene objects.
//
// Lifecycle, in the order the engine calls it (all on the main thread):
//   awake()            once, when the component is added or its template is
//                      instantiated, if the object is active in the
//                      hierarchy; otherwise at the object's first activation.
//   onEnable()         after awake, and whenever the component or its object
//                      becomes enabled/active again.
//   start()            once, before the component's first frame step (in the
//                      frame-step phase of the first frame in which it is
//                      enabled; one added during a frame step starts next frame).
//   fixedUpdate()      every physics step (fixed 0.02 s of game time).
//   update()           every frame.
//   lateUpdate()       every frame, after the routines.
//   onDisable()        when disabled, when its object is deactivated, and
//                      before onDestroy.
//   onDestroy()        once, when destroyed (only if awake ran).
//   onApplicationPause(bool) / onApplicationFocus(bool) / onApplicationQuit()
//                      app-level hooks, delivered to every enabled component.
// Deactivating an object disables its components and stops their routines
// (named timers carry on); reactivating enables them again.
//
// A component is owned by its scene object. Everything else refers to it
// through Handle<T>: `auto h = handle<MyComponent>();`.

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/base/handle.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"

namespace engine {

class SceneObject;
class Transform;
class World;

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  // The registered type name ("SpriteRenderer"); empty for unregistered types.
  virtual std::string_view typeName() const { return {}; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, awake and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  // ---- timed routines ----
  RoutineId startRoutine(Routine routine, std::string name = {});
  template <class T>
  Future<T> startTask(Task<T> task, std::string name = {});
  void stopRoutine(RoutineId id);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();

  // ---- named cancellable timers ----
  // Runs `action` after `delay` seconds of that time. Several timers may
  // share a name. Timers carry on while the object is inactive and end
  // with the component.
  void schedule(std::string name, double delay, std::function<void()> action, TimeSource source = TimeSource::Game);
  // Cancels every pending timer of that name.
  void cancelScheduled(std::string_view name);
  void cancelAllScheduled();
  bool isScheduled(std::string_view name) const;

 protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationFocus(bool /*focused*/) {}
  virtual void onApplicationQuit() {}

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* object_ = nullptr;  // the owner; set on creation, never changes
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool callbacksEnabled_ = false;  // onEnable delivered, onDisable not yet
  bool destroyed_ = false;
  bool destroyPending_ = false;
  int updateSlot_ = -1;
};

}  // namespace engine
