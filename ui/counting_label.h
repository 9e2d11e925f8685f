#pragma once
// CountingLabel: a UI text that counts up or down to a number in steps.
//
//   label->SetValue(0);
//   label->CountTo(120, 1.0f, [] { PlayCoinSound(); });   // 0, 12, 24, ... 120 over 1 s
//
// CountTo(target, time, onFinish): counts from the value shown to `target`
// in steps of `stepTime` (0.1 s of game time) over max(time, 0.1) seconds;
// each step adds (target - shown) / (time / stepTime) and the text shows
// the value truncated toward zero. The count ends when it reaches or
// passes the target or its time is up; the text then shows exactly the
// target and onFinish runs once. A new CountTo replaces a running count
// (it goes on from the value shown, and only its own onFinish runs).
// SetValue(v) shows v at once (a running count is not stopped: it ends on
// v at its next step).
//
// `lbCount` defaults to the Text on the label's own object when it starts.

#include <functional>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class ComponentRegistry;
class Text;
}  // namespace engine

namespace ink {

class CountingLabel : public engine::Component {
 public:
  std::string_view typeName() const override { return "CountingLabel"; }

  float totalCountTime = 1;
  float stepTime = 0.1f;
  int32_t targetValue = 0;
  float countValue = 0;
  float countTime = 0;
  engine::Handle<engine::Text> lbCount;
  bool isGrow = true;
  std::function<void()> onCountFinish;

  void SetValue(int value);
  void CountTo(int target, float timeCount, std::function<void()> onFinish = nullptr);

  // A count is running.
  bool IsCounting() const;

 protected:
  void start() override;

 private:
  engine::Routine Count();
  void ShowValue();
  engine::RoutineId m_Count;
};

void RegisterCountingLabel(engine::ComponentRegistry& registry);

}  // namespace ink
