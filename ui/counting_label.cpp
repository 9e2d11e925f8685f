/*
 * Steps a number toward a target and writes it into a Text. CountTo() sets up the shared fields
 * and starts the Count() routine, which changes countValue and calls ShowValue() after each wait.
 * SetValue() writes the same fields directly, so a running count sees the new target at its next
 * step.
 */
#include "ui/counting_label.h"

#include <algorithm>
#include <string>

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace ink {

void CountingLabel::start() {
  if (lbCount.empty()) lbCount = gameObject().getComponent<engine::Text>();
}

void CountingLabel::ShowValue() {
  if (lbCount.empty()) lbCount = gameObject().getComponent<engine::Text>();
  if (engine::Text* t = lbCount.get()) t->text = std::to_string(static_cast<int>(countValue));
}

void CountingLabel::SetValue(int value) {
  targetValue = value;
  countValue = static_cast<float>(value);
  ShowValue();
}

bool CountingLabel::IsCounting() const { return m_Count && world().routines().isRunning(m_Count); }

void CountingLabel::CountTo(int target, float timeCount, std::function<void()> onFinish) {
  onCountFinish = std::move(onFinish);
  countTime = 0;
  isGrow = targetValue < target;
  targetValue = target;
  totalCountTime = std::max(timeCount, 0.1f);
  // The old routine must stop first, since both would add their steps to the same countValue.
  if (m_Count) stopRoutine(m_Count);
  m_Count = startRoutine(Count(), "count");
}

engine::Routine CountingLabel::Count() {
  // Fixed for the whole count: from 0 to 10 in 0.25 s with stepTime 0.1 it is 10 / 2.5 = 4.
  const float step = (static_cast<float>(targetValue) - countValue) / (totalCountTime / stepTime);
  for (;;) {
    co_await engine::WaitSeconds{static_cast<double>(stepTime)};
    countValue += step;
    countTime += stepTime;
    const bool done = (isGrow && countValue >= static_cast<float>(targetValue)) ||
                      (!isGrow && countValue <= static_cast<float>(targetValue)) || countTime >= totalCountTime;
    if (done) {
      // The last step can overshoot: 4, 8, 12 is shown as 4, 8, 10.
      countValue = static_cast<float>(targetValue);
      countTime = totalCountTime;
    }
    ShowValue();
    if (done) break;
  }
  // Cleared before the callback, so that a callback that calls CountTo() keeps the id of its new
  // count. The callback is run from a copy because CountTo() replaces onCountFinish.
  m_Count = {};
  if (std::function<void()> finish = onCountFinish) finish();
}

void RegisterCountingLabel(engine::ComponentRegistry& registry) {
  registry.add<CountingLabel>("CountingLabel")
      .field("totalCountTime", &CountingLabel::totalCountTime)
      .field("stepTime", &CountingLabel::stepTime)
      .field("targetValue", &CountingLabel::targetValue)
      .field("countValue", &CountingLabel::countValue)
      .field("lbCount", &CountingLabel::lbCount)
      .field("isGrow", &CountingLabel::isGrow);
}

}  // namespace ink
