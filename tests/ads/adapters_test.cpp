// What each network adapter answers where the networks differ.
#include <gtest/gtest.h>

#include "ads/fan/audience_network_controller.h"
#include "ads/unity/unity_controller.h"
#include "tests/ads/ads_fixture.h"

namespace ink::test {
namespace {

// The code names the network whose adapter a test drives: 0 Admob, 1 FAN, 2 Unity, 3 AppLovin. The
// tests call the adapters directly, so the id is what tells two units of one network apart.
MyAdType unit(int code, std::string id) { return MyAdType{code, 1, std::move(id), ""}; }

class AdaptersTest : public AdsFixture {};

TEST_F(AdaptersTest, AdmobAnswersByItsUnitObjects) {
  setAds(R"({"admob": {"load_latency_seconds": 0.1}})");
  AdmobController& admob = *AdmobController::getInstance();
  const MyAdType inter = unit(0, "I");
  const MyAdType reward = unit(0, "R");
  admob.InitInterstitial(inter);
  admob.InitInterstitial(inter);  // the same id again: one unit object, the new one
  admob.InitRewardAds(reward);
  EXPECT_EQ(admob.listInterstitial.size(), 1u);
  Answers whileLoading;
  // No time has run since InitRewardAds, so the 0.1 s load is still under way. The refusal comes
  // both as the return value and through the callback.
  EXPECT_FALSE(admob.ReloadRewardedVideo(reward, whileLoading.callback()));
  EXPECT_EQ(whileLoading.values, std::vector<bool>{false});  // reported at once
  run(0.2);
  ASSERT_TRUE(admob.CanShowInterstitial(inter));
  // A loaded unit: the adapter answers true, its unit object reports false.
  Answers reload;
  EXPECT_TRUE(admob.ReloadInterstitial(inter, reload.callback()));
  EXPECT_EQ(reload.values, std::vector<bool>{false});

  admob.ClearAds();
  // One recorder serves all the calls made without unit objects. Its values add up, so
  // ShowRewardedVideo has to come last: the three calls before it return false and leave the
  // callback uncalled, and only this one also reports false through it.
  Answers none;
  EXPECT_FALSE(admob.CanShowInterstitial(inter));
  EXPECT_FALSE(admob.ReloadInterstitial(inter, none.callback()));
  EXPECT_FALSE(admob.ReloadRewardedVideo(reward, none.callback()));
  EXPECT_FALSE(admob.ShowInterstitial(inter, none.callback()));
  EXPECT_TRUE(none.values.empty());
  EXPECT_FALSE(admob.ShowRewardedVideo(reward, none.callback()));
  EXPECT_EQ(none.values, std::vector<bool>{false});
}

TEST_F(AdaptersTest, FanLoadsOnInitAndAHiddenBannerIsGoneUntilReloaded) {
  setAds(R"({"fan": {"load_latency_seconds": 0.1}})");
  AudienceNetworkController& fan = *AudienceNetworkController::getInstance();
  const MyAdType inter = unit(1, "fan-i");
  const MyAdType banner = unit(1, "fan-b");
  fan.InitInterstitial(inter);
  fan.InitBanner(banner);
  // Init has only started the load. Until the 0.1 s latency has passed the unit refuses, and the
  // 0.2 s run below covers it without any reload call.
  EXPECT_FALSE(fan.CanShowInterstitial(inter));
  run(0.2);
  EXPECT_TRUE(fan.CanShowInterstitial(inter));
  ASSERT_TRUE(fan.CanShowBanner(banner));
  EXPECT_TRUE(fan.ShowBanner(banner));
  EXPECT_EQ(sandbox().visibleBanners().size(), 1u);
  EXPECT_TRUE(fan.HideBanner(banner));
  EXPECT_FALSE(fan.CanShowBanner(banner));
  // The return value is left out on purpose of the check: what counts is that one frame later no
  // banner is on screen.
  fan.ShowBanner(banner);
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());

  // So the core, which hides every banner before it chooses one, never
  // shows a FAN banner: the same call reloads it.
  MyAdsManager& m = startInHouse(config({{"banner", 1, 1, "fan-core"}}));
  // Lets the banner finish loading first, so that the refusal below comes from the hide and not
  // from a load still under way.
  run(0.2);
  // The log already holds the requests of the units started above, so only the difference counts.
  const size_t before = events("load_request").size();
  EXPECT_FALSE(m.ShowBanner());
  EXPECT_EQ(events("load_request").size(), before + 1);
}

TEST_F(AdaptersTest, AFanRewardedVideoReportsAtItsCompleteEventBeforeTheClose) {
  // The close button comes long after the video ends, which separates the two events. At 0.7 s the
  // 0.5 s video is complete but the ad still covers the screen; the further 2 s take it to 2.7 s,
  // past the close.
  setAds(R"({"fan": {"load_latency_seconds": 0.05, "video_seconds": 0.5, "close_button_seconds": 2}})");
  AudienceNetworkController& fan = *AudienceNetworkController::getInstance();
  const MyAdType reward = unit(1, "fan-r");
  fan.InitRewardAds(reward);
  run(0.1);
  Answers done;
  ASSERT_TRUE(fan.ShowRewardedVideo(reward, done.callback()));
  run(0.7);
  EXPECT_EQ(done.values, std::vector<bool>{true});
  EXPECT_TRUE(sandbox().fullScreenShowing());
  run(2);
  EXPECT_EQ(done.values, std::vector<bool>{true});  // the close reports nothing more
}

TEST_F(AdaptersTest, UnityAnswersEveryReloadOnAnyReadyPlacementAndCountsASkipAsRewarded) {
  setAds(R"({"unity": {"load_latency_seconds": 0.1, "video_seconds": 1, "close_button_seconds": 0.2,
                       "player": "skip"}})");
  UnityController::InitSDK();
  UnityController& unity = *UnityController::getInstance();
  const MyAdType video = unit(2, "video");
  const MyAdType rewarded = unit(2, "rewardedVideo");
  Answers rewardedReload;
  EXPECT_TRUE(unity.ReloadRewardedVideo(rewarded, rewardedReload.callback()));
  EXPECT_FALSE(unity.CanShowInterstitial(video));  // names the placement: it loads
  run(0.15);
  EXPECT_EQ(rewardedReload.values, std::vector<bool>{true});  // though "rewardedVideo" is not ready
  // This refusal also starts the load of "rewardedVideo", as the interstitial check did for
  // "video". The reload had not done so, which is why a second 0.15 s run is needed before the
  // placement is ready.
  EXPECT_FALSE(unity.CanShowRewardedVideo(rewarded));
  run(0.15);
  ASSERT_TRUE(unity.CanShowRewardedVideo(rewarded));
  Answers done;
  EXPECT_TRUE(unity.ShowRewardedVideo(rewarded, done.callback()));
  run(0.5);
  EXPECT_EQ(done.values, std::vector<bool>{true});
  // Less than the full 1 s was watched, which proves that the true answer above came from a
  // skipped video and not from a completed one.
  EXPECT_LT(events("close").at(0)["watched_seconds"].get<double>(), 1);
}

TEST_F(AdaptersTest, AdLovinUnitsBehaveAsOneAndOtherTextsChangeNothing) {
  setAds(R"({"applovin": {"load_latency_seconds": 0.1}})");
  AdLovinController& lovin = *AdLovinController::getInstance();
  AdLovinController::InitSDK();
  const MyAdType a = unit(3, "a");
  const MyAdType b = unit(3, "b");
  // Two recorders show which request gets the answer: both units share one ad and one callback
  // slot, so the later reload takes over the earlier one's answer.
  Answers first, second;
  lovin.ReloadRewardedVideo(a, first.callback());
  lovin.ReloadRewardedVideo(b, second.callback());  // the same rewarded interstitial
  run(0.2);
  EXPECT_TRUE(first.values.empty());  // the callback was replaced
  EXPECT_EQ(second.values, std::vector<bool>{true});
  // Both reloads send a request, yet a single loaded event follows, and that one ad makes both ids
  // ready.
  EXPECT_EQ(events("load_request").size(), 2u);
  EXPECT_EQ(events("loaded").size(), 1u);
  EXPECT_TRUE(lovin.CanShowRewardedVideo(a));
  EXPECT_TRUE(lovin.CanShowRewardedVideo(b));

  // Neither text may set the reward flag or call the stored callback again, so the second recorder
  // stays at the one answer it got from the load.
  lovin.onAppLovinEventReceived("SOMETHINGELSE");
  lovin.onAppLovinEventReceived("DISPLAYEDINTERSTITIALBANNER?");
  EXPECT_FALSE(lovin.isReward);
  EXPECT_EQ(second.count(), 1u);
}

}  // namespace
}  // namespace ink::test
