#pragma once
// OLPopupLoading: the full-screen busy indicator (a spinner on a dark
// veil) shown while a rewarded video is requested or a scene loads.
//
//   OLPopupLoading::getInstance()->Show();
//   ... later ...
//   OLPopupLoading::getInstance()->Hide();
//
// Its veil is a raycast target: while it shows, no touch reaches the UI or
// the game below it. There is no counter: one Hide() closes it whatever
// number of Show() calls came before.
//
// getInstance() answers the live instance, else instantiates the template
// "Prefabs/UI/Common/OLPopupLoading" (the scenes are not searched), names
// it "OLPopupLoading" and leaves it inactive until shown; null when there
// is no World or no template. The first instance to wake registers itself
// and survives scene loads; a later one destroys its own object.

#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class OLPopupLoading : public engine::Component {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Common/OLPopupLoading";
  std::string_view typeName() const override { return "OLPopupLoading"; }

  static inline engine::Handle<OLPopupLoading> instance;

  static OLPopupLoading* getInstance();

  void Show();
  void Hide();
  bool IsShowing() const;

 protected:
  void awake() override;
};

// Spinner: turns its object clockwise at a steady rate on unscaled real
// time, so it keeps turning while the game is paused. With `steps` > 0 it
// turns in that many ticks per turn (a dotted spinner), else smoothly.
class Spinner : public engine::Component {
 public:
  std::string_view typeName() const override { return "Spinner"; }

  float turnsPerSecond = 1;
  int steps = 0;

  float angle() const { return m_Angle; }

 protected:
  void update() override;

 private:
  float m_Angle = 0;  // degrees turned so far, clockwise
};

void RegisterLoading(engine::ComponentRegistry& registry);

}  // namespace ink
