#pragma once
// AdUtils: the only door through which game code asks for adverts.
//
// Rewarded videos (with the retry routine), interstitials under the pacing
// rules (CheckInterPace) with TryShowInterstitial's retries, the banner,
// the opening-advert rule and the time stamps the pacing rests on. Every
// request goes to AdMediationMgr, which routes it by "mediation_type" to
// the in-house MyAdsManager or to the IronSrc mediation.
//
// Every result callback runs on the main thread, exactly once per request
// that is answered (see each operation), never after the World is gone.
// All operations are main-thread only.

#include <functional>
#include <memory>
#include <string>

#include "analytics/kx_game_log.h"  // ink::EventData
#include "engine/core/component.h"

namespace ink {

class AdUtils : public engine::Component {
 public:
  std::string_view typeName() const override { return "AdUtils"; }

  using Result = std::function<void(bool)>;

  // The instance; made on a scene object "AdUtils" (surviving scene loads)
  // when there is none.
  static AdUtils* getInstance();

  // Called at the start of every interstitial / rewarded reload request;
  // none by default (the demo scenes set them).
  std::function<void()> m_OnStartReloadInterstitial;
  std::function<void()> m_OnStartReloadRewarded;

  // ---- rewarded video
  static bool CanShowRewardedVideo();
  // onAdLoaded may be called several times, or (IronSrc path) only when the
  // network reports.
  static void ReloadRewardedVideo(Result onAdLoaded);
  // result(true) exactly when the reward was earned. customLogData (may be
  // null) is the caller's table of extra event parameters; "mediation" is
  // set in it.
  static void ShowRewardedVideo(const std::string& buttonName, Result result,
                                std::shared_ptr<EventData> customLogData = nullptr);

  // ---- interstitial
  static bool CanShowInterstitial();
  static void ReloadInterstitial(Result onAdLoaded);
  // Shows one if the pace allows or forceShow; onFinish(bool shown).
  static void ShowInterstitial(const std::string& place, Result onFinish, bool forceShow = false);
  // The attempt with retries, fire-and-forget (ShowInterstitial starts it).
  static void TryShowInterstitial(const std::string& place, Result onFinish);

  // ---- banner
  static void ShowBanner(Result result = nullptr);
  static void HideBanner();

  // ---- stamps and rules
  static void LogIntersFinish(int value);
  static void LogIntersCloseTime();
  static void LogWatchRewardTime();
  static bool ShouldShowStartAppAd();
  static bool CheckInterPace();
};

}  // namespace ink
