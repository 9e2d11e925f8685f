#pragma once
// EventSystem: routes touches to the UI. One per World, on a persistent
// object named "EventSystem"; the first canvas to wake makes it (ensure()).
//
// Every frame, in the World's after-input hook (right after
// Input::beginFrame, before any update()), for each touch:
//   Began      raycast the canvases under its position: canvases by sort
//              order, highest first (ties: the later in the hierarchy
//              first), and in a canvas the topmost raycast target (the last
//              drawn). When one is hit the touch belongs to the UI:
//              Input::claimForUI marks it (Touch::overUI stays set for the
//              whole touch) and the nearest enabled PointerHandler at or
//              above the target gets handlePointerDown. Any raycast target
//              blocks, with or without a handler; graphics are no raycast
//              targets unless a button or toggle, or their template, makes
//              them one (graphic.h), so labels and pictures let touches
//              through to the world.
//   Moved      a tracked touch: enter/exit as it slides on and off its
//              handler, and drag.
//   Ended      a tracked touch: pointer up, then a click when it ended
//              over its handler (the raycast at its position finds the
//              same handler).
//   Cancelled  a tracked touch: pointer up, no click.
// Handlers and their listeners run inside the hook; they may change and
// destroy UI freely (everything is held by handle). They should not make the
// World's first canvas there (that would add a frame hook while the hooks are
// being walked).
//
// A disabled EventSystem sends nothing and claims nothing. A second
// EventSystem in the same World stays idle (with a warning).

#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/ui/pointer.h"

namespace engine {

class Canvas;
class Graphic;
class World;

struct UiHit {
  Graphic* graphic = nullptr;         // the raycast target hit, or null
  PointerHandler* handler = nullptr;  // the handler it belongs to, or null
  Canvas* canvas = nullptr;
  explicit operator bool() const { return graphic != nullptr; }
};

class EventSystem : public Component {
 public:
  std::string_view typeName() const override { return "EventSystem"; }

  // The World's event system, made when there is none.
  static EventSystem& ensure(World& world);
  // The World's event system, or null.
  static EventSystem* current(World& world);

  // The UI under a screen point (see above).
  UiHit raycast(Vec2 screenPoint) const;
  bool isPointOverUI(Vec2 screenPoint) const { return static_cast<bool>(raycast(screenPoint)); }
  // Whether that touch is over a raycast target now (false when there is no
  // such touch this frame).
  bool isPointerOverUI(int fingerId) const;
  // The handler a touch went down on, while it is held, or null.
  PointerHandler* pressedHandler(int fingerId) const;

  // One frame of pointer events; the after-input hook calls it.
  void process();

 protected:
  void awake() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  struct Pointer {
    int fingerId;
    Handle<PointerHandler> handler;  // may be empty: the touch hit a bare raycast target
    Vec2 pressPosition;
    Vec2 lastPosition;
    bool over;
  };
  Pointer* find(int fingerId);
  void release(Pointer& p, Vec2 position, bool clicked);

  std::vector<Pointer> pointers_;
  bool idle_ = false;  // another EventSystem serves this World
};

}  // namespace engine
