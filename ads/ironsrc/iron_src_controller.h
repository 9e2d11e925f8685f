#pragma once
// The IronSrc adapter of the in-house mediation (network code 4, banners
// too). The IronSource client mediates by itself and serves one rewarded
// video, one interstitial and one banner at a time, so the unit is ignored
// and several IronSrc units in a list behave as one.
//
//   IronSrcController::InitSDK(AdMediationMgr::SHOW_BANNER);   // from AdMediationMgr::InitAds
//   IronSrcController::getInstance()->ShowInterstitial(unit, onFinish);
//
// Loads. Rewarded videos load by themselves once the client has started;
// ReloadRewardedVideo answers true at once when one is available, else
// starts the client again and leaves the answer to the client's next
// availability change. Interstitials and the banner load on request; an
// interstitial reload answers the client's ready or load-failed event (the
// core's time-out covers a client that never answers). A banner reload's
// callback is not kept; a banner that loads asks the mediation selector to
// show the best ready banner (AdBannerHandOff).
//
// Threads and the contract. The client raises its events on a thread of
// its own: every event is brought to the main thread first (MainThreadHop),
// and shows keep the contract (ads/common/ad_show.h): one report per show,
// a duplicated close counted once, a reward just after the close still
// counted, a show whose close never comes closed once the app is back.
//
// Subscriptions: the rewarded-video and interstitial events when the
// component is made; the banner events only once the client has been
// started with the banner unit (never while banners are off).
//
// Lifetime: a component on the scene object "IronSrc", made by
// getInstance() (AdNetworkMgr, MyAdsManager::HideBanner), surviving scene
// loads; a later duplicate destroys its own object. Main thread only.

#include <memory>
#include <string_view>

#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "engine/core/component.h"
#include "platform/ironsrc_client.h"

namespace ink {

class IronSrcController : public engine::Component, public IAdController, public IBannerController {
 public:
  std::string_view typeName() const override { return "IronSrcController"; }

  static constexpr const char* OBJECT_NAME = "IronSrc";

  AdCallback m_OnVideoFinish;          // of the latest rewarded show request
  AdCallback m_OnInterstitialFinish;   // of the latest interstitial show request
  AdCallback m_OnVideoLoaded;          // of the latest rewarded reload request
  AdCallback m_OnInterstitialLoaded;   // of the latest interstitial reload request
  bool isReward = false;               // the current rewarded video granted its reward
  bool bannerLoaded = false;           // a banner has loaded and not failed since
  static inline engine::Handle<IronSrcController> instance;

  static IronSrcController* getInstance();
  // Starts the client with BuildConfigs::IronSrcKey and the rewarded-video
  // and interstitial units, plus the banner unit when withBanner, in one
  // start; then turns on the tracking of the network state.
  static void InitSDK(bool withBanner);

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
  void DestroyBanner();

  // The client's events, on the main thread.
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdRewardedEvent(const platform::ironsrc::IronSourcePlacement& placement);
  void RewardedVideoAdShowFailedEvent(const platform::ironsrc::IronSourceError& error);
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const platform::ironsrc::IronSourceError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const platform::ironsrc::IronSourceError& error);
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const platform::ironsrc::IronSourceError& error);

 protected:
  void awake() override;
  void onApplicationFocus(bool focused) override;

 private:
  void SubscribeBanner();

  std::shared_ptr<AdShow> rewardShow_;
  std::shared_ptr<AdShow> interShow_;
  AdShowList shows_;
  bool subscribed_ = false;
  bool bannerSubscribed_ = false;
};

}  // namespace ink
