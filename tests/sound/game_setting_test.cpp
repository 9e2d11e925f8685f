/*
 * Checks GameSetting, a component that mirrors integer preferences from PrefStore in bool fields.
 * getInstance() returns the single instance, which outlives scene loads; a SaveSetting method
 * updates the field, stores 1 or 0 under its key and saves to disk in the same call. The tests
 * compare the field, the live store and the files, and boot again on the same data folder to see
 * that values return.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/settings/game_setting.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "tests/support/engine_fixture.h"

namespace sound_test {
namespace {

using ink::GameSetting;

class GameSettingTest : public test::EngineFixture {
 protected:
  void SetUp() override { ink::RegisterSettingsComponents(world().registry()); }

  // A restart of the app on the same data folder.
  void restart() {
    // Booting gives a new world, so the components must be registered again and any GameSetting
    // pointer fetched earlier must not be used any more.
    boot(defaultOptions());
    ink::RegisterSettingsComponents(world().registry());
  }
  engine::PrefStore& prefs() { return *world().service<engine::PrefStore>(); }
  // What is on disk right now, as the store would load it after a kill.
  nlohmann::json onDisk() {
    // Reads the preference files and not the live store, so a value that was set but not saved
    // counts as missing.
    engine::PrefDump dump = engine::dumpPrefsAsJson(dataDir() / "prefs");
    EXPECT_TRUE(dump.ok) << dump.error;
    return nlohmann::json::parse(dump.json);
  }
};

TEST_F(GameSettingTest, FirstRunHasTheDefaults) {
  GameSetting* s = GameSetting::getInstance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject().name(), "GameSetting");
  EXPECT_TRUE(s->ANIM_UI);
  EXPECT_TRUE(s->SHAKE_CAM);
  EXPECT_TRUE(s->SOUND);
  EXPECT_TRUE(s->MUSIC);
  EXPECT_FALSE(s->FPS_30);
  EXPECT_FALSE(s->FLOATING_JOYSTICK);
  EXPECT_TRUE(s->SHOW_TEXT_DAM);
  EXPECT_TRUE(s->SHOW_IMPACT_EFFECT);
  // Reading the defaults writes nothing.
  EXPECT_FALSE(prefs().hasKey("setting_SOUND"));
}

// Member pointers tie a key to its saver and its field, so one loop can check all of them.
struct SaverCase {
  const char* key;
  void (GameSetting::*save)(bool);
  bool GameSetting::*field;
};

// SHOW_TEXT_DAM and SHOW_IMPACT_EFFECT have no row, as they are only read in these tests.
const SaverCase kSavers[] = {
    {"setting_ANIM_UI", &GameSetting::SaveSetting_AnimUI, &GameSetting::ANIM_UI},
    {"setting_SHAKE_CAM", &GameSetting::SaveSetting_ShakeCam, &GameSetting::SHAKE_CAM},
    {"setting_SOUND", &GameSetting::SaveSetting_Sound, &GameSetting::SOUND},
    {"setting_MUSIC", &GameSetting::SaveSetting_Music, &GameSetting::MUSIC},
    {"setting_FPS_30", &GameSetting::SaveSetting_FPS30, &GameSetting::FPS_30},
    {"setting_FLOATING_JOYSTICK", &GameSetting::SaveSetting_FloatingJoystick, &GameSetting::FLOATING_JOYSTICK},
};

TEST_F(GameSettingTest, EachSaverWritesItsKeyAndSavesAtOnce) {
  GameSetting* s = GameSetting::getInstance();
  for (const SaverCase& c : kSavers) {
    SCOPED_TRACE(c.key);
    // Going from false to true and back covers both changes, whichever default the field starts
    // with.
    for (bool value : {false, true, false}) {
      (s->*c.save)(value);
      EXPECT_EQ(s->*c.field, value);
      // The fallback -1 tells a missing key apart from a stored 0.
      EXPECT_EQ(prefs().getInt(c.key, -1), value ? 1 : 0);
      EXPECT_EQ(onDisk().value(c.key, -1), value ? 1 : 0);
    }
  }
}

TEST_F(GameSettingTest, MusicOffSurvivesARestart) {
  GameSetting::getInstance()->SaveSetting_Music(false);
  restart();
  EXPECT_EQ(prefs().getInt("setting_MUSIC", -1), 0);
  GameSetting* s = GameSetting::getInstance();
  EXPECT_FALSE(s->MUSIC);
  EXPECT_TRUE(s->SOUND);
}

TEST_F(GameSettingTest, AStoredValueReadsAsOnWhenAboveZero) {
  struct Case {
    int stored;
    bool on;
  };
  // The rule is "above zero", not "nonzero", so 5 is on and -3 is off. SOUND defaults to on and
  // FPS_30 to off, so a field stuck at its default would fail in some row.
  for (const Case& c : {Case{5, true}, Case{1, true}, Case{0, false}, Case{-3, false}}) {
    SCOPED_TRACE(c.stored);
    prefs().setInt("setting_SOUND", c.stored);
    prefs().setInt("setting_FPS_30", c.stored);
    prefs().setInt("setting_SHOW_TEXT_DAM", c.stored);
    // The restart reads from disk, so the values have to be saved first.
    ASSERT_TRUE(prefs().save());
    restart();
    GameSetting* s = GameSetting::getInstance();
    EXPECT_EQ(s->SOUND, c.on);
    EXPECT_EQ(s->FPS_30, c.on);
    EXPECT_EQ(s->SHOW_TEXT_DAM, c.on);
  }
}

TEST_F(GameSettingTest, OneInstanceSurvivesSceneLoads) {
  GameSetting* first = GameSetting::getInstance();
  // Stores a value other than the default. The duplicate below still shows SOUND as true, which
  // proves that it never read the store.
  first->SaveSetting_Sound(false);
  EXPECT_EQ(first->gameObject().scene(), engine::kPersistentScene);

  // A duplicate in a scene destroys its own object and loads nothing.
  engine::SceneObject& other = world().createObject("Another");
  engine::Handle<engine::SceneObject> otherHandle(&other);
  EXPECT_TRUE(other.addComponent<GameSetting>().SOUND);  // never loaded
  // The duplicate is gone only after a frame has run, so the handle is checked afterwards.
  runFrames(1);
  EXPECT_FALSE(otherHandle);
  EXPECT_EQ(GameSetting::getInstance(), first);

  ASSERT_TRUE(world().loadScene("Showcase"));
  runFrames(2);
  EXPECT_EQ(GameSetting::getInstance(), first);
  EXPECT_FALSE(first->SOUND);
}

TEST_F(GameSettingTest, GetInstanceFindsOneInTheScene) {
  engine::SceneObject& holder = world().createObject("Holder");
  // An instance on an inactive object must be found too; otherwise getInstance() would answer with
  // a second one.
  holder.setActive(false);
  GameSetting& inScene = holder.addComponent<GameSetting>();
  EXPECT_EQ(GameSetting::getInstance(), &inScene);
}

}  // namespace
}  // namespace sound_test
