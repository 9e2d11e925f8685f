#pragma once
// MyAdsManager: the in-house ad mediation ("mediation_type" 0, "KX Ads").
// For each kind (interstitial, rewarded video, banner) it holds the units of
// the ad configuration in descending weight and shows the first one whose
// network adapter (AdNetworkMgr) can show it now; there is no random draw.
// Game code reaches it only through the mediation selector.
//
//   MyAdsManager::getInstance()->LoadAdsConfig();                 // once, at start-up
//   manager->CheckReloadInterstitial([](bool loaded) { ... }, 3);  // may answer several times
//   manager->ShowInterstitial([](bool shown) { ... });            // answered 0.2 s after the ad ends
//
// Configuration (LoadAdsConfig): in the engine's editor (`--editor`) the
// packaged text asset "Data/ad_config_android_editor" only. Otherwise the
// remote value MyFirebase::KEY_ADS_CONFIG (a non-empty one is stored as
// "ads_config"), else the stored "ads_config", else the packaged asset
// "Data/ad_config_android". A text that does not parse leaves the lists
// as they were (and initialises nothing).
//
// Reloads. CheckReload… stores the callback (replacing the previous one),
// starts a time-out of timeOut real seconds that answers false, and walks
// the list: every unit in front of the first loaded one is reloaded and the
// loaded one answers true; with the remote "reload_ad_all" = 1 every unit
// that is not loaded is reloaded and every loaded one answers true. Each
// answer cancels the time-out. So one request may be answered several
// times; without reachability, or with an empty list, it is answered false
// once, at once.
//
// Shows. The finish callback of a show is called once, 0.2 s of real time
// after the adapter reported; a second show request of the same kind
// before that replaces it (the first requester is not answered). Right
// after each finish the kind is reloaded with its stored load callback.
// ShowInterstitial with nothing ready answers false and calls back false
// 0.2 s later; ShowRewardVideo with nothing ready answers false and never
// calls back.
//
// Stored: "ads_config" (GamePlayerPrefs), "pause_time" (whole seconds since
// 1970, when the app pauses and after every ad finish).
//
// Lifetime: a component on the scene object "MyAdsManager", single
// instance, surviving scene loads; a later duplicate destroys its own
// object. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "ads/common/ad_controller.h"
#include "ads/common/my_ad_type.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class MyAdsManager : public engine::Component {
 public:
  std::string_view typeName() const override { return "MyAdsManager"; }

  static constexpr const char* PAUSE_TIME = "pause_time";
  static constexpr const char* TIME_OUT_INTERSTITIAL = "TimeOutLoadInterstitial";
  static constexpr const char* TIME_OUT_REWARDED = "TimeOutLoadRewardedVideo";
  static constexpr double FINISH_DELAY = 0.2;  // real seconds from the adapter's report to the callback

  std::vector<MyAdType> listInterstitial;
  std::vector<MyAdType> listBanner;
  std::vector<MyAdType> listRewardedVideo;
  AdCallback m_OnRewardResult;
  AdCallback m_OnInterstitialFinish;
  AdCallback m_OnAdLoaded_Banner;
  AdCallback m_OnAdLoaded_Interstitial;
  AdCallback m_OnAdLoaded_RewardedVideo;
  bool SHOWING_BANNER = false;
  static inline engine::Handle<MyAdsManager> instance;

  static MyAdsManager* getInstance();
  // Whether the game runs inside the engine's editor (the Engine's option).
  static bool IsEditor();

  void LoadAdsConfig();
  bool ParseAdConfig(std::string_view text);
  void InitAds();
  void SortListAds();

  bool CanShowInterstitial();
  bool CanShowRewardVideo();
  bool ShowInterstitial(AdCallback onFinish);
  bool ShowRewardVideo(AdCallback onFinish);
  void CheckReloadInterstitial(AdCallback onAdLoaded, float timeOut);
  void CheckReloadRewardVideo(AdCallback onAdLoaded, float timeOut);
  void DoReloadInterstitial();
  void DoReloadRewardVideo();

  bool ShowBanner();
  void HideBanner();
  // Answers false.
  bool CheckReloadBanner(AdCallback onAdLoaded);
  void ShowAllAds() { ShowBanner(); }
  void HideAllAds() { HideBanner(); }

  void OnInterstitialFinish(bool isSuccess);
  void OnRewardSuccess(bool isSuccess);

 protected:
  void awake() override;
  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;

 private:
  enum class Kind { Interstitial, Rewarded };

  bool ShowInterstitialByWeight();
  bool ShowRewardVideoByWeight();
  void DoReload(Kind kind);
  void ReportLoaded(Kind kind, bool result);
  void TimeOutLoad(Kind kind);
  void RecordPauseTime();
  engine::Routine FinishRoutine(Kind kind, bool isSuccess);
  engine::Routine ReportRoutine(Kind kind, bool result);
};

void RegisterMyAdsManager(engine::ComponentRegistry& registry);

}  // namespace ink
