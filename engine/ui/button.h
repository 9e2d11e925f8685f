#pragma once
// Button: click listeners on top of a Selectable. A click fires when a touch
// that went down on the button goes up still over it, while the button is
// interactable (see pointer.h for the exact rules), or when click() is
// called.
//
//   button.onClick.add([] { openSettings(); });

#include <string_view>

#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  std::string_view typeName() const override { return "Button"; }

  UiEvent<> onClick;

  // Clicks from code: the listeners run when the button is interactable
  // (isInteractable()) and active; answers whether they did.
  bool click();

 protected:
  void clicked(const PointerEvent&) override;
};

}  // namespace engine
