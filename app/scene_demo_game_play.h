#pragma once
// SceneDemoGamePlay: the controller of "DemoGamePlay", a five-second
// stand-in for a game that tries an interstitial on the way out.
//
// Fields (set in the scene): m_PanelPlaying (shown while the demo game
// runs), m_PanelEndGame (shown after it), m_LbCoolDown (the seconds left);
// m_RingCoolDown, an optional ring that drains with the time left.
//
// When it starts: an interstitial and a rewarded reload through AdUtils
// (their answers only logged: "SceneDemoGamePlayReload interstitial: <ok>",
// "SceneDemoGamePlayReload rewarded video: <ok>"), then the demo game: the
// playing panel, the label counting 5, 4, 3, 2, 1 on game time, one second
// each, and after 5 s the end panel.
//
// ClickReplay() and ClickGoHome() (the end panel's BtnReplay and BtnHome)
// try an interstitial at the place "game_to_home", then reopen
// "DemoGamePlay" or open "DemoHome". Trying: when AdUtils::CanShowInterstitial(),
// AdUtils::ShowInterstitial(place, ..., false) (the pace rules apply) and
// the next step whatever it answers; otherwise the loading popup and
// AdUtils::ReloadInterstitial, whose first answer decides: loaded, the
// popup goes and the interstitial is shown as above; not loaded, the popup
// goes and the next step runs at once. Should no answer come within
// DEMO_RELOAD_WAIT_SECONDS real seconds (a path whose reload waits for the
// network, or none at all), the popup goes, an engine console warning says
// so and the next step runs; a later answer is ignored. Once a try has
// begun, further clicks do nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/scene_config.h"
#include "engine/base/handle.h"
#include "engine/core/routine.h"

namespace engine {
class ComponentRegistry;
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace ink {

class SceneDemoGamePlay : public MyScene {
 public:
  std::string_view typeName() const override { return "SceneDemoGamePlay"; }

  static constexpr int DEMO_GAME_SECONDS = 5;
  static constexpr const char* PLACE_GAME_TO_HOME = "game_to_home";

  engine::Handle<engine::SceneObject> m_PanelPlaying;
  engine::Handle<engine::SceneObject> m_PanelEndGame;
  engine::Handle<engine::Text> m_LbCoolDown;
  engine::Handle<engine::Image> m_RingCoolDown;

  // ---- bound to the end panel's buttons ----
  void ClickReplay();
  void ClickGoHome();

  // The count shown (DEMO_GAME_SECONDS down to 1; 0 once the game ended).
  int CoolDown() const { return m_CoolDown; }
  bool Playing() const { return m_Playing; }
  // The demo game has run its five seconds (the end panel shows).
  bool Ended() const { return m_Ended; }
  // A replay or the way home has begun.
  bool Leaving() const { return m_Leaving; }

 protected:
  void start() override;
  void update() override;

 private:
  using Next = std::function<void()>;

  void StartDemoGame();
  engine::Routine DemoGame();
  void EndDemoGame();
  void ShowCoolDown();
  void TryInterstitial(const std::string& place, Next next);
  static void ShowInterstitialThen(const std::string& place, Next next);

  int m_CoolDown = 0;
  double m_StartedAt = 0;
  bool m_Playing = false;
  bool m_Ended = false;
  bool m_Leaving = false;
};

void RegisterSceneDemoGamePlay(engine::ComponentRegistry& registry);

}  // namespace ink
