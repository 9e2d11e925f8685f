#pragma once
// The UnityAds adapter of the in-house mediation (network code 2, no
// banners). The unit id is the placement id; the client loads placements
// by itself, so a reload only keeps the callback, which the client's next
// ready event (of any placement) answers true and its next error false.
// One finish callback serves interstitials and rewarded videos: a show that
// finished or was skipped reports true, one that failed false.
//
//   UnityController::InitSDK();     // at the end of MyAdsManager::InitAds
//
// Listener events come from the client (on its callback thread) and are
// brought to the main thread. Shows keep the contract (ads/common/ad_show.h):
// one report per show, a show that never starts reports false, one whose
// finish never comes is closed (false) once the app is back in the
// foreground.
//
// Lifetime: a component on the scene object "UnityAds", made by
// getInstance(), surviving scene loads; it listens to the client while it
// is enabled. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "engine/core/component.h"
#include "platform/unity_ads_client.h"

namespace ink {

class UnityController : public engine::Component, public IAdController {
 public:
  std::string_view typeName() const override { return "UnityController"; }

  static inline engine::Handle<UnityController> instance;
  ink::AdCallback AdCallback;  // finish callback of the latest show, shared by both kinds
  ink::AdCallback m_OnVideoLoaded;
  ink::AdCallback m_OnInterstitialLoaded;

  static UnityController* getInstance();
  // Starts the client with the Android game id and the build's test mode.
  static void InitSDK();

  void InitRewardAds(const MyAdType&) override {}
  bool CanShowRewardedVideo(const MyAdType& unit) override;
  bool ShowRewardedVideo(const MyAdType& unit, ink::AdCallback onFinish) override;
  bool ReloadRewardedVideo(const MyAdType& unit, ink::AdCallback onAdLoaded) override;
  void InitInterstitial(const MyAdType&) override {}
  bool CanShowInterstitial(const MyAdType& unit) override;
  bool ReloadInterstitial(const MyAdType& unit, ink::AdCallback onAdLoaded) override;
  bool ShowInterstitial(const MyAdType& unit, ink::AdCallback onFinish) override;

  void ShowUnityInterstitial(const MyAdType& unit, ink::AdCallback onFinish);
  void ShowUnityRewardVideo(const MyAdType& unit, ink::AdCallback onFinish);

  // The client's listener events (main thread).
  void OnUnityAdsReady(const std::string& placementId);
  void OnUnityAdsDidError(const std::string& message);
  void OnUnityAdsDidStart(const std::string& placementId);
  void OnUnityAdsDidFinish(const std::string& placementId, platform::unityads::ShowResult result);

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onApplicationFocus(bool focused) override;

 private:
  void ShowPlacement(const MyAdType& unit, bool rewarded, ink::AdCallback onFinish);

  std::shared_ptr<platform::unityads::IUnityAdsListener> listener_;
  std::shared_ptr<AdShow> show_;
  AdShowList shows_;
};

}  // namespace ink
