// The IronSource client stand-in: a network that mediates by itself.
#include <gtest/gtest.h>

#include <string>

#include "platform/ironsrc_client.h"
#include "tests/platform/ad_sandbox_support.h"

namespace platform::test {
namespace {

using namespace platform::ironsrc;

// Turns the client's events into lines of text in one log, so a test can compare their exact order
// and ask which thread they came on. The tests that read the log subscribe before calling init, so
// no early event is missed.
class IronSrcClientTest : public AdSandboxFixture {
 protected:
  // Every event of the client, by name, into the log.
  void listen() {
    IronSourceEvents& ev = *IronSource::Events();
    ev.onRewardedVideoAdOpenedEvent += log.recorder("rv opened");
    ev.onRewardedVideoAdStartedEvent += log.recorder("rv started");
    // The new value is part of the text, so gaining and losing availability are told apart in the
    // log.
    ev.onRewardedVideoAvailabilityChangedEvent += [this](bool a) { log.put(std::string("rv available ") + (a ? "true" : "false")); };
    ev.onRewardedVideoAdRewardedEvent += [this](const IronSourcePlacement& p) { log.put("rv rewarded " + p.rewardName); };
    ev.onRewardedVideoAdEndedEvent += log.recorder("rv ended");
    ev.onRewardedVideoAdClosedEvent += log.recorder("rv closed");
    ev.onRewardedVideoAdShowFailedEvent += [this](const IronSourceError& e) { log.put("rv show failed " + e.description); };
    ev.onInterstitialAdReadyEvent += log.recorder("is ready");
    ev.onInterstitialAdLoadFailedEvent += [this](const IronSourceError& e) { log.put("is load failed " + e.description); };
    ev.onInterstitialAdOpenedEvent += log.recorder("is opened");
    ev.onInterstitialAdShowSucceededEvent += log.recorder("is show succeeded");
    ev.onInterstitialAdClosedEvent += log.recorder("is closed");
    ev.onInterstitialAdShowFailedEvent += [this](const IronSourceError& e) { log.put("is show failed " + e.description); };
    ev.onBannerAdLoadedEvent += log.recorder("banner loaded");
    ev.onBannerAdLoadFailedEvent += [this](const IronSourceError&) { log.put("banner load failed"); };
  }
  CallLog log;
};

TEST_F(IronSrcClientTest, RewardedVideosLoadByThemselvesAndEachChangeOfAvailabilityIsReportedOnTheClientsThread) {
  // The fill list is used up in order: the first load finds no ad and the second one does.
  setAds(R"({"ironsrc": {"load_latency_seconds": 0.1, "fill": [false, true], "video_seconds": 0.3,
                         "close_button_seconds": 0.1}})");
  listen();
  IronSource::init("", {AdUnit::RewardedVideo});  // no key: nothing starts
  run(0.3);
  EXPECT_FALSE(IronSource::unitStarted(AdUnit::RewardedVideo));
  EXPECT_EQ(events("init_failed").size(), 1u);

  IronSource::init("key", {AdUnit::RewardedVideo});
  // Long enough for the first load, which takes 0.1 seconds, so one failure is recorded.
  run(0.2);
  // No fill: availability has not changed, so nothing is reported; the
  // client tries again by itself.
  EXPECT_TRUE(log.calls().empty());
  EXPECT_EQ(events("load_failed").size(), 1u);
  // The limit is the client's own retry delay plus half a second, which leaves room for the 0.1
  // second load.
  ASSERT_TRUE(runUntil([] { return IronSource::isRewardedVideoAvailable(); },
                       IronSource::RELOAD_AFTER_FAILURE_SECONDS + 0.5));
  // The flag can be seen as true before its event is in the log, so one more step is run before
  // comparing.
  step();
  EXPECT_EQ(log.calls(), std::vector<std::string>{"rv available true"});
  EXPECT_TRUE(log.noneOn(mainThread_));

  log.clear();
  IronSource::showRewardedVideo();
  // The log was cleared, so this waits for the ad loaded after the show. The video, the close
  // button and the load take 0.3, 0.1 and 0.1 seconds, well within the limit of 2.
  ASSERT_TRUE(runUntil([&] { return log.count("rv available true") == 1; }, 2));
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"rv opened", "rv started", "rv available false",
                                                   "rv rewarded Virtual Item", "rv ended", "rv closed",
                                                   "rv available true"}));
  // The video on screen is no longer there to show.
  log.clear();
  IronSource::showRewardedVideo();
  // No step lies between the two calls: the first one takes the ad at once, and the single failure
  // belongs to the second.
  IronSource::showRewardedVideo();
  step();
  EXPECT_EQ(log.count("rv show failed the ad is not loaded"), 1u);
}

TEST_F(IronSrcClientTest, InterstitialsAndTheBannerLoadOnRequestOnceTheClientHasStarted) {
  // The fill list sits under the banner unit, so only the banner misses its first load. With
  // callback_thread set to main, events are expected on the test's own thread.
  setAds(R"({"ironsrc": {"load_latency_seconds": 0.1, "video_seconds": 0.3, "close_button_seconds": 0.1,
                         "callback_thread": "main", "units": {"banner": {"fill": [false, true]}}}})");
  listen();
  IronSource::loadInterstitial();  // waits for the start
  run(0.3);
  EXPECT_FALSE(IronSource::isInterstitialReady());
  EXPECT_EQ(events("load_request").at(0).value("waits_for", ""), "init");
  IronSource::init("key", {AdUnit::Interstitial, AdUnit::Banner});
  IronSource::setClientSideCallbacks(true);
  run(0.2);
  // There was no second loadInterstitial call: the request made before init was kept and carried
  // out after the start.
  EXPECT_TRUE(IronSource::isInterstitialReady());
  EXPECT_FALSE(IronSource::unitStarted(AdUnit::RewardedVideo));
  EXPECT_EQ(events("configure").at(0)["units"], (nlohmann::json{"interstitial", "banner"}));
  EXPECT_EQ(events("client_side_callbacks").size(), 1u);
  IronSource::showInterstitial();
  // Covers the 0.3 second video and the 0.1 second close button, so the ad is closed before the
  // next show.
  run(0.5);
  IronSource::showInterstitial();  // used up
  step();
  // The log holds a single "is ready": unlike a rewarded video, a shown interstitial is not
  // replaced unless a new load is requested.
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"is ready", "is opened", "is show succeeded", "is closed",
                                                   "is show failed the ad is not loaded"}));
  EXPECT_TRUE(log.allOn(mainThread_));

  // The banner: hidden until displayed, gone once destroyed.
  log.clear();
  IronSource::loadBanner(BannerSize::Smart, BannerPosition::Bottom);
  run(0.2);
  // The first request got no fill, so the banner is requested again; the two outcomes appear in
  // the log in that order.
  IronSource::loadBanner(BannerSize::Smart, BannerPosition::Bottom);
  run(0.2);
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"banner load failed", "banner loaded"}));
  // Loading alone puts nothing on screen; displayBanner is needed as well.
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  IronSource::displayBanner();
  step();
  EXPECT_EQ(sandbox().visibleBanners().size(), 1u);
  IronSource::hideBanner();
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  IronSource::displayBanner();
  // Called without a step after displayBanner, so the banner must end up gone even when both calls
  // fall between two steps.
  IronSource::destroyBanner();
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  EXPECT_EQ(events("destroy").size(), 1u);

  // Pause and resume reach it.
  IronSource::onApplicationPause(true);
  IronSource::onApplicationPause(false);
  EXPECT_EQ(events("pause").size(), 1u);
  EXPECT_EQ(events("resume").size(), 1u);
}

// Subscriptions and started units belong to the world, so code that boots a new one has to
// subscribe and call init again. The checks before the reboot make sure there was something to
// lose.
TEST_F(IronSrcClientTest, ANewWorldsClientStartsWithNothingSubscribedOrStarted) {
  IronSource::Events()->onInterstitialAdReadyEvent += [] {};
  IronSource::init("key", {AdUnit::Interstitial});
  EXPECT_TRUE(IronSource::Events()->interstitialSubscribed());
  rebootSmall();
  EXPECT_FALSE(IronSource::Events()->interstitialSubscribed());
  EXPECT_FALSE(IronSource::unitStarted(AdUnit::Interstitial));
}

}  // namespace
}  // namespace platform::test
