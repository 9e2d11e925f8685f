// The in-house ad manager driven through the ad network sandbox.
#include <gtest/gtest.h>

#include <set>

#include "analytics/game_player_prefs.h"
#include "tests/ads/ads_fixture.h"
#include "utils/constants.h"

namespace ink::test {
namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
std::vector<std::string> ids(const std::vector<MyAdType>& list) {
  std::vector<std::string> out;
  for (const auto& u : list) out.push_back(u.adID);
  return out;
}

class MyAdsManagerTest : public AdsFixture {
 protected:
  // Load requests of these units in the events file since `from`.
  size_t loadRequests(const std::string& unit, size_t from = 0) {
    // `from` is an index into the events, taken as events().size() before the action under test,
    // so earlier start-up loads are not counted. The unit is looked at only when the event is a
    // load request.
    size_t n = 0;
    const auto all = events();
    for (size_t i = from; i < all.size(); ++i) {
      n += all[i]["event"] == "load_request" && all[i]["unit"] == unit ? 1 : 0;
    }
    return n;
  }
};

TEST_F(MyAdsManagerTest, TheConfigurationComesFromTheRemoteValueThenTheStoreThenThePackage) {
  ScopedTestMode logging(true);
  const std::string remoteConfig = config({{"interstitial", 0, 1, "remote-unit"}});
  const std::string storedConfig = config({{"interstitial", 0, 1, "stored-unit"}});
  // A remote value wins over a stored one and replaces it in the store; a configuration taken from
  // the store leaves the store as it was. The row for the package has to stay last, because the
  // checks after the loop use the manager it leaves behind.
  const struct {
    std::string remote, stored;
    std::string firstUnit, storedAfter, line;
  } cases[] = {
      {remoteConfig, storedConfig, "remote-unit", remoteConfig, "Save ad config to prefs"},
      {"", storedConfig, "stored-unit", storedConfig, "Load ad config from prefs"},
      {"", "", "inktrail/admob/interstitial-high", "", "Load ad config from resources"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    reboot();
    // Written before the start, which is when the configuration is chosen, and in every row, so
    // that no row depends on what the one before it saved.
    GamePlayerPrefs::SaveAdsConfig(c.stored);
    MyAdsManager& m = startInHouse(c.remote);
    ASSERT_FALSE(m.listInterstitial.empty());
    EXPECT_EQ(m.listInterstitial.front().adID, c.firstUnit);
    EXPECT_EQ(GamePlayerPrefs::GetAdsConfig(), c.storedAfter);
    EXPECT_TRUE(console().contains(c.line));
    EXPECT_TRUE(console().contains("Parse ad config True"));
  }
  // The packaged configuration: several units per kind across the networks, by weight.
  MyAdsManager& m = *MyAdsManager::getInstance();
  std::set<int> networks;
  for (const auto& u : m.listRewardedVideo) networks.insert(u.adType);
  EXPECT_GE(networks.size(), 4u);
  EXPECT_GE(m.listBanner.size(), 2u);
  // Compares neighbours only, which is enough for the whole list; equal weights are allowed.
  for (size_t i = 1; i < m.listInterstitial.size(); ++i) {
    EXPECT_GE(m.listInterstitial[i - 1].weight, m.listInterstitial[i].weight);
  }
}

TEST_F(MyAdsManagerTest, AConfigurationThatDoesNotParseKeepsTheListsAndInitialisesNothing) {
  ScopedTestMode logging(true);
  MyAdsManager& m = *MyAdsManager::getInstance();
  // A marker put in before the start. startInHouse uses this same instance, so finding the marker
  // afterwards shows that a failed parse does not clear the lists.
  m.listInterstitial = {MyAdType{0, 1, "kept", ""}};
  startInHouse("{not json");
  EXPECT_EQ(ids(m.listInterstitial), std::vector<std::string>{"kept"});
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "Parse ad config fail : "));
  EXPECT_TRUE(console().contains("Parse ad config False"));
  EXPECT_FALSE(console().contains("Ads Manager Ads : Init Ads"));
}

TEST_F(MyAdsManagerTest, InTheEditorOnlyTheEditorAssetIsRead) {
  engine::EngineOptions o = smallOptions();
  // The editor flag is an engine option, so it takes effect only through a reboot, and the store
  // is filled after that.
  o.editor = true;
  reboot(o);
  GamePlayerPrefs::SaveAdsConfig(config({{"interstitial", 0, 1, "stored-unit"}}));
  MyAdsManager& m = startInHouse(config({{"interstitial", 0, 1, "remote-unit"}}));
  EXPECT_EQ(ids(m.listInterstitial),
            (std::vector<std::string>{"inktrail/admob/editor-interstitial", "video"}));
  // The remote value was neither used nor saved: the store still holds the other unit.
  EXPECT_EQ(GamePlayerPrefs::GetAdsConfig(), config({{"interstitial", 0, 1, "stored-unit"}}));
}

TEST_F(MyAdsManagerTest, WithEmptyListsEveryRequestAnswersThatNothingIsThere) {
  MyAdsManager& m = startInHouse(R"({"interstitial": [], "reward_video": [], "banner": []})");
  EXPECT_FALSE(m.CanShowInterstitial());
  EXPECT_FALSE(m.CanShowRewardVideo());
  Answers inter, reward, reload;
  // Both calls return false at once, but they treat their callbacks differently: the interstitial
  // one is still called, after a delay, while the rewarded one is never called, so there the
  // return value is the only answer.
  EXPECT_FALSE(m.ShowInterstitial(inter.callback()));
  EXPECT_FALSE(m.ShowRewardVideo(reward.callback()));
  // 0.18 s is just short of the 0.2 s delay, and the next 0.06 s brings the total to 0.24 s, just
  // past it.
  run(0.18);
  EXPECT_EQ(inter.count(), 0u);  // 0.2 s of real time after the report
  run(0.06);
  EXPECT_EQ(inter.values, std::vector<bool>{false});
  m.CheckReloadRewardVideo(reload.callback(), 3);
  EXPECT_EQ(reload.values, std::vector<bool>{false});  // at once...
  run(3.5);
  EXPECT_EQ(reload.values, std::vector<bool>{false});  // ... and once: the time-out was cancelled
  EXPECT_EQ(reward.count(), 0u);
  EXPECT_FALSE(m.ShowBanner());
}

TEST_F(MyAdsManagerTest, TheReloadWalkStopsAtTheFirstLoadedUnitUnlessReloadAdAllIsOne) {
  // A (weight 2) never fills; B and C load.
  setAds(R"({"admob": {"load_latency_seconds": 0.1,
                       "units": {"A": {"fill": [false]}, "B": {"fill": [true]}, "C": {"fill": [true]}}}})");
  // A has the highest weight, so the walk meets it first. It is not loaded and is asked to reload;
  // B is loaded and ends the walk, unless reload_ad_all lets it go on to C.
  const std::string units = config({{"interstitial", 0, 2, "A"}, {"interstitial", 0, 1, "B"}, {"interstitial", 0, 0.5, "C"}});
  for (int reloadAll : {0, 1}) {
    SCOPED_TRACE(reloadAll);
    reboot();
    // Set after the reboot, so that it reaches the new services, and before the start, which adds
    // its own values to these.
    remote({{MyFirebase::RELOAD_AD_ALL, reloadAll}});
    MyAdsManager& m = startInHouse(units);
    run(0.3);
    ASSERT_TRUE(m.CanShowInterstitial());
    // Taken after the start-up loads, so that only requests made by the reload are counted.
    const size_t from = events().size();
    Answers answers;
    m.CheckReloadInterstitial(answers.callback(), 3);
    // B (and with reload_ad_all 1 also C) answers true at once; A is asked to reload.
    EXPECT_EQ(answers.values, reloadAll ? (std::vector<bool>{true, true}) : (std::vector<bool>{true}));
    EXPECT_EQ(loadRequests("A", from), 1u);
    EXPECT_EQ(loadRequests("B", from) + loadRequests("C", from), 0u);
    run(0.2);  // A's load fails: the same request is answered again
    EXPECT_EQ(answers.values.back(), false);
    // One request can call its callback several times: true from B, then false from A makes two,
    // and C adds a third. Callers must cope with more than one answer.
    EXPECT_EQ(answers.count(), reloadAll ? 3u : 2u);
    // Together with the 0.2 s before, this passes the 3 s time-out, which would otherwise have
    // added one more false.
    run(3);
    EXPECT_EQ(answers.count(), reloadAll ? 3u : 2u);  // each report cancelled the time-out
    EXPECT_TRUE(answers.allOnMain);
  }
}

TEST_F(MyAdsManagerTest, WithoutReachabilityAReloadIsAnsweredFalseOnceAndAsksNoNetwork) {
  setAds(R"({"admob": {"load_latency_seconds": 0.1}})");
  MyAdsManager& m = startInHouse(config({{"reward_video", 0, 1, "R"}}));
  run(0.2);
  // Reachability goes only after R has loaded. The reload is therefore refused even though a video
  // is ready, and that video can still be shown below.
  engine().setReachable(false);
  const size_t from = events().size();
  Answers answers;
  m.CheckReloadRewardVideo(answers.callback(), 3);
  run(4);
  EXPECT_EQ(answers.values, std::vector<bool>{false});
  EXPECT_EQ(loadRequests("R", from), 0u);
  Answers shown;
  EXPECT_TRUE(m.ShowRewardVideo(shown.callback()));  // what is loaded still shows
  // ... and the network that shows it is logged.
  KXGameLog::Flush();
  // The log is read back from its file, so it has to be flushed before this search.
  bool logged = false;
  for (const auto& e : platform::test::readLines(dataDir() / "analytics" / "events.jsonl")) {
    logged = logged || (e["name"] == "show_ad_network" && e["params"][0]["value"] == "admob");
  }
  EXPECT_TRUE(logged);
}

TEST_F(MyAdsManagerTest, ANetworkThatNeverAnswersIsCutOffByTheTimeOut) {
  // A FAN unit whose load is running reports nothing to a reload.
  setAds(R"({"fan": {"load_never_answers": true}})");
  MyAdsManager& m = startInHouse(config({{"interstitial", 1, 1, "I"}}));
  Answers answers;
  m.CheckReloadInterstitial(answers.callback(), 3);
  // The start-up load never ends, so the 3 s time-out is the only source of an answer: nothing at
  // 2.9 s, false by 3.1 s, and no second answer in the 4 s after that.
  run(2.9);
  EXPECT_EQ(answers.count(), 0u);
  run(0.2);
  EXPECT_EQ(answers.values, std::vector<bool>{false});
  run(4);
  EXPECT_EQ(answers.count(), 1u);
}

TEST_F(MyAdsManagerTest, AShownInterstitialIsAnswered0_2sAfterItClosesAndTheKindReloads) {
  setAds(R"({"admob": {"load_latency_seconds": 0.1, "video_seconds": 0.5, "close_button_seconds": 0.1}})");
  MyAdsManager& m = startInHouse(config({{"interstitial", 0, 1, "I"}}));
  Answers loaded;
  // Set while the first load, which takes 0.1 s, is still under way. The list checked at the end
  // covers that load and the later reload together.
  m.m_OnAdLoaded_Interstitial = loaded.callback();
  run(0.2);
  Answers finished;
  // Cleared first, so that the value found after the show must have been written by it.
  GamePlayerPrefs::SetInt(MyAdsManager::PAUSE_TIME, 0);
  EXPECT_TRUE(m.ShowInterstitial(finished.callback()));
  ASSERT_TRUE(runUntil([&] { return !events("close").empty(); }, 3));
  const double closedAt = world().clock().now();
  ASSERT_TRUE(runUntil([&] { return finished.count() > 0; }, 1));
  // The close is noticed at the end of a step and the answer takes further frames. The middle
  // value allows two of them, so the answer may come from one frame before 0.2 s to five frames
  // after.
  EXPECT_NEAR(world().clock().now() - closedAt, 0.2 + 2 * kAdStep, 3 * kAdStep);
  EXPECT_EQ(finished.values, std::vector<bool>{true});
  EXPECT_GT(GamePlayerPrefs::GetInt(MyAdsManager::PAUSE_TIME, 0), 1600000000);
  run(0.3);  // the reload after the finish
  EXPECT_EQ(loaded.values, std::vector<bool>{true});
  EXPECT_TRUE(m.CanShowInterstitial());
}

TEST_F(MyAdsManagerTest, BannersOfNetworksWithoutBannersAreIgnoredAndALoadedAdmobBannerShowsItself) {
  setAds(R"({"admob": {"load_latency_seconds": 0.1, "callback_thread": "main"}})");
  // The Unity and AppLovin units outweigh the AdMob one, 9 and 8 against 1, so picking the best
  // banner by weight alone would choose a unit that can never show.
  MyAdsManager& m = startInHouse(
      config({{"banner", 2, 9, "unity-banner"}, {"banner", 3, 8, "applovin-banner"}, {"banner", 0, 1, "admob-banner"}}));
  EXPECT_FALSE(m.ShowBanner());  // nothing loaded yet: reloads
  EXPECT_FALSE(m.SHOWING_BANNER);
  run(0.3);
  // The loaded banner asked the selector to show the best one: no further call.
  ASSERT_EQ(sandbox().visibleBanners().size(), 1u);
  EXPECT_EQ(sandbox().visibleBanners()[0]->unit(), "admob-banner");
  EXPECT_TRUE(m.ShowBanner());
  EXPECT_TRUE(m.SHOWING_BANNER);
  // Those units must not appear in any event, so they are not even asked to load.
  for (const auto& e : events()) {
    EXPECT_NE(e["unit"], "unity-banner");
    EXPECT_NE(e["unit"], "applovin-banner");
  }
  m.HideBanner();
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());
}

TEST_F(MyAdsManagerTest, WithBannersSwitchedOffNoBannerIsMadeOrShown) {
  // SetUp turns banners on for each test, so the switch has to go off here, before the start
  // creates any units.
  AdMediationMgr::SHOW_BANNER = false;
  setAds(R"({"admob": {"load_latency_seconds": 0.1}})");
  MyAdsManager& m = startInHouse(config({{"banner", 0, 1, "admob-banner"}}));
  // Forced to true, so that the check below can tell a call that leaves the flag alone from one
  // that sets it to false.
  m.SHOWING_BANNER = true;
  EXPECT_FALSE(m.ShowBanner());
  EXPECT_TRUE(m.SHOWING_BANNER);  // left as it was
  run(0.3);
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  EXPECT_TRUE(AdmobController::getInstance()->listBanner.empty());
}

TEST_F(MyAdsManagerTest, PausingStoresThePauseTime) {
  ScopedTestMode logging(true);
  // The manager must exist before the pause, since it is the one that stores the time; a step
  // passes before the notifications are sent.
  MyAdsManager::getInstance();
  step();
  world().notifyPause(true);
  const int32_t stored = GamePlayerPrefs::GetInt(MyAdsManager::PAUSE_TIME, 0);
  EXPECT_GT(stored, 1600000000);
  EXPECT_TRUE(console().contains("pause_time: " + std::to_string(stored)));
  // Gaining focus reads the stored time back and logs it with the time elapsed; the "Delta time"
  // part tells this line from the one logged on pausing.
  world().notifyFocus(true);
  EXPECT_TRUE(console().contains(" pause_time: " + std::to_string(stored) + " Delta time: "));
}

}  // namespace
}  // namespace ink::test
