/*
 * Turns each frame's touches into calls on PointerHandler objects. awake() registers a hook that
 * runs process(), which records a Pointer for a touch that begins on a raycast target and matches
 * later touches to it by finger id. raycast() settles the target for press, hover and click alike,
 * and release() finishes a single pointer. Handlers may destroy objects or alter pointers_ while
 * they run, so code that continues after such a call looks things up afresh.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/base/console.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

// The nearest enabled handler at or above the graphic's object.
PointerHandler* handlerFor(const Graphic& graphic) {
  for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      if (c->destroyed()) continue;
      // A disabled handler does not end the search; an enabled one further up can still take the
      // touch.
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->isActiveAndEnabled()) return h;
    }
  }
  return nullptr;
}

}  // namespace

EventSystem* EventSystem::current(World& world) { return world.service<EventSystem>(); }

EventSystem& EventSystem::ensure(World& world) {
  if (EventSystem* es = current(world)) return *es;
  SceneObject& o = world.createObject("EventSystem");
  world.dontDestroyOnLoad(o);
  return o.addComponent<EventSystem>();
}

void EventSystem::awake() {
  World& w = world();
  if (EventSystem* other = current(w); other && other != this) {
    idle_ = true;
    console::warning("EventSystem on '" + gameObject().name() + "': the World has one already; this one stays idle");
    return;
  }
  w.setService<EventSystem>(this);
  // The hook is not removed when this component goes away, so it holds a handle and does nothing
  // once that is empty.
  w.hooks().afterInput.push_back([self = handle<EventSystem>()] {
    if (EventSystem* es = self.get()) es->process();
  });
}

void EventSystem::onDisable() {
  // Touches in flight are let go without clicks.
  std::vector<Pointer> held = std::move(pointers_);
  // A moved-from vector has no guaranteed contents; clearing it ensures handlers called below find
  // no pointers still tracked.
  pointers_.clear();
  for (Pointer& p : held) {
    if (PointerHandler* h = p.handler.get()) {
      h->handlePointerUp({p.fingerId, p.lastPosition, p.pressPosition, {}});
    }
  }
}

void EventSystem::onDestroy() {
  // An idle duplicate must not unregister the system that is really serving the World.
  if (!idle_ && current(world()) == this) world().setService<EventSystem>(nullptr);
}

UiHit EventSystem::raycast(Vec2 screenPoint) const {
  std::vector<Canvas*> canvases = world().findObjectsOfType<Canvas>();
  // Topmost first: highest sort order, and among equals the later one.
  std::reverse(canvases.begin(), canvases.end());
  // The stable sort keeps the reversed order among equals: canvases found as A(0), B(5), C(0) are
  // tried as B, C, A.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder() > b->sortOrder(); });
  for (Canvas* c : canvases) {
    if (Graphic* g = c->raycast(screenPoint)) return {g, handlerFor(*g), c};
  }
  return {};
}

bool EventSystem::isPointerOverUI(int fingerId) const {
  const Touch* t = world().input().findTouch(fingerId);
  return t && isPointOverUI(t->position);
}

PointerHandler* EventSystem::pressedHandler(int fingerId) const {
  for (const Pointer& p : pointers_) {
    if (p.fingerId == fingerId) return p.handler.get();
  }
  return nullptr;
}

EventSystem::Pointer* EventSystem::find(int fingerId) {
  for (Pointer& p : pointers_) {
    if (p.fingerId == fingerId) return &p;
  }
  return nullptr;
}

void EventSystem::release(Pointer& p, Vec2 position, bool ended) {
  // Take the pointer out first: handlers may start new touches' work.
  Pointer gone = p;
  // The index comes from the address of p, so p must be an element of pointers_. After the erase
  // the reference no longer names this touch, which is why the copy is used from here on.
  pointers_.erase(pointers_.begin() + (&p - pointers_.data()));
  PointerHandler* h = gone.handler.get();
  if (!h) return;
  PointerEvent e{gone.fingerId, position, gone.pressPosition, position - gone.lastPosition};
  h->handlePointerUp(e);
  if (!ended) return;
  h = gone.handler.get();  // the up listeners may have destroyed it
  // The raycast runs after the up listeners, so UI they moved, hid or opened decides whether the
  // click still lands on the same handler.
  if (h && raycast(position).handler == h) h->handlePointerClick(e);
}

void EventSystem::process() {
  if (idle_ || !isActiveAndEnabled()) return;
  Input& input = world().input();
  // A local copy, so the loop does not depend on the input's own list staying unchanged while
  // handlers run.
  const std::vector<Touch> touches = input.touches();
  for (const Touch& t : touches) {
    if (!isActiveAndEnabled()) return;  // a handler turned the UI input off
    if (t.phase == TouchPhase::Began) {
      if (find(t.fingerId)) continue;  // a new touch on an id we still track: keep the old one
      UiHit hit = raycast(t.position);
      if (!hit) continue;
      input.claimForUI(t.fingerId);
      // Stored before the down call so that pressedHandler() already answers inside it. A hit
      // without a handler is tracked too, with an empty handle.
      pointers_.push_back({t.fingerId, Handle<PointerHandler>(hit.handler), t.position, t.position, true});
      if (hit.handler) hit.handler->handlePointerDown({t.fingerId, t.position, t.position, {}});
      continue;
    }
    Pointer* p = find(t.fingerId);
    if (!p) continue;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
      release(*p, t.position, t.phase == TouchPhase::Ended);
      continue;
    }
    if (t.phase != TouchPhase::Moved) continue;
    PointerHandler* h = p->handler.get();
    const Vec2 last = p->lastPosition;
    // Updated before any handler runs, so each delta covers one move: positions 10, 14, 15 give 4
    // and then 1.
    p->lastPosition = t.position;
    if (!h) continue;
    const PointerEvent e{t.fingerId, t.position, p->pressPosition, t.position - last};
    const bool over = raycast(t.position).handler == h;
    if (over != p->over) {
      p->over = over;
      if (over) h->handlePointerEnter(e);
      else h->handlePointerExit(e);
      // Erasing or adding entries can shift or reallocate the vector, so the old p may no longer
      // be used.
      p = find(t.fingerId);  // the handler may have changed the pointers
      if (!p) continue;
    }
    // Read from the handle again because the enter or exit call may have destroyed the handler.
    // Drags continue even while the finger is off it.
    if ((h = p->handler.get())) h->handleDrag(e);
  }
  // Touches that vanished without an end (the input was reset): let go.
  for (size_t i = pointers_.size(); i-- > 0;) {
    if (!input.findTouch(pointers_[i].fingerId)) release(pointers_[i], pointers_[i].lastPosition, false);
  }
}

}  // namespace engine
