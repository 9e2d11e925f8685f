/*
 * Keeps the checkmark graphic's enabled state equal to isOn_, on every value change and again
 * whenever the component awakes or is enabled; an unset checkmark is skipped.
 */
#include "engine/ui/toggle.h"

namespace engine {

void Toggle::awake() {
  Selectable::awake();
  showCheckmark();
}

void Toggle::onEnable() {
  Selectable::onEnable();
  showCheckmark();
}

void Toggle::setIsOn(bool on, bool notify) {
  const bool changed = isOn_ != on;
  isOn_ = on;
  showCheckmark();
  if (changed && notify) onValueChanged.invoke(on);
}

void Toggle::clicked(const PointerEvent&) { toggle(); }

void Toggle::showCheckmark() {
  if (Graphic* g = checkmark.get()) g->setEnabled(isOn_);
}

}  // namespace engine
