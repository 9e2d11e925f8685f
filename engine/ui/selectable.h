#pragma once
// Selectable: the shared part of buttons and toggles. It tints its target
// graphic (Graphic::setTint) by state:
//   not interactable      disabledColor
//   pressed and over it   pressedColor
//   otherwise             normalColor
// and sends pointer-down / pointer-up listeners. A press that began while it
// was not interactable (its own flag, or a CanvasGroup above it with
// interactable off) sends nothing, and such a selectable takes no clicks. An unset target graphic defaults to
// the first graphic on the same object (looked up at awake and, while it is
// still unset, whenever the tint changes). The target graphic is made a
// raycast target when it is found, so that the selectable can be pressed.

#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ComponentRegistry;

class Selectable : public PointerHandler {
 public:
  std::string_view typeName() const override { return "Selectable"; }

  Handle<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  UiEvent<const PointerEvent&> onPointerDown;
  UiEvent<const PointerEvent&> onPointerUp;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Interactable, and no CanvasGroup above it turns interaction off.
  bool isInteractable() const;
  // Held by a touch that is over it now.
  bool isPressed() const;
  // Applies the tint of the current state to the target graphic.
  void refreshTint();

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void handlePointerDown(const PointerEvent& e) override;
  void handlePointerUp(const PointerEvent& e) override;
  void handlePointerClick(const PointerEvent& e) override;
  void handlePointerEnter(const PointerEvent& e) override;
  void handlePointerExit(const PointerEvent& e) override;
  // A click of an interactable selectable.
  virtual void clicked(const PointerEvent&) {}

 private:
  friend void registerUiComponents(ComponentRegistry&);
  struct Press {
    int fingerId;
    bool over;
  };
  Press* findPress(int fingerId);

  bool interactable_ = true;
  std::vector<Press> presses_;
};

}  // namespace engine
