// Every sandbox fault on every network, through the in-house core: each
// show that started is answered exactly once, on the main thread, and no
// reward is granted twice.
#include <gtest/gtest.h>

#include <string>

#include "tests/ads/ads_fixture.h"
#include "utils/constants.h"

namespace ink::test {
namespace {

struct Network {
  const char* key;   // its sandbox settings
  int code;          // MyAdType::adType
  const char* interstitial;
  const char* rewarded;
};

const Network kNetworks[] = {
    {"admob", 0, "adm-i", "adm-r"},
    {"fan", 1, "fan-i", "fan-r"},
    {"unity", 2, "video", "rewardedVideo"},
    {"applovin", 3, "al-i", "al-r"},
    {"ironsrc", 4, "irs-i", "irs-r"},
};

class AdFaultsTest : public AdsFixture {
 protected:
  // Starts the in-house path with one interstitial and one rewarded unit of
  // `n`, the network's sandbox settings being `settings` on top of quick ads.
  MyAdsManager& start(const Network& n, nlohmann::json settings) {
    reboot();
    nlohmann::json s = {{"load_latency_seconds", 0.05}, {"video_seconds", 0.5}, {"close_button_seconds", 0.1}};
    s.update(settings);
    setAds(nlohmann::json{{n.key, s}}.dump());
    return startInHouse(config({{"interstitial", n.code, 1, n.interstitial}, {"reward_video", n.code, 1, n.rewarded}}));
  }

  // Shows one ad of the kind; answers what its finish callback got, with
  // time for late and duplicated callbacks to come.
  Answers show(MyAdsManager& m, bool rewarded) {
    // A reload while the first loads run: the networks' load events answer it.
    Answers early;
    if (rewarded) m.CheckReloadRewardVideo(early.callback(), 3);
    else m.CheckReloadInterstitial(early.callback(), 3);
    Answers done;
    EXPECT_TRUE(runUntil([&] { return rewarded ? m.CanShowRewardVideo() : m.CanShowInterstitial(); }, 2));
    EXPECT_TRUE(runUntil([&] { return !early.values.empty(); }, 3.5));  // AppLovin interstitials: the time-out
    EXPECT_TRUE(early.allOnMain);
    const bool started = rewarded ? m.ShowRewardVideo(done.callback()) : m.ShowInterstitial(done.callback());
    EXPECT_TRUE(started);
    runUntil([&] { return done.count() > 0; }, 8);
    run(2.5);
    return done;
  }
};

TEST_F(AdFaultsTest, EveryShowIsAnsweredOnceOnTheMainThread) {
  const struct {
    const char* fault;
    bool interstitial;         // what an interstitial reports
    const char* rewardedFalse;  // networks whose rewarded video reports false
  } faults[] = {
      {"", true, ""},
      {"callback_thread", true, ""},  // every network on a worker thread
      {"duplicate_close", true, ""},
      {"duplicate_reward", true, ""},
      // No close callback: the show is closed once the app is back; a video
      // whose reward came counts, Unity's result never came.
      {"missing_close", true, "unity"},
      {"show_fails", false, "admob fan unity applovin ironsrc"},
      {"reward_after_close", true, ""},
  };
  for (const Network& n : kNetworks) {
    for (const auto& f : faults) {
      for (bool rewarded : {false, true}) {
        SCOPED_TRACE(std::string(n.key) + " " + (rewarded ? "rewarded " : "interstitial ") + f.fault);
        nlohmann::json settings = nlohmann::json::object();
        if (std::string(f.fault) == "callback_thread") settings["callback_thread"] = "worker";
        else if (*f.fault) settings[f.fault] = true;
        ScopedTestMode logging(true);  // the core's finish handler logs once per call
        MyAdsManager& m = start(n, settings);
        console().clear();
        const Answers done = show(m, rewarded);
        EXPECT_EQ(console().count(rewarded ? "AM:on reward finish " : "AM:on interstitial finish "), 1u);
        const bool expected =
            rewarded ? std::string(f.rewardedFalse).find(n.key) == std::string::npos : f.interstitial;
        EXPECT_EQ(done.values, std::vector<bool>{expected});
        EXPECT_TRUE(done.allOnMain);
        // The reload after the finish answers on the main thread too.
        Answers reload;
        if (rewarded) m.CheckReloadRewardVideo(reload.callback(), 3);
        else m.CheckReloadInterstitial(reload.callback(), 3);
        EXPECT_TRUE(runUntil([&] { return !reload.values.empty(); }, 3.5));
        EXPECT_TRUE(reload.allOnMain);
      }
    }
  }
}

TEST_F(AdFaultsTest, ALoadThatNeverAnswersLeavesNothingToShowAndTheTimeOutAnswers) {
  for (const Network& n : kNetworks) {
    SCOPED_TRACE(n.key);
    MyAdsManager& m = start(n, {{"load_never_answers", true}});
    run(0.5);
    Answers inter, reward, reload;
    EXPECT_FALSE(m.ShowInterstitial(inter.callback()));
    EXPECT_FALSE(m.ShowRewardVideo(reward.callback()));
    m.CheckReloadRewardVideo(reload.callback(), 3);
    run(3.2);
    EXPECT_EQ(inter.values, std::vector<bool>{false});
    EXPECT_TRUE(reward.values.empty());  // not shown: the caller handles the false answer
    EXPECT_EQ(reload.values, std::vector<bool>{false});
  }
}

TEST_F(AdFaultsTest, ARewardTooLateForItsShowCountsForNoOtherShow) {
  // Each reward comes 1 s after its close: past the wait of every show, and
  // while the next show (requested at once) is on screen.
  for (const Network& n : kNetworks) {
    if (std::string(n.key) == "unity") continue;  // its finish event carries the result
    // IronSource's events name no show: a reward later than the adapter's
    // wait after its close is taken for the show then on screen.
    if (std::string(n.key) == "ironsrc") continue;
    SCOPED_TRACE(n.key);
    MyAdsManager& m = start(n, {{"reward_after_close", true}, {"late_reward_seconds", 1.0}, {"video_seconds", 0.3}});
    Answers first, second;
    ASSERT_TRUE(runUntil([&] { return m.CanShowRewardVideo(); }, 2));
    m.ShowRewardVideo(first.callback());
    ASSERT_TRUE(runUntil([&] { return first.count() > 0; }, 4));
    ASSERT_TRUE(runUntil([&] { return m.CanShowRewardVideo(); }, 2));
    m.ShowRewardVideo(second.callback());
    ASSERT_TRUE(runUntil([&] { return second.count() > 0; }, 4));
    run(2);
    EXPECT_EQ(first.values, std::vector<bool>{false});
    EXPECT_EQ(second.values, std::vector<bool>{false});
    // AppLovin's one ad object got both late rewards; the others had made
    // new objects by then and the old ones' rewards were not delivered.
    if (std::string(n.key) == "applovin") {
      EXPECT_EQ(events("reward").size(), 2u);
    }
  }
}

TEST_F(AdFaultsTest, WhatThePlayerDidDecidesTheRewardOnEveryNetwork) {
  for (const Network& n : kNetworks) {
    for (const char* player : {"watch", "skip"}) {
      SCOPED_TRACE(std::string(n.key) + " " + player);
      MyAdsManager& m = start(n, {{"player", player}});
      const Answers done = show(m, true);
      // UnityAds counts a skipped video as finished.
      const bool expected = std::string(player) == "watch" || std::string(n.key) == "unity";
      EXPECT_EQ(done.values, std::vector<bool>{expected});
    }
  }
}

}  // namespace
}  // namespace ink::test
