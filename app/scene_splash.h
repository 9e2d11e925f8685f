#pragma once
// SceneSplash: the controller of the start-up scene ("SplashScreen"), the
// first scene a run of the game loads. It counts the session, stamps its
// start, starts the framework's services in a fixed order, starts the
// analytics client without waiting for it, may show the opening
// interstitial and then loads the main game.
//
// Start routine (when the controller starts):
//   1. the loading animation shows;
//   2. GameUtils::CountSession(), GameTime::getInstance()->LogTimeStart();
//   3. the service start-up step (OnFirebaseComplete), at once;
//   4. the status line reads "Init firebase...";
//   5. MyFirebase::InitAsync() is started (hosted by MyFirebase, so it goes
//      on after this scene) and awaited for at most
//      Constants::FIREBASE_LOAD_TIMEOUT real seconds, only for the status
//      line: "Init firebase complete: <last fetch status>" (debug line
//      "Firebase: <status>"); a failure or the time-out only writes its text
//      as a debug line. Nothing else waits for it: what this run fetches
//      takes effect at the next start.
//
// Service start-up step, in this order:
//   MyFirebase::ClearCallback(); MyFirebase::ActivateFetched();
//   APIHelper::CONFIG_SET_NAME = MyFirebase::GetConfigSetName();
//   AdMediationMgr::SHOW_BANNER = preference "show_banner" (default 1) > 0;
//   AdMediationMgr::InitAds(); AdMediationMgr::LoadConfigs();
//   MyAdjust::StartAdjust(); OneSignalManager::getInstance()->Init();
//   user property "test_segment" = remote "test_segment" (fall-back 0);
//   GameConfig::LoadRemoteConfig(); InitApp();
//   OrlenGameUA::getInstance()->InitSDK("ink_trail", <token>).
// The reporter's access token is a setting (BuildConfig/UAConfig, read by
// UAServerConfig::Load), never part of the code; without the setting the
// reporter starts with an empty token and its posts fail with a log line.
//
// InitApp: the opening interstitial is due when AdUtils::ShouldShowStartAppAd()
// (decided once, here). Due: the loading animation hides and OnInitAppFinish
// runs 0.5 s of real time later; otherwise 3 s later.
// OnInitAppFinish: logs inter_splash_success, asks the facade to reload an
// interstitial and to show the banner; not due: GoToGame at once. Due: the
// loading animation shows again and, CF_DELAY_SHOW_AD_SPLASH real seconds
// later, the "open_game" interstitial is asked for, forced past the pacing;
// its finish logs inter_splash_success (shown) or inter_splash_fail, and
// the game loads.
// A missing answer never blocks the start: should the facade not finish
// within OPEN_AD_WAIT_SECONDS of real time in the foreground after the
// request (an advert on screen takes the app out of the foreground, so a
// shown advert is never cut short), the start logs inter_splash_fail and
// goes to the game; a finish after that is ignored.
// GoToGame (once): hides the loading animation, logs "splash_to_home" with
// loading_time = real seconds since app start - time_load, and loads the
// scene named after m_SceneStart (MainGame), replacing this one.
//
// The delayed steps are bound to this controller: they run only while it
// lives. Main thread only.

#include <string_view>

#include "app/scene_config.h"
#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class ComponentRegistry;
class SceneObject;
class Text;
}  // namespace engine

namespace ink {

class SceneSplash : public engine::Component {
 public:
  std::string_view typeName() const override { return "SceneSplash"; }

  // The game id the user-acquisition reporter reports under.
  static constexpr const char* UA_GAME_ID = "ink_trail";
  // Real seconds InitApp waits before OnInitAppFinish.
  static constexpr float DELAY_INIT_APP = 3.0f;
  static constexpr float DELAY_INIT_APP_WITH_AD = 0.5f;
  // Real seconds in the foreground the opening interstitial may go
  // unanswered before the start goes on without it.
  static constexpr double OPEN_AD_WAIT_SECONDS = 10;
  // The opening interstitial's placement.
  static constexpr const char* OPEN_AD_PLACE = "open_game";

  // Set in the scene: a reference time (real seconds since app start)
  // subtracted from the reported loading time.
  float time_load = 0;
  engine::Handle<engine::Text> m_LbState;
  engine::Handle<engine::SceneObject> m_AnimLoading;
  SceneName m_SceneStart = SceneName::MainGame;

  void InitApp();
  void OnInitAppFinish();

  // Whether InitApp found the opening interstitial due.
  bool OpeningAdDue() const { return m_OpenAdDue; }
  // Whether GoToGame has run.
  bool LeftForGame() const { return m_LeftForGame; }

 protected:
  void start() override;
  void update() override;
  void onApplicationFocus(bool focused) override;
  void onApplicationPause(bool paused) override;

 private:
  engine::Routine StartRoutine();
  void OnFirebaseComplete();
  void ShowOpeningAd();
  void OnOpeningAdFinish(bool shown);
  void GoToGame();
  void SetState(std::string_view text);
  void ShowLoading(bool show);

  // With false the service start-up step runs at once instead of after the
  // analytics client's initialisation. Nothing sets it.
  bool waitFirebaseComplete = false;
  bool m_OpenAdDue = false;
  bool m_LeftForGame = false;
  // The opening interstitial asked for and not finished yet; the real
  // seconds it has waited in the foreground.
  bool m_WaitingOpenAd = false;
  double m_OpenAdWaited = 0;
  bool m_Focused = true;
  bool m_Paused = false;
};

void RegisterSceneSplash(engine::ComponentRegistry& registry);

}  // namespace ink
