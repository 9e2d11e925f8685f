#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace engine {

void Graphic::awake() {
  gameObject().getOrAddComponent<RectTransform>();
  // A button or toggle added before its graphic takes this one as its target.
  if (auto* s = gameObject().getComponent<Selectable>(); s && s->targetGraphic.empty()) {
    s->targetGraphic = this;
    raycastTarget = true;
  }
}

RectTransform& Graphic::rectTransform() { return gameObject().getOrAddComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

}  // namespace engine
