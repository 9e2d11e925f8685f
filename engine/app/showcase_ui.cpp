/*
 * A click on the Button beside this component raises the count, rewrites the label and plays a
 * short scale pop; awake subscribes and onDestroy unsubscribes.
 */
#include "engine/app/showcase_ui.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"

namespace engine {

void ShowcaseCounter::awake() {
  if (auto* button = gameObject().getComponent<Button>()) {
    // The callback captures a handle instead of this, so a click that outlives the component
    // resolves to null and does nothing.
    listener_ = button->onClick.add([h = handle<ShowcaseCounter>()] {
      if (ShowcaseCounter* self = h.get()) self->clicked();
    });
  }
}

void ShowcaseCounter::onDestroy() {
  if (auto* button = gameObject().getComponent<Button>()) button->onClick.remove(listener_);
}

void ShowcaseCounter::clicked() {
  ++count;
  if (Transform* label = transform().find("Label")) {
    if (auto* text = label->gameObject().getComponent<Text>()) text->text = "Taps: " + std::to_string(count);
  }
  auto* tweens = world().service<TweenService>();
  auto* rect = gameObject().getComponent<RectTransform>();
  if (tweens && rect) {
    // Ends the earlier pop under this component's id first, so quick clicks don't leave two
    // sequences driving the same scale.
    tweens->kill(TweenId::of(*this), true);
    auto seq = tweens->sequence();
    seq.append(tweenScale(*tweens, *rect, 1.15f, 0.08f));
    seq.append(tweenScale(*tweens, *rect, 1.0f, 0.12f));
    seq.id(TweenId::of(*this)).target(Handle<Trackable>(this));
  }
}

void registerShowcaseUi(ComponentRegistry& r) { r.add<ShowcaseCounter>("ShowcaseCounter").field("count", &ShowcaseCounter::count); }

}  // namespace engine
