#pragma once
// The FAN adapter's unit objects, one per configured placement id, held by
// AudienceNetworkController (audience_network_controller.h). Every network
// object is registered with the adapter's scene object, through which the
// client delivers its events; each event is brought to the main thread and
// applies only to the network object that raised it while it is still the
// unit's. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "engine/base/handle.h"
#include "platform/fan_client.h"

namespace engine {
class SceneObject;
}

namespace ink {

class AudienceNetworkController;

class MyFBBanner : public std::enable_shared_from_this<MyFBBanner> {
 public:
  MyFBBanner(MyAdType unit, engine::SceneObject& parent, AudienceNetworkController& owner);

  AdCallback m_OnAdLoaded;  // of the latest reload
  MyAdType _myAdType;
  std::unique_ptr<platform::fan::AdView> adView;  // of the latest load
  engine::Handle<engine::SceneObject> parentGameObject;
  bool state = false;  // loaded, and not hidden or failed since

  // A new view for the placement (the earlier one is disposed), registered
  // with the adapter's object.
  void CreateBanner();
  void Init();
  bool ReloadBanner(AdCallback onAdLoaded);
  bool CanShowBanner() const { return adView && state; }
  void Destroy();
  // Disposes the view: a hidden FAN banner must be reloaded to show again.
  bool HideBaner();
  bool ShowBanner();

 private:
  MainThreadHop hop_;
  uint64_t generation_ = 0;
};

class MyFBInterstitial : public std::enable_shared_from_this<MyFBInterstitial> {
 public:
  MyFBInterstitial(MyAdType unit, engine::SceneObject& parent, AudienceNetworkController& owner);

  MyAdType _myAdType;
  std::unique_ptr<platform::fan::InterstitialAd> interstitialAd;  // of the latest load
  AdCallback m_OnAdFinish;  // of the current show
  AdCallback m_OnAdLoaded;  // of the latest reload
  bool isLoaded = false;
  bool isLoadingAd = false;
  engine::Handle<engine::SceneObject> parentGameObject;

  std::unique_ptr<platform::fan::InterstitialAd> CreateInterstitial(const MyAdType& unit);
  bool CanShowInterstitial() const { return interstitialAd && isLoaded; }
  bool ReloadInterstitial(AdCallback onAdLoaded);
  bool ShowInterstitial(AdCallback onFinish);
  void ClearAd();

 private:
  engine::Handle<AudienceNetworkController> owner_;
  MainThreadHop hop_;
  uint64_t generation_ = 0;
  std::shared_ptr<AdShow> show_;
};

class MyFBRewardAd : public std::enable_shared_from_this<MyFBRewardAd> {
 public:
  MyFBRewardAd(MyAdType unit, engine::SceneObject& parent, AudienceNetworkController& owner);

  MyAdType _myAdType;
  std::unique_ptr<platform::fan::RewardedVideoAd> _rewardedAd;  // of the latest load
  bool REWARDED = false;
  AdCallback m_OnVideoFinish;  // of the current show
  AdCallback m_OnAdLoaded;     // of the latest reload
  bool isLoaded = false;
  bool isLoadingAd = false;
  engine::Handle<engine::SceneObject> parentGameObject;

  std::unique_ptr<platform::fan::RewardedVideoAd> CreateRewardedVideo(const MyAdType& unit);
  bool CanShowRewardedVideo() const { return _rewardedAd && isLoaded; }
  bool ReloadRewardedVideo(AdCallback onAdLoaded);
  bool ShowRewardedVideo(AdCallback onFinish);
  void ClearAd();

 private:
  engine::Handle<AudienceNetworkController> owner_;
  MainThreadHop hop_;
  uint64_t generation_ = 0;       // of _rewardedAd
  uint64_t shownGeneration_ = 0;  // of the object shown last
  std::shared_ptr<AdShow> show_;
};

}  // namespace ink
