/*
 * Chooses among several ad networks: it reads the configuration into three unit lists, sorts them,
 * and serves each show request from the first unit whose controller is ready. Show results pass
 * through FinishRoutine, which answers the caller after a delay, while a reload of the same kind
 * starts at once. Reload requests store a callback and arm a time-out, and reports from the
 * controllers cancel that time-out and call the callback. Each kind of ad has one stored finish
 * callback and one stored load callback, so a newer request replaces the older one's. Callbacks
 * given to controllers hold a handle and do nothing once the manager is gone.
 */
#include "ads/my_ads_manager.h"

#include <exception>

#include "ads/ad_mediation_mgr.h"
#include "ads/ad_network_mgr.h"
#include "ads/admob/admob_controller.h"
#include "ads/fan/audience_network_controller.h"
#include "ads/ironsrc/iron_src_controller.h"
#include "ads/unity/unity_controller.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "analytics/my_firebase.h"
#include "engine/app/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

// May create the manager as a side effect; it returns null only when there is no current world.
MyAdsManager* MyAdsManager::getInstance() {
  if (MyAdsManager* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* found = world->findObjectOfType<MyAdsManager>()) return found;
  return &world->createObject("MyAdsManager").addComponent<MyAdsManager>();
}

bool MyAdsManager::IsEditor() {
  const engine::Engine* eng = engine::Engine::current();
  return eng && eng->options().editor;
}

void MyAdsManager::awake() {
  // A duplicate must stop here, before it replaces the registered instance.
  if (MyAdsManager* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  // Lets a network that has just loaded a banner ask for the best one to be shown without knowing
  // this class.
  AdMediationMgr::InstallBannerHandOff();
}

// ---------------------------------------------------------- configuration

void MyAdsManager::LoadAdsConfig() {
  // Outside the editor the first non-empty text wins: remote configuration, then the copy in the
  // preferences, then the bundled asset. For example, with an empty remote value and nothing
  // saved, the asset at this path is used. Emptiness alone moves on to the next source; a parse
  // failure does not.
  const std::string assetPath = "Data/ad_config_" + MyUtils::GetCurrentRuntimePlatform();
  std::string text;
  bool parsed = false;
  if (IsEditor()) {
    text = world().resources().loadText(assetPath + "_editor").value_or("");
    parsed = ParseAdConfig(text);
    SimpleLog::Log("Parse ad config editor " + ToLogText(parsed));
  } else {
    text = MyFirebase::GetRemoteConfigString(MyFirebase::KEY_ADS_CONFIG, "");
    if (text.empty()) {
      SimpleLog::Log("Load ad config from prefs ");
      text = GamePlayerPrefs::GetAdsConfig();
    } else {
      SimpleLog::Log("Save ad config to prefs ");
      // Keeps the remote text for a later run in which the remote value comes back empty.
      GamePlayerPrefs::SaveAdsConfig(text);
    }
    if (text.empty()) {
      SimpleLog::Log("Load ad config from resources");
      if (std::optional<std::string> asset = world().resources().loadText(assetPath)) {
        text = std::move(*asset);
      } else {
        SimpleLog::LogError("Read default ad_config from asset fail no text asset at " + assetPath);
      }
    }
    parsed = ParseAdConfig(text);
    SimpleLog::Log("Parse ad config " + ToLogText(parsed));
  }
  // After a failed parse the networks are not initialised again and the lists keep their former
  // contents.
  if (parsed) InitAds();
}

bool MyAdsManager::ParseAdConfig(std::string_view text) {
  std::string error;
  std::optional<AdConfig> config = AdConfig::Parse(text, &error);
  if (!config) {
    SimpleLog::LogError("Parse ad config fail : " + error);
    return false;
  }
  // The lists are replaced only after the whole text has parsed, so a bad configuration cannot
  // leave them half updated.
  listBanner = std::move(config->banner);
  listInterstitial = std::move(config->interstitial);
  listRewardedVideo = std::move(config->reward_video);
  return true;
}

// The order set here is the priority: the show methods walk a list from the front and take the
// first unit that is ready.
void MyAdsManager::SortListAds() {
  CompareAdType::Sort(listInterstitial);
  CompareAdType::Sort(listBanner);
  CompareAdType::Sort(listRewardedVideo);
}

void MyAdsManager::InitAds() {
  SimpleLog::Log("Ads Manager Ads : Init Ads");
  // Both controllers are cleared before the loops below hand them units, so this has to stay ahead
  // of them when a new configuration is applied.
  if (auto* admob = AdmobController::getInstance()) admob->ClearAds();
  if (auto* fan = AudienceNetworkController::getInstance()) fan->ClearAds();
  SortListAds();
  // An exception from one controller skips the remaining units in this block, but the banner
  // reload and the Unity start after it still run.
  try {
    if (AdMediationMgr::SHOW_BANNER) {
      // The loops run over a copy, so a controller that calls back into the manager and changes
      // the list cannot invalidate the iteration.
      for (const MyAdType& unit : std::vector<MyAdType>(listBanner)) {
        if (IBannerController* b = AdNetworkMgr::GetBannerController(unit.adType)) b->InitBanner(unit);
      }
    } else {
      HideBanner();
    }
    SimpleLog::Log("Init reward interstitial");
    for (const MyAdType& unit : std::vector<MyAdType>(listInterstitial)) {
      if (IAdController* c = AdNetworkMgr::GetAdController(unit.adType)) c->InitInterstitial(unit);
    }
    SimpleLog::Log("Init reward video");
    for (const MyAdType& unit : std::vector<MyAdType>(listRewardedVideo)) {
      if (IAdController* c = AdNetworkMgr::GetAdController(unit.adType)) c->InitRewardAds(unit);
    }
  } catch (const std::exception& e) {
    SimpleLog::LogError(std::string("Init ads error: ") + e.what());
  }
  // The stored callback is passed by value, so it is copied before CheckReloadBanner assigns the
  // member again; the callback survives the call.
  CheckReloadBanner(m_OnAdLoaded_Banner);
  UnityController::InitSDK();
}

// ------------------------------------------------------------ interstitial

bool MyAdsManager::CanShowInterstitial() {
  SimpleLog::Log("Check can show interstitial");
  for (const MyAdType& unit : std::vector<MyAdType>(listInterstitial)) {
    IAdController* c = AdNetworkMgr::GetAdController(unit.adType);
    if (c && c->CanShowInterstitial(unit)) return true;
  }
  return false;
}

// With nothing ready it returns false and still answers onFinish(false), after the finish delay,
// and a reload begins. The callback is therefore stored before the readiness check.
bool MyAdsManager::ShowInterstitial(AdCallback onFinish) {
  m_OnInterstitialFinish = std::move(onFinish);
  if (!CanShowInterstitial()) {
    OnInterstitialFinish(false);
    return false;
  }
  ShowInterstitialByWeight();
  return true;
}

bool MyAdsManager::ShowInterstitialByWeight() {
  SimpleLog::Log("AM:show interstitial by weight");
  for (const MyAdType& unit : std::vector<MyAdType>(listInterstitial)) {
    IAdController* c = AdNetworkMgr::GetAdController(unit.adType);
    // Readiness is asked again here, since the earlier check did not say which unit was ready. If
    // none is by now, the loop falls through to the false answer.
    if (!c || !c->CanShowInterstitial(unit)) continue;
    SimpleLog::Log("AM:show inter : " + unit.adID + " - " + std::to_string(unit.adType));
    engine::Handle<MyAdsManager> self(this);
    c->ShowInterstitial(unit, [self](bool ok) {
      if (MyAdsManager* m = self.get()) m->OnInterstitialFinish(ok);
    });
    return true;
  }
  SimpleLog::Log("AM: show inter fail");
  OnInterstitialFinish(false);
  return false;
}

// The answer waits in its routine while the next load starts immediately, with a limit of 3
// seconds and the load callback already stored.
void MyAdsManager::OnInterstitialFinish(bool isSuccess) {
  SimpleLog::Log("AM:on interstitial finish " + ToLogText(isSuccess));
  startRoutine(FinishRoutine(Kind::Interstitial, isSuccess));
  CheckReloadInterstitial(m_OnAdLoaded_Interstitial, 3);
}

// ----------------------------------------------------------- rewarded video

bool MyAdsManager::CanShowRewardVideo() {
  SimpleLog::Log("Check can show reward video");
  for (const MyAdType& unit : std::vector<MyAdType>(listRewardedVideo)) {
    IAdController* c = AdNetworkMgr::GetAdController(unit.adType);
    if (c && c->CanShowRewardedVideo(unit)) return true;
  }
  return false;
}

// Differs from ShowInterstitial: when no video is ready it returns false without scheduling an
// answer or a reload, so the caller must act on the return value.
bool MyAdsManager::ShowRewardVideo(AdCallback onFinish) {
  SimpleLog::Log("AM:show reward video");
  m_OnRewardResult = std::move(onFinish);
  if (!CanShowRewardVideo()) return false;
  return ShowRewardVideoByWeight();
}

bool MyAdsManager::ShowRewardVideoByWeight() {
  for (const MyAdType& unit : std::vector<MyAdType>(listRewardedVideo)) {
    IAdController* c = AdNetworkMgr::GetAdController(unit.adType);
    if (!c || !c->CanShowRewardedVideo(unit)) continue;
    engine::Handle<MyAdsManager> self(this);
    // The handle is checked when the show ends, which may be after this manager was destroyed.
    c->ShowRewardedVideo(unit, [self](bool rewarded) {
      if (MyAdsManager* m = self.get()) m->OnRewardSuccess(rewarded);
    });
    KXGameLog::ShowAdNetwork(unit.GetNetWorkName());
    return true;
  }
  return false;
}

void MyAdsManager::OnRewardSuccess(bool isSuccess) {
  SimpleLog::Log("AM:on reward finish " + ToLogText(isSuccess));
  startRoutine(FinishRoutine(Kind::Rewarded, isSuccess));
  CheckReloadRewardVideo(m_OnAdLoaded_RewardedVideo, 3);
}

engine::Routine MyAdsManager::FinishRoutine(Kind kind, bool isSuccess) {
  co_await engine::WaitRealSeconds{FINISH_DELAY};
  // The callback is looked up after the wait, so the one stored at that moment is answered. Moving
  // it out and clearing the member means that a second finish of the same kind finds nothing to
  // call.
  AdCallback& stored = kind == Kind::Interstitial ? m_OnInterstitialFinish : m_OnRewardResult;
  if (stored) {
    AdCallback done = std::move(stored);
    stored = nullptr;  // a request made by the callback stores its own
    done(isSuccess);
  }
  // Runs even when no callback was stored. It overwrites the time written if the app was paused
  // during the ad, so the stored time is the end of the ad.
  RecordPauseTime();
}

// ------------------------------------------------------------------ reload

void MyAdsManager::CheckReloadInterstitial(AdCallback onAdLoaded, float timeOut) {
  m_OnAdLoaded_Interstitial = std::move(onAdLoaded);
  // The timer is armed before the reload because DoReload may report at once, and that report
  // cancels it. Armed afterwards, it could outlive the answer and add a false one. Offline, for
  // instance, the callback gets false without waiting for timeOut.
  schedule(TIME_OUT_INTERSTITIAL, timeOut, [this] { TimeOutLoad(Kind::Interstitial); }, engine::TimeSource::Real);
  DoReloadInterstitial();
}

void MyAdsManager::CheckReloadRewardVideo(AdCallback onAdLoaded, float timeOut) {
  m_OnAdLoaded_RewardedVideo = std::move(onAdLoaded);
  schedule(TIME_OUT_REWARDED, timeOut, [this] { TimeOutLoad(Kind::Rewarded); }, engine::TimeSource::Real);
  DoReloadRewardVideo();
}

// Called directly, these two reuse the load callback already stored and arm no time-out.
void MyAdsManager::DoReloadInterstitial() { DoReload(Kind::Interstitial); }
void MyAdsManager::DoReloadRewardVideo() { DoReload(Kind::Rewarded); }

// May report several times for one request. Take a list of A, not ready, then B, ready: A is asked
// to reload, B reports true and the loop stops, and A's own answer later calls the callback again.
// If no unit has a controller, nothing reports here and only a time-out can answer.
void MyAdsManager::DoReload(Kind kind) {
  const bool inter = kind == Kind::Interstitial;
  if (!world().device().online()) {
    SimpleLog::Log(inter ? "AM:Check reload inters -  not has internet" : "AM:Check reload video -  no internet");
    ReportLoaded(kind, false);
    return;
  }
  const std::vector<MyAdType> list = inter ? listInterstitial : listRewardedVideo;
  if (list.empty()) {
    SimpleLog::Log(inter ? "AM:Check reload inters - list ads empty" : "AM:Check reload video - list ads empty");
    ReportLoaded(kind, false);
    return;
  }
  const bool reloadAll = MyFirebase::GetRemoteConfigInt(MyFirebase::RELOAD_AD_ALL, 0) == 1;
  engine::Handle<MyAdsManager> self(this);
  auto report = [self, kind](bool result) {
    if (MyAdsManager* m = self.get()) m->ReportLoaded(kind, result);
  };
  for (const MyAdType& unit : list) {
    IAdController* c = AdNetworkMgr::GetAdController(unit.adType);
    if (!c) continue;
    if (inter ? c->CanShowInterstitial(unit) : c->CanShowRewardedVideo(unit)) {
      ReportLoaded(kind, true);
      // With RELOAD_AD_ALL at 1 the loop goes on past a ready unit so that the units behind it
      // load too; otherwise they are left alone.
      if (!reloadAll) break;
    } else if (inter) {
      c->ReloadInterstitial(unit, report);
    } else {
      c->ReloadRewardedVideo(unit, report);
    }
  }
}

// A time-out does not cancel the load. With a limit of 3 seconds and an ad ready after 5, the
// callback gets false at 3 and true at 5.
void MyAdsManager::TimeOutLoad(Kind kind) {
  cancelScheduled(kind == Kind::Interstitial ? TIME_OUT_INTERSTITIAL : TIME_OUT_REWARDED);
  AdCallback& stored = kind == Kind::Interstitial ? m_OnAdLoaded_Interstitial : m_OnAdLoaded_RewardedVideo;
  if (stored) {
    AdCallback call = stored;  // stays stored
    call(false);
  }
}

void MyAdsManager::ReportLoaded(Kind kind, bool result) { startRoutine(ReportRoutine(kind, result)); }

engine::Routine MyAdsManager::ReportRoutine(Kind kind, bool result) {
  // Cancelled before the callback runs: a callback that starts a new reload arms a timer under the
  // same key, and cancelling afterwards would remove that new timer.
  cancelScheduled(kind == Kind::Interstitial ? TIME_OUT_INTERSTITIAL : TIME_OUT_REWARDED);
  AdCallback call = kind == Kind::Interstitial ? m_OnAdLoaded_Interstitial : m_OnAdLoaded_RewardedVideo;
  if (call) call(result);
  // Nothing follows this wait, but the co_await is what makes the function a coroutine, as its
  // Routine return type needs.
  co_await engine::NextFrame{};
}

// ------------------------------------------------------------------ banner

bool MyAdsManager::CheckReloadBanner(AdCallback onAdLoaded) {
  m_OnAdLoaded_Banner = std::move(onAdLoaded);
  engine::Handle<MyAdsManager> self(this);
  for (const MyAdType& unit : std::vector<MyAdType>(listBanner)) {
    IBannerController* b = AdNetworkMgr::GetBannerController(unit.adType);
    if (!b || b->CanShowBanner(unit)) continue;
    b->ReloadBanner(unit, [self](bool result) {
      MyAdsManager* m = self.get();
      // Reads the member when the answer arrives, so a late answer goes to the latest callback
      // rather than the one this request came with.
      if (m && m->m_OnAdLoaded_Banner) {
        AdCallback call = m->m_OnAdLoaded_Banner;
        call(result);
      }
    });
  }
  return false;
}

bool MyAdsManager::ShowBanner() {
  // Hides every network's banner first, so that switching to another network does not leave two on
  // screen.
  HideBanner();
  if (!AdMediationMgr::SHOW_BANNER) return false;
  for (const MyAdType& unit : std::vector<MyAdType>(listBanner)) {
    IBannerController* b = AdNetworkMgr::GetBannerController(unit.adType);
    if (!b || !b->CanShowBanner(unit)) continue;
    SimpleLog::Log("AM:Show banner " + std::to_string(unit.adType));
    b->ShowBanner(unit);
    SHOWING_BANNER = true;
    return true;
  }
  // Nothing is ready, so loads are started and false is returned; a network that loads a banner
  // later can bring it up through the hand-off.
  CheckReloadBanner(m_OnAdLoaded_Banner);
  SHOWING_BANNER = false;
  return false;
}

void MyAdsManager::HideBanner() {
  if (auto* admob = AdmobController::getInstance()) admob->HideBannerAll();
  // getInstance() creates the IronSrc component when it is missing, so even hiding banners can
  // make it and subscribe its events.
  if (auto* ironSrc = IronSrcController::getInstance()) ironSrc->HideBannerAll();
  if (auto* fan = AudienceNetworkController::getInstance()) fan->HideBannerAll();
}

// -------------------------------------------------------------- pause time

void MyAdsManager::RecordPauseTime() {
  const auto now = static_cast<int32_t>(MyUtils::GetCurrentTimeInSeconds());
  SimpleLog::Log("pause_time: " + std::to_string(now));
  GamePlayerPrefs::SetInt(PAUSE_TIME, now);
}

void MyAdsManager::onApplicationPause(bool paused) {
  if (paused) RecordPauseTime();
}

void MyAdsManager::onApplicationFocus(bool focused) {
  if (!focused) return;
  const auto now = static_cast<int32_t>(MyUtils::GetCurrentTimeInSeconds());
  const int32_t stored = GamePlayerPrefs::GetInt(PAUSE_TIME, 0);
  // The subtraction is done in 64 bits so that it cannot overflow. With no stored time the default
  // of 0 makes the logged delta equal to now. The difference is only logged.
  SimpleLog::Log("Resume time: " + std::to_string(now) + " pause_time: " + std::to_string(stored) +
                 " Delta time: " + std::to_string(static_cast<int64_t>(now) - stored));
}

void RegisterMyAdsManager(engine::ComponentRegistry& registry) { registry.add<MyAdsManager>("MyAdsManager"); }

}  // namespace ink
