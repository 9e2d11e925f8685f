#pragma once
// IronSrcMediation: the whole IronSrc mediation path ("mediation_type" 1,
// "Ironsrc"). One network client that mediates by itself is asked for a
// rewarded video, an interstitial or the banner; the game keeps no units
// and no weights. AdMediationMgr routes the requests here.
//
//   IronSrcMediation::getInstance()->LoadAds();                  // once, from AdMediationMgr::InitAds
//   mediation->ShowVideo("hint_by_ads", [](bool rewarded) { ... });
//   mediation->ShowInterstitial("level_complete", [](bool shown) { ... });
//
// Threads. The client raises its events on threads of its own. Every
// handler's work is handed to the main-thread dispatcher
// (MainThreadExecutor::ExecuteInUpdate, bound to this component), so every
// callback runs on the main thread, at the dispatcher's next frame step
// after the event, and never once this component is gone.
//
// Shows. Each show request that started is answered once, whatever the
// client does:
// - rewarded: 0.3 s of real time after its close, with whether its reward
//   came (a reward within those 0.3 s still counts); a show failure answers
//   false at once (the frame after the event). A second close is ignored.
// - interstitial: true at its close, false at its show failure (the frame
//   after the event); a second close is ignored. The next interstitial is
//   requested at the close.
// - a show that went on screen and whose close never comes counts as
//   closed MISSING_CLOSE_GRACE seconds after the app is back in the
//   foreground.
// Each show answers its own request: a request made while another show is
// on screen fails by itself (the client refuses it) without touching the
// one on screen. The stored callbacks (m_On...) are kept as the latest
// request left them.
//
// Loads. CheckReloadRewardVideo answers true at once when a video is
// available, else leaves the answer to the client's next availability
// change; CheckReloadInterstitial answers true at once when one is ready,
// else asks the client to load one and leaves the answer to its ready or
// load-failed event. Neither has a time-out; each stored load callback may
// be answered several times.
//
// Banner: one, loaded on demand (ShowBanner loads it when it has not
// loaded); a banner that loads is displayed at once through
// AdMediationMgr::ShowBanner. SHOW_BANNER decides only whether the banner
// unit is started and its events subscribed (at LoadAds).
//
// Pause and resume reach the client (onApplicationPause).
//
// Lifetime: a component on the scene object "IronSrcMediation", made by
// getInstance() (a SingletonObject: the first instance registers itself
// and survives scene loads, a later duplicate destroys its own object). It
// starts the main-thread dispatcher when it is made, so that its handlers'
// work runs even when the first ad request came before InitAds. Main
// thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/common/ad_controller.h"
#include "engine/core/routine.h"
#include "platform/ironsrc_client.h"
#include "utils/singleton_object.h"

namespace ink {

class IronSrcMediation : public SingletonObject<IronSrcMediation> {
 public:
  std::string_view typeName() const override { return "IronSrcMediation"; }

  static constexpr const char* OBJECT_NAME = "IronSrcMediation";
  static constexpr double VIDEO_FINISH_DELAY = 0.3;   // real seconds from a rewarded close to its answer
  static constexpr double MISSING_CLOSE_GRACE = 1.0;  // real seconds after the app is back

  AdCallback m_OnVideoFinish;         // finish callback of the latest rewarded show request
  AdCallback m_OnInterstitialFinish;  // finish callback of the latest interstitial show request
  AdCallback m_OnVideoLoaded;         // callback of the latest rewarded reload request
  AdCallback m_OnInterstitialLoaded;  // callback of the latest interstitial reload request
  bool bannerLoaded = false;          // a banner has loaded and not failed since
  bool isInit = false;                // the client has been started
  bool _isAdsRewarded = false;        // the current rewarded video granted its reward

  // SingletonObject<IronSrcMediation>::instance is the registered one.
  static IronSrcMediation* getInstance();

  // BuildConfigs::IronSrcKey.
  static std::string IronSourceAppKey();
  // Whether an interstitial is ready; asking when none is also requests one.
  bool IsLoadedInterstitial();
  // Whether the client has a rewarded video available.
  bool IsReadyVideo() const;

  // Starts the client (once; later calls return at once).
  void LoadAds();
  bool ShowVideo(const std::string& location, AdCallback onFinishVideo);
  bool ShowInterstitial(const std::string& location, AdCallback callback);
  void RequestInterstitial();
  bool CheckReloadInterstitial(AdCallback onAdLoaded);
  bool CheckReloadRewardVideo(AdCallback onAdLoaded);
  bool ReloadBanner();
  bool ShowBanner();
  void HideBannerAll();
  void DestroyBanner();
  bool CanShowBanner() const { return bannerLoaded; }

  // Shows waiting for their answer (tests and the console).
  size_t openShows() const { return shows_.size(); }

  // The client's events, on the main thread (through the dispatcher).
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdClickedEvent(const platform::ironsrc::IronSourcePlacement& placement);
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const platform::ironsrc::IronSourcePlacement& placement);
  void RewardedVideoAdShowFailedEvent(const platform::ironsrc::IronSourceError& error);
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const platform::ironsrc::IronSourceError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const platform::ironsrc::IronSourceError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const platform::ironsrc::IronSourceError& error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();

 protected:
  void awake() override;
  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;

 private:
  // One show request that started.
  struct Show {
    uint64_t id = 0;
    bool rewarded = false;
    AdCallback onFinish;
    bool opened = false;
    bool closed = false;
    bool reward = false;  // its reward came
  };

  std::shared_ptr<Show> StartShow(bool rewarded, AdCallback onFinish);
  // The show an event is about: the oldest one on screen and not closed
  // (else the oldest not closed, when its opened event never came); the
  // oldest not on screen yet (opened events); the newest not on screen yet
  // (show failures, else the newest of all). None when there is none.
  std::shared_ptr<Show> Closing(bool rewarded) const;
  std::shared_ptr<Show> Opening(bool rewarded) const;
  std::shared_ptr<Show> Failing(bool rewarded) const;
  void Closed(const std::shared_ptr<Show>& show);
  void Finish(const std::shared_ptr<Show>& show, bool result);
  engine::Routine VideoFinishRoutine(std::shared_ptr<Show> show);
  void Subscribe(platform::ironsrc::AdUnit unit);

  std::vector<std::shared_ptr<Show>> shows_;
  uint64_t nextShow_ = 1;
};

}  // namespace ink
