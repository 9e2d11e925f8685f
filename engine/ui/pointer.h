#pragma once
// Pointer events and the components that receive them.
//
// The event system (event_system.h) finds, for a touch that begins over a
// raycast target, the nearest enabled PointerHandler on the target's object
// or above it, and sends that handler the touch's events, all during the
// World's after-input hook, before any update():
//   handlePointerDown   the touch began over it
//   handlePointerExit / handlePointerEnter
//                       the pressing touch slid off it / back onto it
//   handleDrag          the pressing touch moved
//   handlePointerUp     the pressing touch ended or was cancelled
//   handlePointerClick  right after the up, when the touch ended (not
//                       cancelled) still over it
// A touch that began elsewhere never sends anything to a handler it slides
// onto. Positions are screen pixels, bottom-left origin.

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {

struct PointerEvent {
  int fingerId = 0;
  Vec2 position;       // screen pixels
  Vec2 pressPosition;  // where the touch began
  Vec2 delta;          // since the last frame
};

class PointerHandler : public Component {
 protected:
  friend class EventSystem;
  virtual void handlePointerDown(const PointerEvent&) {}
  virtual void handlePointerUp(const PointerEvent&) {}
  virtual void handlePointerClick(const PointerEvent&) {}
  virtual void handlePointerEnter(const PointerEvent&) {}
  virtual void handlePointerExit(const PointerEvent&) {}
  virtual void handleDrag(const PointerEvent&) {}
};

}  // namespace engine
