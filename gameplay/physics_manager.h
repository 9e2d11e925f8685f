#pragma once
// PhysicsManager: one instance for the whole run, holding the layer mask
// of stroke segments (the layer named GameTag::DrawSegment, see
// game_layers.h). No rule of the game reads the mask.
//
// Lifecycle: when the component is created (awake) it names its object
// "PhysicsManager" and computes the mask; the first instance becomes
// `instance` and moves to the persistent scene; a later one destroys its
// own scene object. getInstance() answers the registered instance, else
// one found in the loaded scenes, else a new scene object with the
// component. Main thread only; needs a running World.

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace ink {

class PhysicsManager : public engine::Component {
 public:
  std::string_view typeName() const override { return "PhysicsManager"; }

  static inline engine::Handle<PhysicsManager> instance;
  // Bit mask of the "DrawSegment" layer (1 << layer).
  int m_LayerDrawSegment = 0;

  // nullptr only without a running World.
  static PhysicsManager* getInstance();
  void InitLayers();

 protected:
  void awake() override;
};

}  // namespace ink
