// Scene loading: the progress figure, the loading popup around a simple
// load, paused games, missing scenes, and the scene controllers' click
// sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/scene_config.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "sound/sound_config.h"
#include "tests/support/engine_fixture.h"
#include "ui/ol_popup_loading.h"
#include "utils/constants.h"

namespace app_test {
namespace {

using ink::SceneConfig;
using ink::SceneName;

class SceneLoadingTest : public test::EngineFixture {
 protected:
  // Registered before a test loads a scene, so that the game's own components in it can be
  // created.
  SceneLoadingTest() { ink::RegisterGameComponents(world().registry()); }

  // Loads with progress and records every report; answers when it finished.
  bool loadWithProgress(const std::string& scene, std::vector<float>& reports, double seconds = 1.0) {
    bool finished = false;
    // Both callbacks hold references to locals and to the caller's vector, so the load has to end
    // within `seconds`.
    SceneConfig::getInstance()->LoadSceneAsync(scene, [&](float f) { reports.push_back(f); }, [&] { finished = true; });
    runFor(seconds);
    return finished;
  }
};

TEST_F(SceneLoadingTest, TheProgressStartsSimulatedRisesAndEndsFull) {
  ink::ScopedTestMode debugLog(true);
  std::vector<float> reports;
  ASSERT_TRUE(loadWithProgress("Home", reports));
  EXPECT_EQ(world().activeSceneName(), "Home");
  // At least 0, 0.1, one figure in between and 1.
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(reports.front(), 0);
  EXPECT_EQ(reports.back(), 1);
  // Neighbours may be equal; the figure just must not fall where the simulated phase hands over to
  // the real one.
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1], reports[i]) << i;
  EXPECT_FLOAT_EQ(reports[1], 0.1f);  // the simulated phase moves at once, 10 % a step
  EXPECT_TRUE(console().contains("Loading Scene: progress 10"));
  EXPECT_TRUE(console().contains("Loading Scene 2: real "));
  EXPECT_TRUE(console().contains("load done"));
  // The loader outlived the scene it was asked from.
  EXPECT_TRUE(SceneConfig::instance);
  EXPECT_EQ(SceneConfig::instance->gameObject().name(), "SceneConfig");
}

TEST_F(SceneLoadingTest, APausedGameStillLoads) {
  // With a scale of 0 scaled time stands still, so a loader that waited on it would never finish.
  world().setTimeScale(0);
  std::vector<float> reports;
  EXPECT_TRUE(loadWithProgress("MainGame", reports));
  EXPECT_EQ(world().activeSceneName(), "MainGame");
  EXPECT_EQ(reports.back(), 1);
}

TEST_F(SceneLoadingTest, AMissingSceneStillFinishesSoNoLoadingPanelStaysUp) {
  std::vector<float> reports;
  EXPECT_TRUE(loadWithProgress("NoSuchScene", reports));
  EXPECT_EQ(reports.back(), 1);
  // The simple load has no finish callback, so here the panel itself is checked, along with the
  // logged error.
  SceneConfig::LoadScene("NoSuchScene", true);
  runFrames(3);
  EXPECT_FALSE(ink::OLPopupLoading::getInstance()->IsShowing());
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "NoSuchScene"));
}

TEST_F(SceneLoadingTest, ASimpleLoadShowsTheLoadingPanelOnlyWhenAskedAndAlwaysHidesIt) {
  world().setTimeScale(0.5);
  SceneConfig::LoadScene(SceneName::Home, true);
  // Checked before a frame has run: the call itself sets the scale back from 0.5 to 1 and shows
  // the panel, while the scene arrives in the frames that follow.
  EXPECT_EQ(world().time().timeScale, 1);
  ink::OLPopupLoading* loading = ink::OLPopupLoading::getInstance();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->IsShowing());
  runFrames(4);
  EXPECT_EQ(world().activeSceneName(), "Home");
  EXPECT_FALSE(loading->IsShowing());

  loading->Show();  // shown by someone else: the load without a panel hides it too
  SceneConfig::LoadScene(SceneName::MainGame, false);
  runFrames(4);
  EXPECT_EQ(world().activeSceneName(), "MainGame");
  EXPECT_FALSE(loading->IsShowing());
}

TEST_F(SceneLoadingTest, SceneNamesAreTheirScenes) {
  EXPECT_EQ(ink::SceneNameText(SceneName::SplashScreen), "SplashScreen");
  EXPECT_EQ(ink::SceneNameText(SceneName::Home), "Home");
  EXPECT_EQ(ink::SceneNameText(SceneName::MainGame), "MainGame");
  // Pins the number as well as the name, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(SceneName::MainGame), 2);
  for (SceneName s : {SceneName::SplashScreen, SceneName::Home, SceneName::MainGame}) {
    // Ties each name to a real resource: Home needs Scenes/Home.json, and a renamed file fails
    // here and not at the first load.
    EXPECT_TRUE(world().resources().exists("Scenes/" + std::string(ink::SceneNameText(s)), {".json"}));
  }
}

TEST_F(SceneLoadingTest, TheSceneControllerGivesItsButtonsTheClickCueWhenItStarts) {
  loadScene("Home");
  engine::Button* go = world().findObjectOfType<engine::Button>();
  ASSERT_NE(go, nullptr);
  // The controller adds the cue when it starts, which takes a frame after the load.
  runFrames(1);
  EXPECT_NE(go->gameObject().getComponent<ink::SoundButton>(), nullptr);

  // One added after the controller started gets none.
  ink::SceneHome* home = world().findObjectOfType<ink::SceneHome>();
  ASSERT_NE(home, nullptr);
  engine::SceneObject& late = world().createObject("Late");
  // Placed below the controller, so the missing cue can only come from its late arrival and not
  // from lying outside the controller's own objects.
  late.transform().setParent(&home->transform(), false);
  late.addComponent<engine::Image>();
  late.addComponent<engine::Button>();
  runFrames(2);
  EXPECT_EQ(late.getComponent<ink::SoundButton>(), nullptr);
}

}  // namespace
}  // namespace app_test
