#pragma once
// Stand-in of the IronSource client library, in the ad network sandbox
// (ad_sandbox.h). The client mediates by itself: the game asks it for "a
// rewarded video", "an interstitial" or "the banner", never for a unit,
// and the sandbox's "ironsrc" settings decide the fill.
//
//   using namespace platform::ironsrc;
//   IronSourceEvents* ev = IronSource::Events();
//   ev->onRewardedVideoAvailabilityChangedEvent += [](bool available) { ... };   // and the others
//   IronSource::init(appKey, {AdUnit::RewardedVideo, AdUnit::Interstitial});
//   if (IronSource::isRewardedVideoAvailable()) IronSource::showRewardedVideo();
//   IronSource::loadInterstitial();   ... onInterstitialAdReadyEvent ...   IronSource::showInterstitial();
//   IronSource::loadBanner(BannerSize::Smart, BannerPosition::Bottom);  ... IronSource::displayBanner();
//   IronSource::onApplicationPause(true);
//
// Start. init(appKey, units) starts the client on its first call (the
// network's init delay, then loads that waited begin) and names the ad
// units it serves; later calls add units. Without an app key it warns and
// does not start. Nothing loads before the client has been started.
//
// Rewarded videos load by themselves once the rewarded unit has been
// named: the client keeps one video ready, loads the next as soon as one
// has been shown (or used up by a failed show), and tries again
// RELOAD_AFTER_FAILURE_SECONDS after a load that failed.
// onRewardedVideoAvailabilityChangedEvent reports each change: true when a
// video has loaded, false when the ready one goes on screen or is used up.
// Interstitials and the banner load on request (loadInterstitial,
// loadBanner); a load while one runs joins it, a load while one is ready
// announces it again.
//
// Events, for a show: rewarded video opened, started, availability false,
// (rewarded), (ended, when the video ran to its end), closed; or show failed.
// Interstitial: opened, show succeeded, closed; or show failed. Clicks:
// clicked (banners also left application). The sandbox's faults apply
// (duplicated or missing close, duplicated or late reward, failed shows,
// loads that never answer). The reward event comes whether or not
// client-side callbacks were turned on (the switch is recorded).
//
// Threads. The events come on a thread of the client's own by default
// (the sandbox's worker; "callback_thread" in the "ironsrc" settings), as
// the real client raises them: bring them to the main thread before they
// touch game state. Subscribe and call everything else on the main thread.
// The events belong to the running World's sandbox: a new World's client
// starts with none subscribed.
//
// Pause and resume reach the client through onApplicationPause (recorded
// as "pause" / "resume" in ads/events.jsonl).

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_sandbox.h"

namespace platform::ironsrc {

enum class AdUnit { RewardedVideo, Interstitial, Banner };
// "rewarded_video", "interstitial", "banner"
std::string_view toString(AdUnit unit);

enum class BannerSize { Smart };  // the network's adaptive size
enum class BannerPosition { Bottom };

// The placement a rewarded event is about.
struct IronSourcePlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "Virtual Item";
  int rewardAmount = 1;
};

struct IronSourceError {
  int code = 0;
  std::string description;
};

// The client's events (see above for when and on which thread).
struct IronSourceEvents {
  // rewarded video
  AdEventHandlers<> onRewardedVideoAdOpenedEvent;
  AdEventHandlers<> onRewardedVideoAdClosedEvent;
  AdEventHandlers<bool> onRewardedVideoAvailabilityChangedEvent;
  AdEventHandlers<> onRewardedVideoAdStartedEvent;
  AdEventHandlers<const IronSourcePlacement&> onRewardedVideoAdClickedEvent;
  AdEventHandlers<> onRewardedVideoAdEndedEvent;
  AdEventHandlers<const IronSourcePlacement&> onRewardedVideoAdRewardedEvent;
  AdEventHandlers<const IronSourceError&> onRewardedVideoAdShowFailedEvent;
  // interstitial
  AdEventHandlers<> onInterstitialAdReadyEvent;
  AdEventHandlers<const IronSourceError&> onInterstitialAdLoadFailedEvent;
  AdEventHandlers<> onInterstitialAdShowSucceededEvent;
  AdEventHandlers<const IronSourceError&> onInterstitialAdShowFailedEvent;
  AdEventHandlers<> onInterstitialAdClickedEvent;
  AdEventHandlers<> onInterstitialAdOpenedEvent;
  AdEventHandlers<> onInterstitialAdClosedEvent;
  // banner
  AdEventHandlers<> onBannerAdLoadedEvent;
  AdEventHandlers<const IronSourceError&> onBannerAdLoadFailedEvent;
  AdEventHandlers<> onBannerAdClickedEvent;
  AdEventHandlers<> onBannerAdScreenPresentedEvent;
  AdEventHandlers<> onBannerAdScreenDismissedEvent;
  AdEventHandlers<> onBannerAdLeftApplicationEvent;

  bool rewardedSubscribed() const;
  bool interstitialSubscribed() const;
  bool bannerSubscribed() const;
};

class IronSource {
 public:
  // The sandbox's ad objects (the names in ads/events.jsonl and of the
  // "units" settings).
  static constexpr const char* REWARDED_UNIT = "rewarded_video";
  static constexpr const char* INTERSTITIAL_UNIT = "interstitial";
  static constexpr const char* BANNER_UNIT = "banner";
  static constexpr double RELOAD_AFTER_FAILURE_SECONDS = 5;

  // The running World's client events; none without a World.
  static IronSourceEvents* Events();

  static void init(const std::string& appKey, std::initializer_list<AdUnit> units);
  static void init(const std::string& appKey, const std::vector<AdUnit>& units);
  // Whether init has named the unit (with a key).
  static bool unitStarted(AdUnit unit);
  static void setClientSideCallbacks(bool enabled);
  static void shouldTrackNetworkState(bool track);

  static bool isRewardedVideoAvailable();
  static void showRewardedVideo();

  static void loadInterstitial();
  static bool isInterstitialReady();
  static void showInterstitial();

  static void loadBanner(BannerSize size, BannerPosition position);
  static void displayBanner();
  static void hideBanner();
  static void destroyBanner();

  static void onApplicationPause(bool paused);
};

}  // namespace platform::ironsrc
