#pragma once
// The Admob adapter of the in-house mediation (network code 0): any number
// of units, one unit object per unit id (MyAdmobBanner, MyAdmobInterstitial,
// MyAdmobReward), fulfilling the adapter contract (ads/common/ad_controller.h).
//
//   AdmobController::getInstance()->InitSDK();          // when the ads start
//   AdmobController::getInstance()->InitInterstitial(unit);
//   if (AdmobController::getInstance()->CanShowInterstitial(unit)) ... ShowInterstitial(unit, onFinish);
//
// Threads. The Admob client raises its events on a thread of its own: every
// event is first brought to the main thread (MainThreadHop); closes and
// failed shows then go through the client's own dispatcher
// (MobileAdsEventExecutor) before any callback runs, so every callback that
// reaches the core runs on the main thread.
//
// Shows keep the contract (ads/common/ad_show.h): an interstitial that never
// goes on screen reports false (the client has no failed-to-show event for
// interstitials), a duplicated close reaches the core once, a reward that
// comes just after the close still counts for its show, and a show whose
// close never comes is closed once the app is back in the foreground.
//
// Lifetime: a component on the scene object "Admob", made by getInstance(),
// surviving scene loads; a later duplicate destroys its own object. Main
// thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ads/admob/my_admob_units.h"
#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "engine/core/component.h"

namespace ink {

class AdmobController : public engine::Component, public IAdController, public IBannerController {
 public:
  std::string_view typeName() const override { return "AdmobController"; }

  std::map<std::string, std::shared_ptr<MyAdmobBanner>, std::less<>> listBanner;
  std::map<std::string, std::shared_ptr<MyAdmobInterstitial>, std::less<>> listInterstitial;
  std::map<std::string, std::shared_ptr<MyAdmobReward>, std::less<>> listRewardedVideo;
  AdCallback m_OnVideoFinish;         // of the latest rewarded show request (for reference)
  AdCallback m_OnInterstitialFinish;  // of the latest interstitial show request (for reference)
  static inline engine::Handle<AdmobController> instance;
  bool REWARDED = false;

  static AdmobController* getInstance();

  // Starts the Admob client; logs "Mobile ads init" once it is ready.
  void InitSDK();
  // Drops every unit object (banners and interstitials are destroyed first).
  void ClearAds();
  static platform::admob::AdRequest CreateAdRequest();

  // IAdController
  void InitRewardAds(const MyAdType& unit) override;
  bool CanShowRewardedVideo(const MyAdType& unit) override;
  bool ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) override;
  bool ReloadRewardedVideo(const MyAdType& unit, AdCallback onAdLoaded) override;
  void InitInterstitial(const MyAdType& unit) override;
  bool CanShowInterstitial(const MyAdType& unit) override;
  bool ReloadInterstitial(const MyAdType& unit, AdCallback onAdLoaded) override;
  bool ShowInterstitial(const MyAdType& unit, AdCallback onFinish) override;
  // IBannerController
  void InitBanner(const MyAdType& unit) override;
  bool ReloadBanner(const MyAdType& unit, AdCallback onAdLoaded) override;
  bool CanShowBanner(const MyAdType& unit) override;
  void HideBannerAll() override;
  bool ShowBanner(const MyAdType& unit) override;
  bool HideBanner(const MyAdType& unit) override;

  // The shows still waiting for their close (the unit objects add theirs).
  AdShowList& shows() { return shows_; }

 protected:
  void awake() override;
  void onApplicationFocus(bool focused) override;

 private:
  AdShowList shows_;
};

}  // namespace ink
