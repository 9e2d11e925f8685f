#pragma once
// BoxCollider2D: the data of a 2D box collider — size and offset in the
// object's local units, and the trigger flag. The engine has no 2D
// physics: nothing collides with it and no trigger ever fires. It only
// carries what a scene or template places on an object, so that the
// stroke-segment marker (SegmentController) has its collider to refer to.

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace ink {

class BoxCollider2D : public engine::Component {
 public:
  std::string_view typeName() const override { return "BoxCollider2D"; }

  engine::Vec2 size{1, 1};    // local units
  engine::Vec2 offset{0, 0};  // centre, local units
  bool isTrigger = false;
};

}  // namespace ink
