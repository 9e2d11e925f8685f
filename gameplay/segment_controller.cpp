/*
 * Latches a flag when a foreign collider enters, comparing owning objects so sibling colliders are
 * ignored too.
 */
#include "gameplay/segment_controller.h"

#include "engine/core/scene_object.h"

namespace ink {

void SegmentController::start() { collider2D = gameObject().getComponent<BoxCollider2D>(); }

void SegmentController::OnTriggerEnter2D(BoxCollider2D& other) {
  if (&other.gameObject() == &gameObject()) return;
  isCollide = true;
}

}  // namespace ink
