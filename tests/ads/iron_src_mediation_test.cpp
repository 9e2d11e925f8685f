// The mediation selector and the IronSrc mediation path, through the ad
// network sandbox.
#include <gtest/gtest.h>

#include <string>

#include "ads/ironsrc/iron_src_controller.h"
#include "platform/ironsrc_client.h"
#include "tests/ads/ads_fixture.h"
#include "utils/constants.h"
#include "utils/main_thread_executor.h"

namespace ink::test {
namespace {

using platform::ironsrc::AdUnit;
using platform::ironsrc::IronSource;

// Quick test ads; `more` on top of them.
std::string quick(const std::string& more = "") {
  return R"({"ironsrc": {"load_latency_seconds": 0.1, "video_seconds": 0.5, "close_button_seconds": 0.1)" +
         (more.empty() ? std::string() : ", " + more) + "}}";
}

class IronSrcMediationTest : public AdsFixture {
 protected:
  IronSrcMediation& start(const std::string& ads) {
    setAds(ads);
    return startIronSrc();
  }
  double now() { return world().time().realtimeSinceStartup; }
  // The time of the latest sandbox line of that event.
  double lastEventTime(const std::string& event) { return events(event).back().value("t", -1.0); }
};

TEST_F(IronSrcMediationTest, WithNoRemoteConfigurationTheIronSrcPathIsStartedAlone) {
  ScopedTestMode logging(true);
  setAds(quick());
  EXPECT_EQ(AdMediationMgr::GetMediationType(), AdMediationMgr::IRS_MEDIATION);
  startIronSrc();
  EXPECT_TRUE(console().contains("Init Ads IronSrc"));
  // Three starts of the client, one per unit, the rewarded one with client-side callbacks.
  const auto configure = events("configure");
  ASSERT_EQ(configure.size(), 3u);
  EXPECT_EQ(configure[0]["units"], nlohmann::json{"rewarded_video"});
  EXPECT_EQ(configure[1]["units"], nlohmann::json{"interstitial"});
  EXPECT_EQ(configure[2]["units"], nlohmann::json{"banner"});
  EXPECT_EQ(events("client_side_callbacks").size(), 1u);
  EXPECT_TRUE(IronSource::Events()->rewardedSubscribed());
  EXPECT_TRUE(IronSource::Events()->bannerSubscribed());
  // Nothing of the in-house path is made; the first interstitial is asked for.
  EXPECT_FALSE(MyAdsManager::instance);
  EXPECT_FALSE(IronSrcController::instance);
  EXPECT_TRUE(MainThreadExecutor::IsActive());
  run(0.2);
  EXPECT_TRUE(IronSource::isInterstitialReady());
  EXPECT_TRUE(AdMediationMgr::CanShowRewardVideo());
  // A second start changes nothing.
  IronSrcMediation::getInstance()->LoadAds();
  EXPECT_EQ(events("configure").size(), 3u);
}

TEST_F(IronSrcMediationTest, AskingForAnInterstitialWhenNoneIsReadyStartsALoad) {
  IronSrcMediation& m = start(quick(R"("units": {"interstitial": {"fill": [false, true]}})"));
  run(0.2);  // the first load found no fill
  const size_t requests = events("load_request").size();
  EXPECT_FALSE(AdMediationMgr::CanShowInterstitial());
  EXPECT_EQ(events("load_request").size(), requests + 1);
  Answers loaded;
  EXPECT_TRUE(m.CheckReloadInterstitial(loaded.callback()));  // joins that load; the ready event answers
  EXPECT_TRUE(loaded.values.empty());
  run(0.2);
  EXPECT_EQ(loaded.values, std::vector<bool>{true});
  EXPECT_TRUE(loaded.allOnMain);
  EXPECT_TRUE(AdMediationMgr::CanShowInterstitial());
  Answers atOnce;
  m.CheckReloadInterstitial(atOnce.callback());
  EXPECT_EQ(atOnce.values, std::vector<bool>{true});
}

TEST_F(IronSrcMediationTest, ARewardedVideoIsAnswered0_3sAfterItsCloseAndAFailedShowOnTheNextFrame) {
  // Skipped at the close button, before the reward.
  IronSrcMediation& m = start(quick(R"("player": "skip")"));
  run(0.2);
  Answers done;
  ASSERT_TRUE(m.ShowVideo("hint_by_ads", done.callback()));
  ASSERT_TRUE(runUntil([&] { return done.count() > 0; }, 2));
  const double delay = now() - lastEventTime("close");
  EXPECT_GE(delay, IronSrcMediation::VIDEO_FINISH_DELAY);
  EXPECT_LE(delay, IronSrcMediation::VIDEO_FINISH_DELAY + 3 * kAdStep);  // the dispatcher's frame, the routine's
  EXPECT_EQ(done.values, std::vector<bool>{false});
  EXPECT_TRUE(done.allOnMain);
  // The ad paused the game, and the client heard of it.
  EXPECT_EQ(events("pause").size(), 1u);
  EXPECT_EQ(events("resume").size(), 1u);

  reboot();
  IronSrcMediation& failing = start(quick(R"("show_fails": true)"));
  run(0.2);
  Answers failed;
  ASSERT_TRUE(failing.ShowVideo("hint_by_ads", failed.callback()));
  EXPECT_TRUE(failed.values.empty());  // never inside the request
  step();  // the client's thread reports; the dispatcher runs it in its next frame step
  step();
  EXPECT_EQ(failed.values, std::vector<bool>{false});
  EXPECT_TRUE(failed.allOnMain);
}

TEST_F(IronSrcMediationTest, EveryShowIsAnsweredOnceOnTheMainThreadWhateverTheClientDoes) {
  const struct {
    const char* settings;
    bool rewarded;      // what a watched rewarded video reports
    bool interstitial;  // what an interstitial reports
  } cases[] = {
      {"", true, true},
      {R"("callback_thread": "main")", true, true},
      {R"("duplicate_close": true)", true, true},
      {R"("duplicate_reward": true)", true, true},
      {R"("missing_close": true)", true, true},  // closed once the app is back
      {R"("show_fails": true)", false, false},
      {R"("reward_after_close": true)", true, true},                              // within the 0.3 s
      {R"("reward_after_close": true, "late_reward_seconds": 0.6)", false, true},  // too late
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    reboot();
    IronSrcMediation& m = start(quick(c.settings));
    for (bool rewarded : {true, false}) {
      ASSERT_TRUE(runUntil([&] { return rewarded ? m.IsReadyVideo() : IronSource::isInterstitialReady(); }, 7));
      Answers done;
      EXPECT_TRUE(rewarded ? m.ShowVideo("place", done.callback()) : m.ShowInterstitial("place", done.callback()));
      runUntil([&] { return done.count() > 0; }, 4);
      run(1.5);  // room for late and second callbacks
      EXPECT_EQ(done.values, std::vector<bool>{rewarded ? c.rewarded : c.interstitial}) << (rewarded ? "rewarded" : "inter");
      EXPECT_TRUE(done.allOnMain);
      EXPECT_EQ(m.openShows(), 0u);
    }
  }
}

TEST_F(IronSrcMediationTest, ARequestWhileAnotherAdIsOnScreenFailsAloneAndTheAdOnScreenKeepsItsAnswer) {
  IronSrcMediation& m = start(quick());
  run(0.2);
  Answers video, inter;
  ASSERT_TRUE(m.ShowVideo("a", video.callback()));
  step(2);
  ASSERT_TRUE(sandbox().fullScreenShowing());
  EXPECT_TRUE(m.ShowInterstitial("b", inter.callback()));  // ready, but the client refuses it
  step(3);
  EXPECT_EQ(inter.values, std::vector<bool>{false});
  EXPECT_TRUE(video.values.empty());
  ASSERT_TRUE(runUntil([&] { return video.count() > 0; }, 2));
  EXPECT_EQ(video.values, std::vector<bool>{true});
}

TEST_F(IronSrcMediationTest, WithBannersOffNoBannerUnitStartsOnEitherPath) {
  AdMediationMgr::SHOW_BANNER = false;
  IronSrcMediation& m = start(quick());
  EXPECT_FALSE(IronSource::unitStarted(AdUnit::Banner));
  EXPECT_FALSE(IronSource::Events()->bannerSubscribed());
  // It does not consult the switch: it asks for a banner, which nobody hears of.
  EXPECT_FALSE(AdMediationMgr::ShowBanner());
  run(0.2);
  EXPECT_EQ(events("loaded").back().value("kind", ""), "banner");
  EXPECT_FALSE(m.bannerLoaded);
  EXPECT_TRUE(sandbox().visibleBanners().empty());

  reboot();
  AdMediationMgr::SHOW_BANNER = false;
  setAds(quick());
  MyAdsManager& manager = startInHouse(config({{"banner", 4, 1, "irs-b"}, {"interstitial", 4, 1, "irs-i"}}));
  run(0.2);
  EXPECT_FALSE(IronSource::unitStarted(AdUnit::Banner));
  EXPECT_FALSE(IronSource::Events()->bannerSubscribed());
  EXPECT_TRUE(IronSource::unitStarted(AdUnit::Interstitial));
  EXPECT_FALSE(manager.ShowBanner());
  EXPECT_TRUE(sandbox().visibleBanners().empty());
}

TEST_F(IronSrcMediationTest, ABannerThatLoadsIsDisplayedAtOnceOnEitherPath) {
  for (int type : {AdMediationMgr::IRS_MEDIATION, AdMediationMgr::KX_MEDIATION}) {
    SCOPED_TRACE(type);
    reboot();
    setAds(quick());
    if (type == AdMediationMgr::IRS_MEDIATION) {
      startIronSrc();
      EXPECT_FALSE(AdMediationMgr::ShowBanner());  // loads it
    } else {
      startInHouse(config({{"banner", 4, 1, "irs-b"}}));  // loads it when the unit starts
    }
    EXPECT_TRUE(sandbox().visibleBanners().empty());
    run(0.2);
    ASSERT_EQ(sandbox().visibleBanners().size(), 1u);
    EXPECT_EQ(sandbox().visibleBanners()[0]->network(), platform::AdNetwork::IronSrc);
    AdMediationMgr::HideBanner();
    step();
    EXPECT_TRUE(sandbox().visibleBanners().empty());
  }
}

TEST_F(IronSrcMediationTest, TheInHouseIronSrcAdapterStartsTheClientAgainForAVideoThatIsNotThere) {
  setAds(quick(R"("units": {"rewarded_video": {"fill": [false, true]}})"));
  startInHouse(config({{"reward_video", 4, 1, "irs-r"}}));
  IronSrcController& c = *IronSrcController::getInstance();
  run(0.2);
  const MyAdType unit{4, 1, "irs-r", ""};
  EXPECT_FALSE(c.CanShowRewardedVideo(unit));
  Answers loaded;
  const size_t starts = events("configure").size();
  EXPECT_TRUE(c.ReloadRewardedVideo(unit, loaded.callback()));
  EXPECT_EQ(events("configure").size(), starts + 1);  // started again
  // The client's own retry fills; the availability change answers.
  ASSERT_TRUE(runUntil([&] { return !loaded.values.empty(); }, IronSource::RELOAD_AFTER_FAILURE_SECONDS + 1));
  EXPECT_EQ(loaded.values, std::vector<bool>{true});
  EXPECT_TRUE(loaded.allOnMain);
  Answers atOnce;
  c.ReloadRewardedVideo(unit, atOnce.callback());
  EXPECT_EQ(atOnce.values, std::vector<bool>{true});
}

TEST_F(IronSrcMediationTest, AnUnknownMediationTypeSelectsNoPath) {
  remote({{MyFirebase::MEDIATION_TYPE, 7}});
  setAds(quick());
  AdMediationMgr::InitAds();
  AdMediationMgr::LoadConfigs();
  EXPECT_TRUE(MainThreadExecutor::IsActive());
  EXPECT_TRUE(events("configure").empty());
  EXPECT_FALSE(IronSrcMediation::instance);
  EXPECT_FALSE(MyAdsManager::instance);
  Answers inter, video, reload;
  EXPECT_FALSE(AdMediationMgr::ShowMdInterstitial("p", inter.callback()));
  EXPECT_EQ(inter.values, std::vector<bool>{false});  // at once: the caller goes on
  EXPECT_FALSE(AdMediationMgr::ShowMdRewardVideo("p", video.callback()));
  AdMediationMgr::CheckReloadInterstitial(reload.callback());
  AdMediationMgr::CheckReloadRewardVideo(reload.callback());
  EXPECT_FALSE(AdMediationMgr::CanShowInterstitial());
  EXPECT_FALSE(AdMediationMgr::CanShowRewardVideo());
  EXPECT_FALSE(AdMediationMgr::ShowBanner());
  run(4);
  EXPECT_TRUE(video.values.empty());
  EXPECT_TRUE(reload.values.empty());
}

}  // namespace
}  // namespace ink::test
