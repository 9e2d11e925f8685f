#pragma once
// The AdLovin adapter of the in-house mediation (network code 3, no
// banners). Its client holds one rewarded interstitial and one interstitial
// at a time, so the unit is ignored and several AdLovin units in a list
// behave as one. The client reports everything as event texts to this
// component's scene object ("AdLovin"); the handler tests them in this
// order, the first match winning:
//   REWARDAPPROVEDINFO  the current rewarded video granted its reward
//   LOADEDREWARDED      rewarded reload callback, true
//   LOADREWARDEDFAILED  rewarded reload callback, false
//   HIDDENREWARDED      loads the next rewarded video; the show reports
//                       whether it was rewarded
//   HIDDENINTER         preloads the next interstitial; the show reports true
//   DISPLAYEDREWARDED / DISPLAYEDINTER          the ad is on screen
//   DISPLAYFAILEDREWARDED / DISPLAYFAILEDINTER  the show reports false
// anything else is ignored. A show's texts end in ":<n>", the client's
// number of that show: a text of an earlier show (a reward that comes late,
// a hide twice) does not touch the show on screen. No interstitial load
// result is reported: the core's time-out answers an interstitial reload.
//
// Shows keep the contract (ads/common/ad_show.h): one report per show, a
// reward just after the hide still counts for its show, a show that never
// goes on screen or whose hide never comes is reported all the same.
//
// Lifetime: a component on the scene object "AdLovin", made by
// getInstance(), surviving scene loads. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/common/ad_controller.h"
#include "ads/common/ad_show.h"
#include "engine/core/component.h"
#include "platform/applovin_client.h"

namespace ink {

class AdLovinController : public engine::Component, public IAdController, public platform::applovin::EventReceiver {
 public:
  std::string_view typeName() const override { return "AdLovinController"; }

  static constexpr const char* OBJECT_NAME = "AdLovin";

  AdCallback m_OnVideoFinish;          // of the latest rewarded show request
  AdCallback m_OnInterstitialFinish;   // of the latest interstitial show request
  AdCallback m_OnRewardedVideoLoaded;  // of the latest rewarded reload request
  static inline engine::Handle<AdLovinController> instance;
  bool isReward = false;  // the current rewarded video granted its reward

  // Makes the scene object "AdLovin" with the component and registers its
  // name with the client as the receiver of the event texts.
  static AdLovinController* getInstance();
  // Sets the SDK key (BuildConfigs::AppLovinKey) and starts the client.
  static void InitSDK();

  void InitRewardAds(const MyAdType& unit) override;
  bool CanShowRewardedVideo(const MyAdType& unit) override;
  bool ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) override;
  bool ReloadRewardedVideo(const MyAdType& unit, AdCallback onAdLoaded) override;
  void InitInterstitial(const MyAdType& unit) override;
  bool CanShowInterstitial(const MyAdType& unit) override;
  bool ReloadInterstitial(const MyAdType& unit, AdCallback onAdLoaded) override;
  bool ShowInterstitial(const MyAdType& unit, AdCallback onFinish) override;

  // The event handler (main thread).
  void onAppLovinEventReceived(const std::string& ev);
  std::function<void(const std::string&)> AppLovinEventHandler() override;

 protected:
  void awake() override;
  void onApplicationFocus(bool focused) override;

 private:
  // The show of a text's kind, when the text belongs to it; `opensShow`
  // for the texts a show begins with.
  std::shared_ptr<AdShow> showOf(const std::string& ev, bool rewarded, bool opensShow);

  std::shared_ptr<AdShow> rewardShow_;
  std::shared_ptr<AdShow> interShow_;
  uint64_t rewardShowNumber_ = 0;  // the client's number of rewardShow_, once a text told it
  uint64_t interShowNumber_ = 0;
  AdShowList shows_;
};

}  // namespace ink
