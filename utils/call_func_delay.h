#pragma once
// CallFuncDelay: runs an action once, later, on the main thread.
//
//   CallFuncDelay::CallFunc(0.5f, false, [] { ShowPopup(); });        // 0.5 s of game time
//   CallFuncDelay::CallFunc(1.0f, true, this, [this] { Reveal(); });  // 1 s of real time, only while `this` lives
//
// Time: `delay` is in seconds. With isRealTime false it is scaled game time:
// stretched by the time scale (at 0.5 it lasts twice as long) and frozen
// while the scale is 0. With isRealTime true it is unscaled real time and
// runs on while the game time is frozen.
//
// Order of calls:
// - CallFunc never runs the action inside the call, not even for a delay of
//   0 (or less): the earliest is the routine phase of the next frame.
// - When the delay is over the action runs once, if it is set. An empty
//   action waits and then does nothing.
// - The bound form takes the target the action belongs to (any Trackable,
//   usually the component that schedules it) and skips the action when the
//   target has been destroyed by the time it falls due, or was none.
// - An action that throws is caught and logged through SimpleLog as
//   "<color=red>CallFuncDelay error:<message></color>" (silent unless
//   Constants::TEST_MODE); it is not retried and later calls are unaffected.
// - Two calls due in the same frame run in the order they were scheduled.
// - Nothing cancels a scheduled call.
//
// Lifetime: the pending calls are routines of the one CallFuncDelay
// component (scene object "CallFuncDelay", in the persistent scene), not of
// the scene that scheduled them, so they survive scene loads. The instance
// is made on the first call and lives until the World ends; a later
// CallFuncDelay component (from a scene, say) destroys its own scene object
// in awake(). Main thread only; needs a running World (without one CallFunc
// drops the call and getInstance() answers null).

#include <functional>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class CallFuncDelay : public engine::Component {
 public:
  std::string_view typeName() const override { return "CallFuncDelay"; }

  static inline engine::Handle<CallFuncDelay> instance;

  // The registered instance, else one found in the loaded scenes, else a
  // new scene object with one (named "CallFuncDelay" by its awake()).
  static CallFuncDelay* getInstance();

  // Runs `function` after `delay` seconds (real time when isRealTime).
  static void CallFunc(float delay, bool isRealTime, std::function<void()> function);
  // The same, skipped when `target` is none by the time it falls due.
  static void CallFunc(float delay, bool isRealTime, engine::Handle<engine::Trackable> target,
                       std::function<void()> function);

 protected:
  void awake() override;

 private:
  static void Schedule(float delay, bool isRealTime, bool bound, engine::Handle<engine::Trackable> target,
                       std::function<void()> function);
  static engine::Routine DelayRoutine(float delay, bool isRealTime, bool bound,
                                      engine::Handle<engine::Trackable> target, std::function<void()> function);
};

void RegisterCallFuncDelay(engine::ComponentRegistry& registry);

}  // namespace ink
