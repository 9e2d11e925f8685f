#pragma once
// Toggle: an on/off switch. A click (see button.h) flips it; the checkmark
// graphic is enabled while it is on and disabled while off. Value-changed
// listeners get the new value after it is set.

#include <string_view>

#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  std::string_view typeName() const override { return "Toggle"; }

  Handle<Graphic> checkmark;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Shows the checkmark for the value; listeners run only when the value
  // changes and `notify` is set.
  void setIsOn(bool on, bool notify = true);
  void toggle() { setIsOn(!isOn_); }

 protected:
  void awake() override;
  void onEnable() override;
  void clicked(const PointerEvent&) override;

 private:
  friend void registerUiComponents(ComponentRegistry&);
  void showCheckmark();
  bool isOn_ = false;
};

}  // namespace engine
