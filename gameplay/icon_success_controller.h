#pragma once
// IconSuccessController: the success icon of a level (template
// "Prefabs/LevelDesign/iconSuccess"), popped in when the level is won.
//
// Lifecycle: awake() notes the icon's x scale as m_FirstScale and finds
// the sprite renderer on the same object when m_SpriteRender is empty.
// DoAnimShow() activates the icon at m_FirstScale * 0.25 and plays, on game
// time: scale to m_FirstScale * 1.5 in 0.25 s, then back to m_FirstScale in
// 0.15 s (tween id: the icon object's identity, engine::TweenId::of; a
// second DoAnimShow restarts the pop). Hide() deactivates it. Main thread
// only.

#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class SpriteRenderer;
}

namespace ink {

class IconSuccessController : public engine::Component {
 public:
  std::string_view typeName() const override { return "IconSuccessController"; }

  static constexpr float START_FACTOR = 0.25f;
  static constexpr float PEAK_FACTOR = 1.5f;
  static constexpr float GROW_SECONDS = 0.25f;
  static constexpr float SETTLE_SECONDS = 0.15f;

  engine::Handle<engine::SpriteRenderer> m_SpriteRender;
  float m_FirstScale = 1;

  void DoAnimShow();
  void Hide();

 protected:
  void awake() override;
};

}  // namespace ink
