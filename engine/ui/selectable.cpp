/*
 * Tracks which fingers hold a control and colours its graphic to match. presses_ gains an entry on
 * pointer down and loses it on pointer up, while enter and exit flip that entry's over flag. These
 * changes end in refreshTint(), and the control looks pressed while at least one held finger is
 * over it.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void Selectable::awake() {
  // Covers a graphic that is already on the object; one that wakes later fills this in from
  // Graphic::awake().
  if (targetGraphic.empty()) targetGraphic = gameObject().getComponent<Graphic>();
  if (Graphic* g = targetGraphic.get()) g->raycastTarget = true;
}

void Selectable::onEnable() { refreshTint(); }

void Selectable::onDisable() {
  // A touch still held now has no entry, so its later up finds nothing and sends no listener.
  presses_.clear();
  refreshTint();
}

void Selectable::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) presses_.clear();
  refreshTint();
}

bool Selectable::isInteractable() const { return interactable_ && CanvasGroup::allowsInteraction(gameObject()); }

bool Selectable::isPressed() const {
  return std::any_of(presses_.begin(), presses_.end(), [](const Press& p) { return p.over; });
}

void Selectable::refreshTint() {
  if (targetGraphic.empty()) {  // added after this one
    targetGraphic = gameObject().getComponent<Graphic>();
    if (Graphic* found = targetGraphic.get()) found->raycastTarget = true;
  }
  Graphic* g = targetGraphic.get();
  if (!g) return;
  if (!interactable_) g->setTint(disabledColor);
  else if (isPressed()) g->setTint(pressedColor);
  else g->setTint(normalColor);
}

Selectable::Press* Selectable::findPress(int fingerId) {
  for (Press& p : presses_) {
    if (p.fingerId == fingerId) return &p;
  }
  return nullptr;
}

void Selectable::handlePointerDown(const PointerEvent& e) {
  if (!isInteractable() || findPress(e.fingerId)) return;
  presses_.push_back({e.fingerId, true});
  refreshTint();
  // Listeners run last, when isPressed() and the tint already show the new state.
  onPointerDown.invoke(e);
}

void Selectable::handlePointerUp(const PointerEvent& e) {
  auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == e.fingerId; });
  if (it == presses_.end()) return;
  presses_.erase(it);
  refreshTint();
  onPointerUp.invoke(e);
}

void Selectable::handlePointerClick(const PointerEvent& e) {
  // Asked again here because the up listeners, which run just before the click, may have turned
  // the control off.
  if (isInteractable() && isActiveAndEnabled()) clicked(e);
}

void Selectable::handlePointerEnter(const PointerEvent& e) {
  if (Press* p = findPress(e.fingerId)) {
    p->over = true;
    refreshTint();
  }
}

void Selectable::handlePointerExit(const PointerEvent& e) {
  if (Press* p = findPress(e.fingerId)) {
    p->over = false;
    refreshTint();
  }
}

}  // namespace engine
