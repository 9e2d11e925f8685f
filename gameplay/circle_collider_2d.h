#pragma once
// CircleCollider2D: the data of a 2D circle collider — radius and offset in
// the object's local units, and the trigger flag. Like BoxCollider2D it
// only carries what a scene or template places on an object: the engine
// has no 2D physics, so nothing collides with it. A hint point keeps its
// radius in step with its hit radius (HintPointController::Normalize).

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace ink {

class CircleCollider2D : public engine::Component {
 public:
  std::string_view typeName() const override { return "CircleCollider2D"; }

  float radius = 0.5f;        // local units
  engine::Vec2 offset{0, 0};  // centre, local units
  bool isTrigger = false;
};

}  // namespace ink
