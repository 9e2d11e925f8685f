#pragma once
// Stand-in of the AppLovin client library, in the ad network sandbox
// (ad_sandbox.h). The client holds one rewarded interstitial and one
// interstitial at a time (the sandbox units "rewarded_interstitial" and
// "interstitial") and reports everything as event texts to the scene object
// whose name was registered:
//
//   applovin::AppLovin::SetUnityAdListener("AdLovin");   // its EventReceiver gets the texts
//   applovin::AppLovin::SetSdkKey(key);
//   applovin::AppLovin::InitializeSdk();
//   applovin::AppLovin::LoadRewardedInterstitial();
//   if (applovin::AppLovin::IsIncentInterstitialReady()) applovin::AppLovin::ShowRewardedInterstitial();
//
// Event texts:
//   rewarded:     LOADEDREWARDED, LOADREWARDEDFAILED, DISPLAYEDREWARDED,
//                 REWARDAPPROVEDINFO, HIDDENREWARDED, DISPLAYFAILEDREWARDED,
//                 CLICKEDREWARDED
//   interstitial: LOADEDINTER, LOADINTERFAILED, DISPLAYEDINTER, HIDDENINTER,
//                 DISPLAYFAILEDINTER, CLICKEDINTER
// The texts of a show end in ":<n>", the number of that show of the ad
// ("DISPLAYEDREWARDED:3", "REWARDAPPROVEDINFO:3"), so that a late event can
// be told from one of a later show. A load while one runs joins it; a load
// while an ad is ready announces it again. Loads wait until the client has
// been started with a key.
//
// Delivery: the receiver is looked up by name on the main thread when an
// event happens (none there: the text is dropped); its handler is called
// on the main thread in a frame step by default ("callback_thread" in the
// "applovin" settings can move it to a worker). Main thread only otherwise.

#include <functional>
#include <string>

namespace platform::applovin {

// A component on the registered scene object implements it.
class EventReceiver {
 public:
  virtual ~EventReceiver() = default;
  // Main thread: the handler the client calls with an event text (on its
  // callback thread).
  virtual std::function<void(const std::string&)> AppLovinEventHandler() = 0;
};

class AppLovin {
 public:
  static constexpr const char* REWARDED_UNIT = "rewarded_interstitial";
  static constexpr const char* INTERSTITIAL_UNIT = "interstitial";

  static void SetUnityAdListener(const std::string& gameObjectName);
  static void SetSdkKey(const std::string& key);
  // Starts the client; without a key it warns and does not start.
  static void InitializeSdk();
  static void LoadRewardedInterstitial();
  static bool IsIncentInterstitialReady();
  static void ShowRewardedInterstitial();
  static void PreloadInterstitial();
  static bool HasPreloadedInterstitial();
  static void ShowInterstitial();
};

}  // namespace platform::applovin
