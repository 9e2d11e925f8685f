#pragma once
// SegmentController: a collider marker for one stroke segment. It
// remembers whether any other collider has entered its trigger. No rule of
// the game reads it, and strokes get no segments: the game judges a stroke
// by its points and its length only.
//
// Lifecycle: start() fetches the BoxCollider2D of its own object into
// `collider2D`. OnTriggerEnter2D is the entry a physics step would call;
// the engine has no 2D physics, so nothing calls it in play.

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "gameplay/box_collider_2d.h"

namespace ink {

class SegmentController : public engine::Component {
 public:
  std::string_view typeName() const override { return "SegmentController"; }

  bool isCollide = false;
  engine::Handle<BoxCollider2D> collider2D;

  // Another collider entered this object's trigger: sets isCollide (once
  // true it stays true). The object's own collider does not count.
  void OnTriggerEnter2D(BoxCollider2D& other);

 protected:
  void start() override;
};

}  // namespace ink
