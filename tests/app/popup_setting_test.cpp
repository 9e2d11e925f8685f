// The settings popup from its template: it shows the sound player's two
// switches without touching them, saves a flip at once and applies it, and
// keeps the language item hidden in this build.
#include <gtest/gtest.h>

#include "app/game_setup.h"
#include "app/popup_setting.h"
#include "app/settings/game_setting.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "sound/sound_manager.h"
#include "tests/support/engine_fixture.h"
#include "ui/widgets.h"

namespace app_test {
namespace {

class PopupSettingTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    // Booting again replaces the world the fixture began with, so the components have to be
    // registered after it, in the new world's registry.
    engine::EngineOptions o = defaultOptions();
    o.screenWidth = 180;
    o.screenHeight = 320;
    boot(o);
    ink::RegisterGameComponents(world().registry());
  }
  ink::PopupSetting& make() {
    engine::SceneObject* o = world().instantiate(ink::PopupSetting::PREFAB_PATH);
    EXPECT_NE(o, nullptr);
    return *o->getComponent<ink::PopupSetting>();
  }
  // Presses and releases at the centre of the component's screen rectangle, in separate frames so
  // that each event is handled by itself. A rectangle at x = 10 with width 40 is hit at x = 30.
  // The popup must have finished opening, hence the half second run before the taps.
  void tap(const engine::Component& c) {
    const engine::Rect r = c.gameObject().getComponent<engine::RectTransform>()->screenRect();
    const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    world().input().push({engine::InputEvent::Kind::Down, 0, p});
    runFrames(1);
    world().input().push({engine::InputEvent::Kind::Up, 0, p});
    runFrames(1);
  }
};

TEST_F(PopupSettingTest, OpensWithTheSwitchesAsTheyAreAndSavesNothingByOpening) {
  ink::PopupSetting& popup = make();
  EXPECT_FALSE(popup.gameObject().activeSelf()) << "the template is hidden until shown";
  popup.Show();
  runFor(0.5);
  EXPECT_TRUE(popup.IsVisible());
  EXPECT_TRUE(popup.btnSound->isOn());
  EXPECT_TRUE(popup.btnMusic->isOn());
  EXPECT_FALSE(popup.m_ItemLanguage->activeSelf());
  // Setting the toggles to their state on opening must not count as a flip, so neither key may
  // exist yet.
  EXPECT_FALSE(engine().prefs().hasKey("setting_SOUND"));
  EXPECT_FALSE(engine().prefs().hasKey("setting_MUSIC"));
}

TEST_F(PopupSettingTest, AFlipIsSavedAppliedAndShownNextTime) {
  // Each case pairs a preference key with the toggle, as a pointer to member because the popup is
  // made later, and with the static switch it drives.
  struct Case {
    const char* key;
    engine::Handle<ink::ButtonToggle> ink::PopupSetting::*toggle;
    bool* sw;
  } cases[] = {{"setting_SOUND", &ink::PopupSetting::btnSound, &ink::SoundManager::isSoundOn},
               {"setting_MUSIC", &ink::PopupSetting::btnMusic, &ink::SoundManager::isMusicOn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();  // a fresh World for each switch
    ink::PopupSetting& popup = make();
    popup.Show();
    runFor(0.5);
    ink::ButtonToggle& toggle = *(popup.*c.toggle).get();
    tap(toggle);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(*c.sw);
    // The fallback of -1 keeps a key that was never saved from passing as a saved 0.
    EXPECT_EQ(engine().prefs().getInt(c.key, -1), 0);
    tap(*popup.m_BtnClose.get());
    runFor(0.5);
    EXPECT_FALSE(popup.IsVisible());

    // The same popup is shown again: closing only hides it, so the toggle reference stays good.
    popup.Show();
    runFor(0.5);
    EXPECT_FALSE(toggle.isOn()) << "shows the switch as saved";
    tap(toggle);
    EXPECT_TRUE(*c.sw);
    EXPECT_EQ(engine().prefs().getInt(c.key, -1), 1);
  }
}

}  // namespace
}  // namespace app_test
