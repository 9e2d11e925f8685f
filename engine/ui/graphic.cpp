#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void Graphic::awake() { gameObject().getOrAddComponent<RectTransform>(); }

RectTransform& Graphic::rectTransform() { return gameObject().getOrAddComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

}  // namespace engine
