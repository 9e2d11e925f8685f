#pragma once
// The Admob adapter's unit objects, one per configured unit id, held by
// AdmobController (admob_controller.h). Each subscribes to the Admob
// client's events of its current network object; every event is brought to
// the main thread first and ignored once the unit object (or, for events of
// an earlier network object, that object) is gone. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "engine/base/handle.h"
#include "platform/admob_client.h"

namespace ink {

class AdmobController;

// One banner unit.
class MyAdmobBanner : public std::enable_shared_from_this<MyAdmobBanner> {
 public:
  MyAdmobBanner(MyAdType unit, AdmobController& owner);

  MyAdType _myAdType;
  AdCallback m_OnAdLoaded;  // of the latest reload
  bool _bannerState = false;  // loaded and not failed since
  std::unique_ptr<platform::admob::BannerView> _bannerView;

  // Makes the banner view (bottom of the screen, standard size); not loaded yet.
  void Init();
  bool Show();
  bool Hide();
  bool CanShow() const { return _bannerState; }
  bool ReloadBanner(AdCallback onAdLoaded);
  void Destroy();

 private:
  MainThreadHop hop_;
};

// One interstitial unit.
class MyAdmobInterstitial : public std::enable_shared_from_this<MyAdmobInterstitial> {
 public:
  MyAdmobInterstitial(MyAdType unit, AdmobController& owner);

  MyAdType _myAdType;
  std::unique_ptr<platform::admob::InterstitialAd> interstitialAd;  // of the current load
  AdCallback m_OnIntersFinish;      // of the current show
  AdCallback m_OnIntersLoadFinish;  // of the latest reload
  bool isLoadingAd = false;

  void Init();
  void CreateInterstitialAd();
  bool ReloadInterstitial(AdCallback onAdLoaded, bool force);
  bool ShowInterstitial(AdCallback onFinish);
  bool CanShowInterstitial() const;
  void Destroy();

  // The network's events (main thread).
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();

 private:
  void StartLoad();

  engine::Handle<AdmobController> owner_;
  MainThreadHop hop_;
  uint64_t generation_ = 0;  // of interstitialAd
  std::shared_ptr<AdShow> show_;
};

// One rewarded unit.
class MyAdmobReward : public std::enable_shared_from_this<MyAdmobReward> {
 public:
  MyAdmobReward(MyAdType unit, AdmobController& owner);

  MyAdType _myAdType;
  std::unique_ptr<platform::admob::RewardedAd> _rewardedAd;  // of the current load
  bool REWARDED = false;         // the current video granted its reward
  AdCallback m_OnVideoFinish;    // of the current show
  AdCallback m_OnAdLoadFinish;   // of the latest reload
  bool isLoadingAd = false;

  void Init();
  void CreateRewardedVideo();
  bool ReloadRewardedVideo(AdCallback onAdLoaded, bool force);
  bool ShowRewardedVideo(AdCallback onFinish);
  bool CanShowRewardedVideo() const;

  // The network's events (main thread); `generation` names the network
  // object that raised them.
  void HandleRewardedAdLoaded(uint64_t generation);
  void HandleRewardedAdFailedToLoad(uint64_t generation, const std::string& message);
  void HandleRewardedAdOpening(uint64_t generation);
  void HandleRewardedAdFailedToShow(uint64_t generation, const std::string& message);
  void HandleUserEarnedReward(uint64_t generation, const platform::admob::Reward& reward);
  void HandleRewardedAdClosed(uint64_t generation);

 private:
  engine::Handle<AdmobController> owner_;
  MainThreadHop hop_;
  uint64_t generation_ = 0;       // of _rewardedAd
  uint64_t shownGeneration_ = 0;  // of the object shown last
  std::shared_ptr<AdShow> show_;
};

}  // namespace ink
