/*
 * Runs the start-up scene as a chain of one-way steps: StartRoutine brings up the services,
 * InitApp picks a delay, OnInitAppFinish either leaves for the game or asks for the opening
 * advert, and GoToGame loads the next scene. The advert's callback and the timer in update both
 * end in OnOpeningAdFinish, and m_WaitingOpenAd lets just the first of them through. m_LeftForGame
 * does the same for the scene change. The analytics client's start is awaited beside this chain,
 * so by default a slow or failed answer changes the status line and the log but not the path.
 */
#include "app/scene_splash.h"

#include <exception>
#include <optional>
#include <string>

#include "ads/ad_mediation_mgr.h"
#include "ads/ad_utils.h"
#include "analytics/game_log.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "analytics/kx_game_log_code.h"
#include "analytics/my_adjust.h"
#include "analytics/my_firebase.h"
#include "analytics/one_signal_manager.h"
#include "analytics/orlen_game_ua.h"
#include "analytics/ua_network.h"
#include "app/game_time.h"
#include "data/api_helper.h"
#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/task.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "gameplay/game_config.h"
#include "gameplay/game_utils.h"
#include "platform/remote_config_client.h"
#include "utils/call_func_delay.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// The status's name, as the client's enumeration spells it.
std::string_view FetchStatusName(platform::LastFetchStatus status) {
  // The switch has no default, so a compiler can warn when the enumeration gains a value. A number
  // outside the enumeration falls through to the last return and reads as "Failure".
  switch (status) {
    case platform::LastFetchStatus::NoFetchYet: return "NoFetchYet";
    case platform::LastFetchStatus::Pending: return "Pending";
    case platform::LastFetchStatus::Success: return "Success";
    case platform::LastFetchStatus::Failure: return "Failure";
  }
  return "Failure";
}
}  // namespace

void SceneSplash::start() { startRoutine(StartRoutine(), "SplashStart"); }

engine::Routine SceneSplash::StartRoutine() {
  ShowLoading(true);
  GameUtils::CountSession();
  if (GameTime* clock = GameTime::getInstance()) clock->LogTimeStart();
  // By default the whole service step, InitApp included, has run before the client's
  // initialisation is even started. The same flag is tested again at both later exits, so exactly
  // one of the three places makes the call as long as the flag does not change in between.
  if (!waitFirebaseComplete) OnFirebaseComplete();
  SetState("Init firebase...");

  engine::Future<platform::FetchInfo> init = MyFirebase::StartTask(MyFirebase::InitAsync(), "InitAsync");
  // An invalid future has nothing to await, so the routine ends here and the label keeps "Init
  // firebase...".
  if (!init.valid()) {
    SimpleLog::Log("Firebase null");
    if (waitFirebaseComplete) OnFirebaseComplete();
    co_return;
  }
  const engine::Outcome<platform::FetchInfo> outcome =
      co_await init.within(Constants::FIREBASE_LOAD_TIMEOUT, engine::TimeSource::Real);
  // Four endings are told apart: an answer with a value, an answer without one, no answer in time,
  // and an error. The value has to be tested together with completed(), because a completed
  // outcome may still be empty. The label changes just for the first; the others leave it as it
  // was.
  if (outcome.completed() && outcome.value) {
    const std::string status(FetchStatusName(outcome.value->lastFetchStatus));
    SimpleLog::Log("Firebase: " + status);
    SetState("Init firebase complete: " + status);
  } else if (outcome.completed()) {
    SimpleLog::Log("Firebase null");
  } else if (outcome.timedOut()) {
    SimpleLog::Log("Firebase: no answer within " + ToLogText(Constants::FIREBASE_LOAD_TIMEOUT) + " s");
  } else {
    SimpleLog::Log(outcome.errorMessage());
  }
  if (waitFirebaseComplete) OnFirebaseComplete();
}

void SceneSplash::OnFirebaseComplete() {
  MyFirebase::ClearCallback();
  // Activation comes before the reads below, so the config set name, the test segment and
  // GameConfig all see the values fetched by an earlier run. Moved lower, it would leave the reads
  // above it on the previous values.
  MyFirebase::ActivateFetched();
  APIHelper::CONFIG_SET_NAME = MyFirebase::GetConfigSetName();
  // Set before InitAds and LoadConfigs run, so both find the player's banner choice in place. A
  // missing preference gives 1 > 0, which is on.
  AdMediationMgr::SHOW_BANNER = GamePlayerPrefs::GetInt(PREF_SHOW_BANNER, 1) > 0;
  AdMediationMgr::InitAds();
  AdMediationMgr::LoadConfigs();
  MyAdjust::StartAdjust();
  if (OneSignalManager* push = OneSignalManager::getInstance()) push->Init();
  const int32_t segment = MyFirebase::GetRemoteConfigInt(MyFirebase::TEST_SEGMENT, 0);
  KXGameLog::LogUserProperty(MyFirebase::TEST_SEGMENT, std::to_string(segment));
  GameConfig::LoadRemoteConfig();
  InitApp();
  // The token is a setting, never part of the code.
  std::optional<UAServerConfig> ua = UAServerConfig::Load(world());
  if (OrlenGameUA* reporter = OrlenGameUA::getInstance()) reporter->InitSDK(UA_GAME_ID, ua ? ua->token : std::string());
}

void SceneSplash::InitApp() {
  // The answer is stored rather than asked for again, so the delay chosen here and the branch in
  // OnInitAppFinish cannot disagree.
  m_OpenAdDue = AdUtils::ShouldShowStartAppAd();
  if (m_OpenAdDue) ShowLoading(false);
  const engine::Handle<SceneSplash> self = handle<SceneSplash>();
  // The handle goes in twice: as the owner the delay is tied to, and in the lambda, which looks
  // the controller up again before touching it. A captured this pointer would dangle once the
  // scene is gone.
  CallFuncDelay::CallFunc(m_OpenAdDue ? DELAY_INIT_APP_WITH_AD : DELAY_INIT_APP, true, self, [self] {
    if (SceneSplash* s = self.get()) s->OnInitAppFinish();
  });
}

void SceneSplash::OnInitAppFinish() {
  KXGameLog::LogEvent(EnumName(GameLog::Events::inter_splash_success));
  AdUtils::ReloadInterstitial(nullptr);
  AdUtils::ShowBanner(nullptr);
  // With no advert due the loading animation has stayed on since StartRoutine, and GoToGame turns
  // it off.
  if (!m_OpenAdDue) {
    GoToGame();
    return;
  }
  ShowLoading(true);
  const engine::Handle<SceneSplash> self = handle<SceneSplash>();
  CallFuncDelay::CallFunc(GameConfig::CF_DELAY_SHOW_AD_SPLASH, true, self, [self] {
    if (SceneSplash* s = self.get()) s->ShowOpeningAd();
  });
}

void SceneSplash::ShowOpeningAd() {
  if (m_LeftForGame) return;
  // The waiting state is set before the request because the facade may answer inside the call. Set
  // afterwards, such an answer would be dropped by OnOpeningAdFinish and the start would sit out
  // the full time limit.
  m_WaitingOpenAd = true;
  m_OpenAdWaited = 0;
  const engine::Handle<SceneSplash> self = handle<SceneSplash>();
  AdUtils::ShowInterstitial(
      OPEN_AD_PLACE,
      [self](bool shown) {
        if (SceneSplash* s = self.get()) s->OnOpeningAdFinish(shown);
      },
      true);
}

void SceneSplash::OnOpeningAdFinish(bool shown) {
  if (!m_WaitingOpenAd) return;  // answered already, or given up on
  // Cleared before anything else happens, which also stops the timer in update from giving a
  // second answer.
  m_WaitingOpenAd = false;
  KXGameLog::LogEvent(EnumName(shown ? GameLog::Events::inter_splash_success : GameLog::Events::inter_splash_fail));
  ShowLoading(false);
  GoToGame();
}

void SceneSplash::update() {
  // Time out of the foreground is skipped, not reset. With 4 s waited before an advert takes the
  // focus for 30 s, the count resumes at 4 and the start gives up after 6 more seconds without an
  // answer.
  if (!m_WaitingOpenAd || !m_Focused || m_Paused) return;
  // Unscaled time keeps the limit running even if the game's time scale is zero.
  m_OpenAdWaited += world().time().unscaledDeltaTime;
  if (m_OpenAdWaited < OPEN_AD_WAIT_SECONDS) return;
  engine::console::warning("Splash: the opening interstitial did not answer within " +
                           ToLogText(OPEN_AD_WAIT_SECONDS) + " s; the game starts without it");
  OnOpeningAdFinish(false);
}

void SceneSplash::onApplicationFocus(bool focused) { m_Focused = focused; }
void SceneSplash::onApplicationPause(bool paused) { m_Paused = paused; }

void SceneSplash::GoToGame() {
  if (m_LeftForGame) return;
  // Set before the load is requested, so a repeated call neither logs nor loads twice. A failed
  // load is reported as an error and is not tried again.
  m_LeftForGame = true;
  ShowLoading(false);
  // With the clock at 9.5 s and time_load at 2, the logged loading time is 7.5 s.
  const double loadingTime = world().clock().now() - static_cast<double>(time_load);
  KXGameLog::LogEvent(KXGameLogCode::splash_to_home,
                      EventData{{std::string(EnumName(GameLog::Params::loading_time)), static_cast<float>(loadingTime)}});
  const std::string scene(SceneNameText(m_SceneStart));
  if (!world().loadScene(scene)) engine::console::error("Splash: the scene '" + scene + "' could not be loaded");
}

void SceneSplash::SetState(std::string_view text) {
  // The label and the animation are optional: an empty handle skips the change and the start goes
  // on.
  if (engine::Text* label = m_LbState.get()) label->text = std::string(text);
}

void SceneSplash::ShowLoading(bool show) {
  if (engine::SceneObject* anim = m_AnimLoading.get()) anim->setActive(show);
}

void RegisterSceneSplash(engine::ComponentRegistry& registry) {
  // These strings are the names a scene document uses for the fields, so renaming one breaks its
  // link to existing scenes. Members left out, such as waitFirebaseComplete, keep the header's
  // defaults.
  registry.add<SceneSplash>("SceneSplash")
      .field("time_load", &SceneSplash::time_load)
      .field("m_LbState", &SceneSplash::m_LbState)
      .field("m_AnimLoading", &SceneSplash::m_AnimLoading)
      .field("m_SceneStart", &SceneSplash::m_SceneStart);
}

}  // namespace ink
