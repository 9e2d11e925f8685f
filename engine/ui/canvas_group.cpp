/*
 * Both queries walk from the object up to the root on each call, so a changed group setting shows
 * in the next answer.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace engine {

bool CanvasGroup::allowsInteraction(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    // Tested before ignoreParentGroups, so a group that shuts out its parents still applies its
    // own setting.
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

float CanvasGroup::alphaAt(const SceneObject& object) {
  float a = 1;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    a *= std::clamp(g->alpha, 0.0f, 1.0f);
    if (g->ignoreParentGroups) break;
  }
  return a;
}

}  // namespace engine
