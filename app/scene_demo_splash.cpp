/*
 * Starts the services behind a state line and then opens the demo home scene. start() launches the
 * StartUp routine, which waits for Firebase without blocking the frame; each outcome, failure
 * included, falls through to CompleteStartUp, which does the rest in one go without waiting. Its
 * order matters: the stored preference feeds the advert set-up, and the scene load comes last.
 */
#include "app/scene_demo_splash.h"

#include <exception>

#include "ads/ad_mediation_mgr.h"
#include "analytics/game_player_prefs.h"
#include "analytics/my_adjust.h"
#include "analytics/my_firebase.h"
#include "analytics/one_signal_manager.h"
#include "app/scene_demo_common.h"
#include "engine/core/serialization.h"
#include "engine/core/task.h"
#include "engine/ui/text.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {

namespace {
// The fetch status by its name.
const char* StatusName(platform::LastFetchStatus status) {
  switch (status) {
    case platform::LastFetchStatus::NoFetchYet: return "NoFetchYet";
    case platform::LastFetchStatus::Pending: return "Pending";
    case platform::LastFetchStatus::Success: return "Success";
    case platform::LastFetchStatus::Failure: return "Failure";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when one is added.
  return "Failure";
}
}  // namespace

std::string SceneDemoSplash::State() const {
  const engine::Text* t = m_LbState.get();
  return t ? t->text : std::string();
}

void SceneDemoSplash::SetState(const std::string& text) {
  if (engine::Text* t = m_LbState.get()) t->text = text;
}

void SceneDemoSplash::start() {
  MyScene::start();
  startRoutine(StartUp(), "demo_start_up");
}

engine::Routine SceneDemoSplash::StartUp() {
  SetState("Init firebase...");
  const engine::Future<platform::FetchInfo> init = MyFirebase::StartTask(MyFirebase::InitAsync());
  // An invalid future has nothing to await, so this case is handled apart, with no status name in
  // the text.
  if (!init.valid()) {
    SimpleLog::Log("Firebase null");
    SetState("Init firebase complete: ");
  } else {
    // Only a completed outcome has its value read. After a time-out or an error the state line
    // keeps its first text.
    const engine::Outcome<platform::FetchInfo> result =
        co_await init.within(Constants::FIREBASE_LOAD_TIMEOUT, engine::TimeSource::Real);
    if (result.completed()) {
      const std::string status = StatusName(result.value->lastFetchStatus);
      SimpleLog::Log("Firebase: " + status);
      SetState("Init firebase complete: " + status);
    } else if (result.timedOut()) {
      SimpleLog::LogError("Firebase: no answer within " + ToLogText(Constants::FIREBASE_LOAD_TIMEOUT) + " s");
    } else {
      SimpleLog::LogError(result.errorMessage());
    }
  }
  CompleteStartUp();
}

void SceneDemoSplash::CompleteStartUp() {
  MyFirebase::ClearCallback();
  MyFirebase::ActivateFetched();
  // Before InitAds: the IronSrc path starts its banner unit only when set.
  AdMediationMgr::SHOW_BANNER = GamePlayerPrefs::GetInt(PREF_SHOW_BANNER, 1) > 0;
  AdMediationMgr::InitAds();
  MyAdjust::StartAdjust();
  if (OneSignalManager* push = OneSignalManager::getInstance()) push->Init();
  SimpleLog::Log("Saved show Banner " + ToLogText(AdMediationMgr::SHOW_BANNER));
  AdMediationMgr::LoadConfigs();
  // Set before the load is requested, so Finished() is already true when the home scene is on its
  // way.
  m_Finished = true;
  InitApp();
}

void SceneDemoSplash::InitApp() { SceneConfig::LoadScene(std::string(DEMO_HOME_SCENE), false); }

void RegisterSceneDemoSplash(engine::ComponentRegistry& registry) {
  registry.add<SceneDemoSplash>("SceneDemoSplash").base<MyScene>().field("m_LbState", &SceneDemoSplash::m_LbState);
}

}  // namespace ink
