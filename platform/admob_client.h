#pragma once
// Stand-in of the Admob client library, in the ad network sandbox
// (ad_sandbox.h):
//
//   admob::MobileAds::Initialize([](const admob::InitializationStatus&) { ... });
//   auto ad = std::make_unique<admob::InterstitialAd>(unitId);
//   ad->OnAdLoaded += [] { ... };           // and the other events below
//   ad->LoadAd(admob::AdRequest::Builder().Build());
//   if (ad->IsLoaded()) ad->Show();
//   admob::MobileAdsEventExecutor::ExecuteInUpdate([] { ... });   // any thread
//
// Events come on a thread of the client's own by default (the sandbox's
// worker; "callback_thread" in the "admob" settings), as the real client
// raises them off the game's loop: move them to the main thread before
// touching game state (MobileAdsEventExecutor does, in the sandbox's next
// frame step). Events of an object that was destroyed are not delivered.
//
// Objects: main thread only. A banner view shows its strip at the bottom of
// the safe area while it is loaded and shown; it starts hidden. A full-screen
// ad is shown once; after the show it is no longer loaded.

#include <functional>
#include <string>

#include "platform/ad_sandbox.h"

namespace platform::admob {

struct InitializationStatus {
  bool ready = true;
};

// A default request: no targeting, no extras.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest(); }
  };
};

enum class AdSize { Banner };  // the standard 320 x 50 banner
enum class AdPosition { Bottom };

struct Reward {
  double Amount = 1;
  std::string Type = "reward";
};

class MobileAds {
 public:
  // Starts the client; `onComplete` runs once it is ready (after the
  // sandbox's init delay), on the client's callback thread. Loads asked for
  // meanwhile wait for it.
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
};

// The client's main-thread dispatcher.
class MobileAdsEventExecutor {
 public:
  // Any thread: runs `action` in the sandbox's next frame step.
  static void ExecuteInUpdate(std::function<void()> action);
};

class BannerView : public AdListener {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView() override = default;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  const std::string& adUnitId() const { return unitId_; }

  AdEventHandlers<> OnAdLoaded;
  AdEventHandlers<const std::string&> OnAdFailedToLoad;
  AdEventHandlers<> OnAdOpening;  // a tap on the banner
  AdEventHandlers<> OnAdClosed;
  AdEventHandlers<> OnAdLeavingApplication;

  std::function<void()> handlerFor(const AdSandboxEvent& event) override;

 private:
  std::string unitId_;
  SandboxAdHandle ad_;
};

class InterstitialAd : public AdListener {
 public:
  explicit InterstitialAd(std::string adUnitId);
  ~InterstitialAd() override = default;
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return ad_.loaded(); }
  // Nothing happens for an ad that is not loaded or that the sandbox fails
  // to present: this object has no event for it.
  void Show();
  void Destroy();

  AdEventHandlers<> OnAdLoaded;
  AdEventHandlers<const std::string&> OnAdFailedToLoad;
  AdEventHandlers<> OnAdOpening;
  AdEventHandlers<> OnAdClosed;
  AdEventHandlers<> OnAdLeavingApplication;

  std::function<void()> handlerFor(const AdSandboxEvent& event) override;

 private:
  std::string unitId_;
  SandboxAdHandle ad_;
};

class RewardedAd : public AdListener {
 public:
  explicit RewardedAd(std::string adUnitId);
  ~RewardedAd() override = default;
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return ad_.loaded(); }
  // An ad that cannot be presented raises OnAdFailedToShow.
  void Show();

  AdEventHandlers<> OnAdLoaded;
  AdEventHandlers<const std::string&> OnAdFailedToLoad;
  AdEventHandlers<> OnAdOpening;
  AdEventHandlers<const std::string&> OnAdFailedToShow;
  AdEventHandlers<const Reward&> OnUserEarnedReward;
  AdEventHandlers<> OnAdClosed;

  std::function<void()> handlerFor(const AdSandboxEvent& event) override;

 private:
  std::string unitId_;
  SandboxAdHandle ad_;
};

}  // namespace platform::admob
