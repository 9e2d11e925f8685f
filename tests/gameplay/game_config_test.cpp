// The gameplay tunables: built-in defaults, and remote values applied once
// by LoadRemoteConfig (a key the remote configuration lacks keeps its value).
#include <gtest/gtest.h>

#include "gameplay/game_config.h"
#include "gameplay/game_prefab_manager.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/hint_point_controller.h"
#include "sound/sound_components.h"
#include "tests/analytics/bridge_fixture.h"
#include "utils/utils_components.h"

namespace gameplay_test {
namespace {

using ink::GameConfig;

// Checks that the static gameplay tunables hold their built-in values until LoadRemoteConfig
// copies activated remote values into them. A test serves a JSON body, or no source at all,
// activates it, calls LoadRemoteConfig and reads the static fields back. The fetch and activation
// must come before the load, which is the step that changes the fields. The last test follows one
// value further, into hint points made on either side of the load.
class GameConfigTest : public ink::test::BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    GameConfig::ResetToDefaults();
    ink::RegisterUtilsComponents(world().registry());
    ink::RegisterSoundComponents(world().registry());
    ink::RegisterGameplayComponents(world().registry());
  }
  void TearDown() override {
    // The tunables are static, so a value written by one test would otherwise still be there for
    // whatever runs next in the same process.
    GameConfig::ResetToDefaults();
    BridgeFixture::TearDown();
  }
  ink::HintPointController* makePoint() {
    auto prefab = ink::GamePrefabManager::getInstance()->GetPrefab_HintPoint();
    engine::SceneObject* o = prefab ? world().instantiate(*prefab) : nullptr;
    // Null when the prefab or its controller is missing, so callers assert on the result before
    // using it.
    return o ? o->getComponent<ink::HintPointController>() : nullptr;
  }
  static void expectDefaults() {
    EXPECT_FLOAT_EQ(GameConfig::CF_PATH_LENGTH_MAX, 2.5f);
    EXPECT_FLOAT_EQ(GameConfig::CF_HINT_RADIUS, 0.7f);
    EXPECT_EQ(GameConfig::CF_NUMBER_HINT_REWARDED_VIDEO, 3);
    EXPECT_EQ(GameConfig::CF_SHOW_AD_SPLASH_ENABLE, 1);
    EXPECT_EQ(GameConfig::CF_SESSION_SHOW_AD_SPLASH, 2);
    EXPECT_FLOAT_EQ(GameConfig::CF_DELAY_SHOW_AD_SPLASH, 5.0f);
    EXPECT_EQ(GameConfig::CF_MIN_LEVEL_SHOW_AD, 1);
  }
};

TEST_F(GameConfigTest, WithoutRemoteValuesEveryTunableKeepsItsDefault) {
  expectDefaults();
  noRemoteConfigSource();
  ink::MyFirebase::ActivateFetched();
  GameConfig::LoadRemoteConfig();
  expectDefaults();
}

TEST_F(GameConfigTest, RemoteValuesReplaceTheSixTunablesThatHaveAKey) {
  serveRemoteConfig(R"({"path_length_max": 3.25, "hint_radius": 0.9, "show_ad_splash_enable": 0,
                        "session_show_ad_splash": 4, "delay_show_ad_splash": 2.5, "min_level_show_ad": 6,
                        "number_hint_rewarded_video": 9})");
  fetchAndActivate();
  GameConfig::LoadRemoteConfig();
  EXPECT_FLOAT_EQ(GameConfig::CF_PATH_LENGTH_MAX, 3.25f);
  EXPECT_FLOAT_EQ(GameConfig::CF_HINT_RADIUS, 0.9f);
  EXPECT_EQ(GameConfig::CF_SHOW_AD_SPLASH_ENABLE, 0);
  EXPECT_EQ(GameConfig::CF_SESSION_SHOW_AD_SPLASH, 4);
  EXPECT_FLOAT_EQ(GameConfig::CF_DELAY_SHOW_AD_SPLASH, 2.5f);
  EXPECT_EQ(GameConfig::CF_MIN_LEVEL_SHOW_AD, 6);
  // The body above does offer 9 under a likely name, so 3 shows that the loader never looks it up.
  EXPECT_EQ(GameConfig::CF_NUMBER_HINT_REWARDED_VIDEO, 3) << "no remote key";
}

TEST_F(GameConfigTest, AMissingOrUnreadableRemoteValueKeepsTheCurrentOne) {
  serveRemoteConfig(R"({"hint_radius": "wide", "min_level_show_ad": 2.5, "delay_show_ad_splash": 1})");
  fetchAndActivate();
  GameConfig::CF_PATH_LENGTH_MAX = 2.0f;  // a value set earlier in the run is the fall-back
  GameConfig::LoadRemoteConfig();
  EXPECT_FLOAT_EQ(GameConfig::CF_PATH_LENGTH_MAX, 2.0f);
  EXPECT_FLOAT_EQ(GameConfig::CF_HINT_RADIUS, 0.7f);
  // 2.5 is a number but not a whole one; the integer tunable keeps 1 instead of being cut to 2.
  EXPECT_EQ(GameConfig::CF_MIN_LEVEL_SHOW_AD, 1);
  EXPECT_FLOAT_EQ(GameConfig::CF_DELAY_SHOW_AD_SPLASH, 1.0f);
}

TEST_F(GameConfigTest, ARemoteHintRadiusReachesOnlyHintPointsMadeAfterIt) {
  serveRemoteConfig(R"({"hint_radius": 1.1})");
  fetchAndActivate();
  // Made after activation but before the load, so it also shows that activation alone leaves the
  // radius at 0.7.
  ink::HintPointController* before = makePoint();
  ASSERT_NE(before, nullptr);
  GameConfig::LoadRemoteConfig();
  ink::HintPointController* after = makePoint();
  ASSERT_NE(after, nullptr);
  EXPECT_FLOAT_EQ(before->m_Radius, 0.7f);
  EXPECT_FLOAT_EQ(after->m_Radius, 1.1f);
  EXPECT_FLOAT_EQ(after->m_SqrRadius, 1.1f * 1.1f);
}

}  // namespace
}  // namespace gameplay_test
