#pragma once
// The adapter contract between the in-house ad manager (MyAdsManager) and
// the network adapters.
//
// IAdController (interstitials and rewarded videos):
//   InitRewardAds / InitInterstitial   prepare the unit (may start a load)
//   CanShowRewardedVideo / CanShowInterstitial
//                                      true only when the unit is loaded and
//                                      can be presented now
//   ShowRewardedVideo / ShowInterstitial
//                                      present it; answer whether the show
//                                      started; onFinish exactly once when it
//                                      ends (rewarded: whether the reward was
//                                      granted; interstitial: true when shown
//                                      and closed, false when it failed)
//   ReloadRewardedVideo / ReloadInterstitial
//                                      start a load unless one runs or the
//                                      unit is loaded; onAdLoaded(true) once
//                                      loaded, (false) when it failed or was
//                                      not started
// IBannerController: InitBanner (make the unit's banner, at the bottom),
// ReloadBanner, CanShowBanner (loaded), HideBannerAll, ShowBanner,
// HideBanner.
//
// Every adapter is a single-instance component that survives scene loads,
// and every callback it hands to the core runs on the main thread, whatever
// thread the network's client used; a client callback that arrives twice
// reaches the core once.

#include <functional>

#include "ads/common/my_ad_type.h"

namespace ink {

using AdCallback = std::function<void(bool)>;

class IAdController {
 public:
  virtual ~IAdController() = default;
  virtual void InitRewardAds(const MyAdType& unit) = 0;
  virtual bool CanShowRewardedVideo(const MyAdType& unit) = 0;
  virtual bool ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) = 0;
  virtual bool ReloadRewardedVideo(const MyAdType& unit, AdCallback onAdLoaded) = 0;
  virtual void InitInterstitial(const MyAdType& unit) = 0;
  virtual bool CanShowInterstitial(const MyAdType& unit) = 0;
  virtual bool ReloadInterstitial(const MyAdType& unit, AdCallback onAdLoaded) = 0;
  virtual bool ShowInterstitial(const MyAdType& unit, AdCallback onFinish) = 0;
};

class IBannerController {
 public:
  virtual ~IBannerController() = default;
  virtual void InitBanner(const MyAdType& unit) = 0;
  virtual bool ReloadBanner(const MyAdType& unit, AdCallback onAdLoaded) = 0;
  virtual bool CanShowBanner(const MyAdType& unit) = 0;
  virtual void HideBannerAll() = 0;
  virtual bool ShowBanner(const MyAdType& unit) = 0;
  virtual bool HideBanner(const MyAdType& unit) = 0;
};

// The adapters' way up to the mediation selector: a banner adapter whose
// banner has loaded asks for the best ready banner to be shown
// (AdMediationMgr::ShowBanner, which installs itself here when the ad
// manager is made). Without one installed it answers false. Main thread.
class AdBannerHandOff {
 public:
  static void Install(std::function<bool()> showBanner);
  static bool ShowBanner();
};

}  // namespace ink
