/*
 * click() tests that the button is usable before invoking the listeners; clicked() invokes them
 * untested.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::click() {
  if (!isInteractable() || !isActiveAndEnabled()) return false;
  onClick.invoke();
  return true;
}

void Button::clicked(const PointerEvent&) { onClick.invoke(); }

}  // namespace engine
