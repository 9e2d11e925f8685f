#pragma once
// The FAN adapter of the in-house mediation (network code 1): any number of
// placements, one unit object per placement id (MyFBBanner,
// MyFBInterstitial, MyFBRewardAd), fulfilling the adapter contract
// (ads/common/ad_controller.h). The FAN client needs no start call; every
// network object is registered with this component's scene object.
//
// Shows keep the contract (ads/common/ad_show.h): a rewarded video whose
// complete event comes reports true at once (before its close); one closed
// without it waits briefly for a late one and then reports false; a show
// the client refuses reports false; a duplicated event reaches the core
// once; a show whose close never comes is closed once the app is back in
// the foreground.
//
// A hidden FAN banner is disposed: it must be reloaded before it shows again.
//
// Lifetime: a component on the scene object "AudienceNetwork", made by
// getInstance(), surviving scene loads; a later duplicate destroys its own
// object. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "ads/fan/my_fb_units.h"
#include "engine/core/component.h"

namespace ink {

class AudienceNetworkController : public engine::Component, public IAdController, public IBannerController {
 public:
  std::string_view typeName() const override { return "AudienceNetworkController"; }

  std::map<std::string, std::shared_ptr<MyFBBanner>, std::less<>> listBanner;
  std::map<std::string, std::shared_ptr<MyFBInterstitial>, std::less<>> listInterstitial;
  std::map<std::string, std::shared_ptr<MyFBRewardAd>, std::less<>> listRewardedVideo;
  static inline engine::Handle<AudienceNetworkController> instance;
  AdCallback m_OnVideoFinish;         // of the latest rewarded show request
  AdCallback m_OnInterstitialFinish;  // of the latest interstitial show request
  bool REWARDED = false;

  static AudienceNetworkController* getInstance();

  void ClearAds();
  MyFBInterstitial& CreateInterstitial(const MyAdType& unit);
  MyFBRewardAd& CreateRewardedVideo(const MyAdType& unit);

  // IAdController
  void InitRewardAds(const MyAdType& unit) override { CreateRewardedVideo(unit); }
  bool CanShowRewardedVideo(const MyAdType& unit) override;
  bool ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) override;
  bool ReloadRewardedVideo(const MyAdType& unit, AdCallback onAdLoaded) override;
  void InitInterstitial(const MyAdType& unit) override { CreateInterstitial(unit); }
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

  AdShowList& shows() { return shows_; }

 protected:
  void awake() override;
  void onApplicationFocus(bool focused) override;

 private:
  AdShowList shows_;
};

}  // namespace ink
