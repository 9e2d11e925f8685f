/*
 * Drives a panel that requests, shows and hides adverts, sends sample events and stores the banner
 * preference. The rewarded and interstitial halves share one path: Reload calls OnReloadStart,
 * which puts the controls into the loading state and arms a timer, and either the answer or the
 * timer ends in OnReloaded, which sets them from a fresh CanShow. The small selectors map a Kind
 * to its widget or timer. Callbacks given to AdUtils go through a handle, as they may outlast the
 * scene, and onDestroy removes the start hooks.
 */
#include "app/scene_demo_home.h"

#include <memory>

#include "ads/ad_mediation_mgr.h"
#include "ads/ad_utils.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "app/scene_demo_common.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup_message.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

void ShowLoading() {
  if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Show();
}

void HideLoading() {
  if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Hide();
}

std::string MediationText() {
  switch (const int type = AdMediationMgr::GetMediationType()) {
    case AdMediationMgr::KX_MEDIATION:
      return "In-house mediation (KX Ads)";
    case AdMediationMgr::IRS_MEDIATION:
      return "IronSrc mediation";
    default:
      return "No mediation (type " + std::to_string(type) + ")";
  }
}

}  // namespace

engine::SceneObject* SceneDemoHome::Find(std::string_view name) const {
  return MyUtils::getChildGameObject(&gameObject(), name);
}

std::string SceneDemoHome::Status() const {
  const engine::Text* t = m_LbStatus.get();
  return t ? t->text : std::string();
}

void SceneDemoHome::SetStatus(const std::string& text) {
  if (engine::Text* t = m_LbStatus.get()) t->text = text;
}

// One timer per kind, since the two reloads overlap: with a shared name, starting the rewarded
// wait would cancel the interstitial one.
const char* SceneDemoHome::WaitTimer(Kind kind) {
  return kind == Kind::Rewarded ? "reload_wait_rewarded" : "reload_wait_interstitial";
}

// Gives null when the scene left the handle unset or the object is gone, so callers test the
// result; the two selectors below do the same.
engine::SceneObject* SceneDemoHome::Indicator(Kind kind) const {
  return (kind == Kind::Rewarded ? m_IcLoadingRewardedVideo : m_IcLoadingInterstitial).get();
}

engine::SceneObject* SceneDemoHome::ReloadButton(Kind kind) const {
  return (kind == Kind::Rewarded ? m_BtnReloadRewardedVideo : m_BtnReloadInterstitial).get();
}

engine::Button* SceneDemoHome::ShowButton(Kind kind) const {
  return (kind == Kind::Rewarded ? m_BtnShowRewardedVideo : m_BtnShowInterstitial).get();
}

bool SceneDemoHome::CanShow(Kind kind) {
  return kind == Kind::Rewarded ? AdUtils::CanShowRewardedVideo() : AdUtils::CanShowInterstitial();
}

// ------------------------------------------------------------------ start

void SceneDemoHome::start() {
  MyScene::start();
  // Binding by object name reports a missing button only through its result, which is ignored
  // here, so a scene may leave buttons out.
  BindDemoButton(Find("BtnShowRewarded"), *this, &SceneDemoHome::ClickShowRewarded);
  BindDemoButton(Find("BtnReloadRewarded"), *this, &SceneDemoHome::ClickReloadRewardedVideo);
  BindDemoButton(Find("BtnShowInterstitial"), *this, &SceneDemoHome::ClickShowInterstitial);
  BindDemoButton(Find("BtnReloadInterstitial"), *this, &SceneDemoHome::ClickReloadInterstitial);
  BindDemoButton(Find("BtnShowBanner"), *this, &SceneDemoHome::ClickShowBanner);
  BindDemoButton(Find("BtnHideBanner"), *this, &SceneDemoHome::ClickHideBanner);
  BindDemoButton(Find("BtnTrackEvent"), *this, &SceneDemoHome::ClickTrackEvent);
  BindDemoButton(Find("BtnTrackUserProperty"), *this, &SceneDemoHome::ClickTrackUserProperty);
  BindDemoButton(Find("BtnPlayGame"), *this, &SceneDemoHome::OnClickPlayGame);

  const int showBanner = GamePlayerPrefs::GetInt(PREF_SHOW_BANNER, 1);
  PrepareAds();
  if (engine::Toggle* t = toggle.get()) {
    // The value is set before the listener is added, so showing the stored choice does not run
    // ClickToggle and write it back.
    t->setIsOn(showBanner > 0, false);
    const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
    t->onValueChanged.add([self](bool isOn) {
      if (SceneDemoHome* me = self.get()) me->ClickToggle(isOn);
    });
  }
  if (engine::Text* t = m_LbMediation.get()) t->text = MediationText();
}

void SceneDemoHome::PrepareAds() {
  for (Kind kind : {Kind::Rewarded, Kind::Interstitial}) {
    if (engine::SceneObject* ic = Indicator(kind)) ic->setActive(false);
  }
  if (engine::Button* b = ShowButton(Kind::Interstitial)) b->setInteractable(AdUtils::CanShowInterstitial());
  if (engine::Button* b = ShowButton(Kind::Rewarded)) b->setInteractable(AdUtils::CanShowRewardedVideo());
  // The hooks go in before the first reloads below. Each is a single slot, so setting it replaces
  // an earlier handler.
  if (AdUtils* ads = AdUtils::getInstance()) {
    const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
    ads->m_OnStartReloadRewarded = [self] {
      if (SceneDemoHome* me = self.get()) me->OnReloadStart(Kind::Rewarded);
    };
    ads->m_OnStartReloadInterstitial = [self] {
      if (SceneDemoHome* me = self.get()) me->OnReloadStart(Kind::Interstitial);
    };
    m_HandlersSet = true;
  }
  Reload(Kind::Interstitial);
  Reload(Kind::Rewarded);
  ClickShowBanner();
}

void SceneDemoHome::onDestroy() {
  // Without this flag a scene that never installed the hooks would clear ones set by somebody
  // else.
  if (!m_HandlersSet) return;
  if (AdUtils* ads = AdUtils::instance.get()) {
    ads->m_OnStartReloadRewarded = nullptr;
    ads->m_OnStartReloadInterstitial = nullptr;
  }
  m_HandlersSet = false;
}

// ------------------------------------------------------------------ reloads

void SceneDemoHome::OnReloadStart(Kind kind) {
  // May run twice for one request, directly from Reload and again through the AdUtils hook; the
  // repeat sets the same states and restarts the timer.
  if (engine::SceneObject* ic = Indicator(kind)) ic->setActive(true);
  if (engine::SceneObject* btn = ReloadButton(kind)) btn->setActive(false);
  // Re-armed by every reload: an answer that never comes ends the wait.
  cancelScheduled(WaitTimer(kind));
  const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
  // For a reload begun elsewhere only the start hook reaches this scene, not the answer, so this
  // timer is what brings the controls back.
  schedule(
      WaitTimer(kind), DEMO_RELOAD_WAIT_SECONDS,
      [self, kind] {
        if (SceneDemoHome* me = self.get()) me->OnReloaded(kind, false);
      },
      engine::TimeSource::Real);
}

void SceneDemoHome::Reload(Kind kind) {
  // Called directly as well as through the hook, because the hooks are missing when there was no
  // AdUtils instance at start.
  OnReloadStart(kind);
  const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
  // The answer's own flag is unused; it only signals that readiness should be read again.
  auto answer = [self, kind](bool) {
    if (SceneDemoHome* me = self.get()) me->OnReloaded(kind, true);
  };
  if (kind == Kind::Rewarded) AdUtils::ReloadRewardedVideo(answer);
  else AdUtils::ReloadInterstitial(answer);
}

// Can run several times for one reload. An answer after the time-out still comes here and updates
// the controls, so a show button may become enabled late.
void SceneDemoHome::OnReloaded(Kind kind, bool answered) {
  cancelScheduled(WaitTimer(kind));
  // One reading feeds the text and the buttons, keeping them in step: true hides the reload button
  // and enables the show button, false does the reverse.
  const bool ready = CanShow(kind);
  const std::string what = kind == Kind::Rewarded ? "Reload rewarded video: " : "Reload interstitial: ";
  if (answered) {
    SimpleLog::Log(what + ToLogText(ready));
    SetStatus(what + ToLogText(ready));
  } else {
    SetStatus(what + "no answer in " + ToLogText(DEMO_RELOAD_WAIT_SECONDS) + " s");
  }
  if (engine::SceneObject* ic = Indicator(kind)) ic->setActive(false);
  if (engine::SceneObject* btn = ReloadButton(kind)) btn->setActive(!ready);
  if (engine::Button* b = ShowButton(kind)) b->setInteractable(ready);
}

void SceneDemoHome::ClickReloadRewardedVideo() { Reload(Kind::Rewarded); }

void SceneDemoHome::ClickReloadInterstitial() { Reload(Kind::Interstitial); }

// ------------------------------------------------------------------ shows

void SceneDemoHome::ClickShowRewarded() {
  ShowLoading();
  SetStatus("Rewarded video...");
  const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
  AdUtils::ShowRewardedVideo(
      "home_reward",
      [self](bool ok) {
        SimpleLog::Log("Reward success: " + ToLogText(ok));
        // Done before the scene check: the popup is reached through its own instance, not this
        // scene, and would stay up if the scene had gone.
        HideLoading();
        SceneDemoHome* me = self.get();
        if (!me) return;
        me->SetStatus("Reward success: " + ToLogText(ok));
        // Asked again because the show may have used up the loaded advert.
        if (engine::Button* b = me->ShowButton(Kind::Rewarded)) b->setInteractable(AdUtils::CanShowRewardedVideo());
        OLPopupMessage::Show("Rewarded result: " + ToLogText(ok), "", "OK");
      },
      std::make_shared<EventData>(DemoCustomData()));
}

void SceneDemoHome::ClickShowInterstitial() {
  ShowLoading();
  SetStatus("Interstitial...");
  const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
  AdUtils::ShowInterstitial(
      "home_interstitial",
      [self](bool ok) {
        SimpleLog::Log("Interstitial success: " + ToLogText(ok));
        HideLoading();
        SceneDemoHome* me = self.get();
        if (!me) return;
        me->SetStatus("Interstitial success: " + ToLogText(ok));
        if (engine::Button* b = me->ShowButton(Kind::Interstitial)) b->setInteractable(AdUtils::CanShowInterstitial());
      },
      false);
}

// Runs from start as well as from the button. Its status text and those of the pending reloads
// share one line, so the last to arrive stays.
void SceneDemoHome::ClickShowBanner() {
  const engine::Handle<SceneDemoHome> self = handle<SceneDemoHome>();
  AdUtils::ShowBanner([self](bool shown) {
    SimpleLog::Log("Show banner: " + ToLogText(shown));
    if (SceneDemoHome* me = self.get()) me->SetStatus("Show banner: " + ToLogText(shown));
  });
}

void SceneDemoHome::ClickHideBanner() {
  AdUtils::HideBanner();
  SetStatus("Banner hidden");
}

// ------------------------------------------------------------------ events

void SceneDemoHome::ClickTrackEvent() {
  KXGameLog::LogEvent("event_name", DemoCustomData());
  SetStatus("Event event_name sent");
}

void SceneDemoHome::ClickTrackUserProperty() {
  KXGameLog::LogUserProperty("property_name", "property_value");
  SetStatus("User property property_name = property_value");
}

// Writes 1 or 0, which the start-up tests as greater than 0. The banner on screen is left alone.
void SceneDemoHome::ClickToggle(bool isOn) {
  SimpleLog::Log("Click show banner " + ToLogText(isOn));
  GamePlayerPrefs::SetInt(PREF_SHOW_BANNER, isOn ? 1 : 0);
  SetStatus(std::string("Banners ") + (isOn ? "on" : "off") + " from the next start");
}

void SceneDemoHome::OnClickPlayGame() { SceneConfig::LoadScene(std::string(DEMO_GAME_PLAY_SCENE), false); }

void RegisterSceneDemoHome(engine::ComponentRegistry& registry) {
  // The strings are the names by which the scene sets these handles; renaming one needs the scene
  // data changed too.
  registry.add<SceneDemoHome>("SceneDemoHome")
      .base<MyScene>()
      .field("m_BtnShowRewardedVideo", &SceneDemoHome::m_BtnShowRewardedVideo)
      .field("m_BtnShowInterstitial", &SceneDemoHome::m_BtnShowInterstitial)
      .field("m_BtnReloadRewardedVideo", &SceneDemoHome::m_BtnReloadRewardedVideo)
      .field("m_BtnReloadInterstitial", &SceneDemoHome::m_BtnReloadInterstitial)
      .field("m_IcLoadingRewardedVideo", &SceneDemoHome::m_IcLoadingRewardedVideo)
      .field("m_IcLoadingInterstitial", &SceneDemoHome::m_IcLoadingInterstitial)
      .field("toggle", &SceneDemoHome::toggle)
      .field("m_LbStatus", &SceneDemoHome::m_LbStatus)
      .field("m_LbMediation", &SceneDemoHome::m_LbMediation);
}

}  // namespace ink
