#pragma once
// A headless Engine with the UI kit's components registered, reading the
// project's resources (the kit's templates), and a few helpers to tap the
// screen and read widgets.

#include <gtest/gtest.h>

#include <string>

#include "app/settings/game_setting.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "sound/sound_components.h"
#include "tests/support/engine_fixture.h"
#include "ui/ui_components.h"
#include "utils/utils_components.h"

namespace ui_kit_test {

class UiKitFixture : public test::EngineFixture {
 protected:
  UiKitFixture() { registerKit(); }

  void registerKit() {
    engine::ComponentRegistry& r = world().registry();
    ink::RegisterUtilsComponents(r);
    ink::RegisterSettingsComponents(r);
    ink::RegisterSoundComponents(r);
    ink::RegisterUiKitComponents(r);
  }

  static engine::Vec2 centre(const engine::SceneObject& o) {
    const engine::Rect r = o.getComponent<engine::RectTransform>()->screenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void tap(engine::Vec2 p) {
    world().input().push({engine::InputEvent::Kind::Down, 0, p});
    runFrames(1);
    world().input().push({engine::InputEvent::Kind::Up, 0, p});
    runFrames(1);
  }
  void tap(const engine::SceneObject& o) { tap(centre(o)); }

  // A full-screen button on a scene canvas under everything, counting its clicks.
  engine::Button& sceneButton(int& clicks) {
    engine::SceneObject& canvas = world().createObject("SceneCanvas");
    canvas.addComponent<engine::Canvas>();
    engine::SceneObject& o = world().createObject("Below");
    o.transform().setParent(&canvas.transform(), false);
    o.addComponent<engine::RectTransform>().stretch();
    o.addComponent<engine::Image>();
    auto& b = o.addComponent<engine::Button>();
    b.onClick.add([&clicks] { ++clicks; });
    return b;
  }

  // A UI element on a fresh canvas of scale 1: `size` at anchored position `pos` from the centre.
  engine::SceneObject& element(const std::string& name, engine::Vec2 size, engine::Vec2 pos = {}) {
    engine::SceneObject& canvas = world().createObject(name + "Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::SceneObject& o = world().createObject(name);
    o.transform().setParent(&canvas.transform(), false);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = pos;
    return o;
  }

  static float scaleX(const engine::SceneObject& o) { return o.transform().localScale().x; }
};

}  // namespace ui_kit_test
