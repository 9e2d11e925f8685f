// The ad network sandbox and the network client stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/net/http_client.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/ad_sandbox.h"
#include "platform/admob_client.h"
#include "platform/applovin_client.h"
#include "platform/fan_client.h"
#include "platform/unity_ads_client.h"
#include "tests/platform/ad_sandbox_support.h"

namespace platform::test {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------- settings

TEST(AdSandboxSettingsTest, NetworkValuesWithUnitOverridesAndPerNetworkThreads) {
  // "fill" takes two forms, a list of answers to be played in order or a chance from 0 to 1. The
  // network uses the list and unit u1 the chance, so the override has to switch from one form to
  // the other.
  const Sandbox sandbox = Sandbox::parse(R"({"ads": {
      "reachable": false,
      "admob": {"load_latency_seconds": 2, "fill": [false, true], "player": "skip", "init_delay_seconds": 1.5,
                "units": {"u1": {"fill": 0.25, "show_fails": true}}},
      "unity": {"placements": ["video"], "callback_thread": "worker"}}})");
  const AdSandboxSettings s = AdSandboxSettings::fromSection(sandbox);
  EXPECT_EQ(s.reachable, false);
  const AdNetworkSettings& admob = s.network(AdNetwork::Admob);
  EXPECT_EQ(admob.initDelaySeconds, 1.5);
  EXPECT_EQ(admob.defaults.fillScript, (std::vector<bool>{false, true}));
  EXPECT_EQ(admob.defaults.player, AdPlayer::Skip);
  // A unit takes the network's values and changes its own.
  const AdUnitSettings& u1 = admob.unit("u1");
  EXPECT_EQ(u1.loadLatencySeconds, 2);
  EXPECT_EQ(u1.player, AdPlayer::Skip);
  // The unit's chance of 0.25 also clears the list taken over from the network; otherwise both
  // forms would be set at once.
  EXPECT_TRUE(u1.fillScript.empty());
  EXPECT_EQ(u1.fillProbability, 0.25);
  EXPECT_TRUE(u1.showFails);
  // A unit that is not listed gets the network's values, so u1's show_fails must not leak into it.
  EXPECT_FALSE(admob.unit("other").showFails);
  // Admob and IronSource call back on a thread of their own unless told otherwise.
  EXPECT_EQ(admob.defaults.callbackThread, AdCallbackThread::Worker);
  EXPECT_EQ(s.network(AdNetwork::IronSrc).defaults.callbackThread, AdCallbackThread::Worker);
  EXPECT_EQ(s.network(AdNetwork::Fan).defaults.callbackThread, AdCallbackThread::Main);
  EXPECT_EQ(s.network(AdNetwork::Unity).defaults.callbackThread, AdCallbackThread::Worker);
  EXPECT_EQ(s.network(AdNetwork::Unity).placements, std::vector<std::string>{"video"});
}

TEST(AdSandboxSettingsTest, BadValuesStopTheStartNamingTheKey) {
  const struct {
    const char* ads;
    const char* error;
  } cases[] = {
      {R"({"admob": 3})", "ads.admob must be a JSON object"},
      {R"({"fan": {"fill": 1.5}})", "ads.fan.fill must be a chance from 0 to 1"},
      {R"({"fan": {"fill": []}})", "ads.fan.fill must be a chance"},
      {R"({"fan": {"fill": [true, 1]}})", "ads.fan.fill must be a chance"},
      {R"({"unity": {"player": "dance"}})", "ads.unity.player must be \"watch\", \"skip\" or \"close_early\""},
      {R"({"admob": {"units": {"x": {"video_seconds": -1}}}})", "ads.admob.units.x.video_seconds must be 0 or more"},
      {R"({"applovin": {"callback_thread": "gpu"}})", "ads.applovin.callback_thread must be \"main\" or \"worker\""},
      {R"({"unity": {"placements": [1]}})", "ads.unity.placements must be a list of placement ids"},
      {R"({"admob": {"missing_close": "yes"}})", "ads.admob.missing_close must be true or false"},
      {R"({"reachable": 1})", "ads.reachable must be true or false"},
  };
  for (const auto& c : cases) {
    // The second argument names the source of the settings, and each error has to begin with it.
    // The table holds only a part of the message, which is why it is searched for and not compared
    // whole.
    const Sandbox sandbox = Sandbox::parse(std::string("{\"ads\": ") + c.ads + "}", "box.json");
    const std::string error = validateSandbox(sandbox);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.ads << " -> " << error;
    EXPECT_EQ(error.rfind("box.json: ", 0), 0u) << error;
  }
}

TEST(AdSandboxSettingsTest, UnknownKeysDrawAWarning) {
  // The capture has to exist before the settings are parsed and checked, or the warnings would be
  // missed.
  engine::ConsoleCapture console;
  const Sandbox sandbox = Sandbox::parse(R"({"ads": {"admob": {"fil": 1, "units": {"u": {"fill": 1, "x": 2}}}}})");
  // An unknown key is no error: the returned text stays empty and the start goes on.
  EXPECT_EQ(validateSandbox(sandbox), "");
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "ads.admob.fil is not a setting"));
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "ads.admob.units.u.x is not a setting"));
}

// ------------------------------------------------------------------ loads

class AdSandboxTest : public AdSandboxFixture {
 protected:
  // An Admob interstitial whose callbacks go to the log.
  std::unique_ptr<admob::InterstitialAd> interstitial(const std::string& unit) {
    // The handlers are attached before the ad is returned, so no callback of a later LoadAd can be
    // missed. They write to the fixture's log, which outlives the ads held by a test body.
    auto ad = std::make_unique<admob::InterstitialAd>(unit);
    ad->OnAdLoaded += log.recorder("loaded");
    ad->OnAdFailedToLoad += [this](const std::string& m) { log.put("failed:" + m); };
    ad->OnAdOpening += log.recorder("opening");
    ad->OnAdClosed += log.recorder("closed");
    ad->OnAdLeavingApplication += log.recorder("leaving");
    return ad;
  }
  std::unique_ptr<admob::RewardedAd> rewarded(const std::string& unit) {
    auto ad = std::make_unique<admob::RewardedAd>(unit);
    ad->OnAdLoaded += log.recorder("loaded");
    ad->OnAdFailedToLoad += [this](const std::string& m) { log.put("failed:" + m); };
    ad->OnAdOpening += log.recorder("opening");
    // The reason is dropped here; tests that need it read the error from the events file.
    ad->OnAdFailedToShow += [this](const std::string&) { log.put("failed_to_show"); };
    ad->OnUserEarnedReward += [this](const admob::Reward&) { log.put("reward"); };
    ad->OnAdClosed += log.recorder("closed");
    return ad;
  }
  // Shared by all ads of a test, so its order is the order of callbacks across ads. It locks,
  // since clients may call from a worker thread.
  CallLog log;
};

TEST_F(AdSandboxTest, LoadsAnswerAfterTheLatencyOnTheNetworksThreadWithTheScriptedFill) {
  setAds(R"({"admob": {"load_latency_seconds": 0.5, "fill": [false, true]}})");
  auto ad = interstitial("u");
  const admob::AdRequest request = admob::AdRequest::Builder().Build();
  ad->LoadAd(request);
  // With a latency of 0.5 s nothing may have come after 0.4 s; the next 0.2 s pass the mark, and
  // the first scripted answer, false, gives "no fill".
  run(0.4);
  EXPECT_TRUE(log.calls().empty());
  run(0.2);
  EXPECT_EQ(log.calls(), std::vector<std::string>{"failed:no fill"});
  EXPECT_TRUE(log.noneOn(mainThread_));  // the Admob client calls back on its own thread
  // The first round uses the script's second answer, true. The second round is past the end of the
  // list and gets true again.
  for (int i = 0; i < 2; ++i) {  // the last scripted answer stands for every later load
    log.clear();
    ad->LoadAd(request);
    run(0.6);
    EXPECT_EQ(log.calls(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad->IsLoaded());
  }
  const auto lines = events();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "load_request");
  EXPECT_EQ(lines[0]["network"], "admob");
  EXPECT_EQ(lines[0]["unit"], "u");
  EXPECT_EQ(lines[0]["kind"], "interstitial");
  EXPECT_EQ(lines[1]["event"], "load_failed");
  EXPECT_EQ(lines[1]["error"], "no fill");
  EXPECT_EQ(lines[1]["thread"], "worker");
  // Time moves in frames of 0.02 s, so the gap can miss 0.5 by about a frame; 0.03 allows for
  // that.
  EXPECT_NEAR(lines[1]["t"].get<double>() - lines[0]["t"].get<double>(), 0.5, 0.03);
}

TEST_F(AdSandboxTest, ASeededFillDrawsTheSameRunOfAnswersEveryTime) {
  // Runs twelve loads and writes each as a digit, 1 for loaded and 0 for no fill, so two runs can
  // be compared as strings.
  auto draw = [this] {
    std::string answers;
    auto ad = interstitial("unit-a");
    for (int i = 0; i < 12; ++i) {
      log.clear();
      // Each round uses a new ad object of the same unit. The draws have to go on across these
      // objects: if each began the sequence anew, all twelve digits would be equal and the last
      // two checks would fail.
      ad = interstitial("unit-a");
      ad->LoadAd({});
      // The latency is 0.05 s, so 0.1 s is enough for each answer to arrive before it is counted.
      run(0.1);
      answers += log.count("loaded") ? '1' : '0';
    }
    return answers;
  };
  setAds(R"({"admob": {"load_latency_seconds": 0.05, "fill": 0.5, "seed": 7}})");
  const std::string first = draw();
  // setAds is not called again: the settings are a member of the fixture, and rebootSmall hands
  // the same ones to the new world.
  rebootSmall();  // a new run with the same settings
  EXPECT_EQ(draw(), first);
  // Both digits have to occur, or two runs of one constant answer would pass as a repeated
  // sequence.
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(AdSandboxTest, OfflineLoadsFailAndAStartDelayHoldsLoadsBack) {
  // "reachable": false switches the engine (and its HTTP client) offline.
  setAds(R"({"reachable": false, "admob": {"load_latency_seconds": 0.2, "init_delay_seconds": 1}})");
  // The offline state is checked only after the first ad has been created, since the sandbox takes
  // up its settings with the first client call.
  auto ad = interstitial("u");
  EXPECT_FALSE(world().device().online());
  EXPECT_FALSE(engine().http().reachable());
  ad->LoadAd({});
  // No initialisation has been asked for yet, so this load is not held back by the 1 s start delay
  // and fails after its own 0.2 s.
  run(0.3);
  EXPECT_EQ(log.calls(), std::vector<std::string>{"failed:network unreachable (offline)"});

  // The setting gives only the state at the start; the engine can be switched online again while
  // the sandbox runs.
  engine().setReachable(true);
  log.clear();
  bool ready = false;
  admob::MobileAds::Initialize([&](const admob::InitializationStatus&) { ready = true; });
  ad->LoadAd({});
  // The delays add up: 1 s for the start and then 0.2 s for the load make 1.2 s. At 1.1 s the
  // client is ready but the load is still open, and at 1.3 s it has answered.
  run(1.1);
  EXPECT_TRUE(ready);
  EXPECT_TRUE(log.calls().empty());  // the load began when the client was ready
  run(0.2);
  EXPECT_EQ(log.calls(), std::vector<std::string>{"loaded"});
  EXPECT_EQ(events("load_request").back()["waits_for"], "init");
}

// ------------------------------------------------------------ full screen

// Records the app hooks and the game's time scale when they come.
class PauseRecorder : public engine::Component {
 public:
  // Pause and focus share one list so that their order relative to each other can be checked, not
  // just their number.
  std::vector<std::string> hooks;

 protected:
  void onApplicationPause(bool p) override { hooks.push_back(p ? "pause" : "resume"); }
  void onApplicationFocus(bool f) override { hooks.push_back(f ? "focus" : "blur"); }
};

TEST_F(AdSandboxTest, AFullScreenAdIsAnOverlayThatPausesTheGameUntilItCloses) {
  setAds(R"({"admob": {"load_latency_seconds": 0.1, "video_seconds": 1, "close_button_seconds": 0.5}})");
  auto& recorder = world().createObject("recorder").addComponent<PauseRecorder>();
  // A scale other than 1 shows that closing the ad restores the game's own value and does not
  // merely reset it to 1.
  world().setTimeScale(0.5);
  // The game: a white screen.
  auto& game = world().createObject("game");
  game.addComponent<engine::Canvas>();
  auto& white = world().createObject("white");
  white.transform().setParent(&game.transform(), false);
  white.addComponent<engine::Image>().rectTransform().stretch();
  step();
  // Proves that the game's white image is drawn first, so the dark pixel found later must come
  // from the ad's veil.
  EXPECT_GT(pixelAt(5, 5).r, 200);
  auto ad = rewarded("rv");
  ad->LoadAd({});
  run(0.2);
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded());  // shown once
  step();
  ASSERT_TRUE(sandbox().fullScreenShowing());
  EXPECT_EQ(recorder.hooks, (std::vector<std::string>{"blur", "pause"}));
  EXPECT_EQ(world().time().timeScale, 0);
  EXPECT_TRUE(engine().audio().muted());
  // Only a frame has passed, far from the 0.5 s after which closing is allowed.
  EXPECT_EQ(sandbox().closeButton(), nullptr);  // not yet allowed
  step();
  // The veil covers the game and takes every touch.
  const auto p = pixelAt(5, 5);
  EXPECT_LT(p.r + p.g + p.b, 120);  // white was 765
  // The touch goes down and is held over a frame so that it can be looked up; it is released
  // afterwards so that it does not linger into the rest of the test.
  world().input().push({engine::InputEvent::Kind::Down, 3, {10, 10}});
  step();
  ASSERT_NE(world().input().findTouch(3), nullptr);
  EXPECT_TRUE(world().input().findTouch(3)->overUI);
  world().input().push({engine::InputEvent::Kind::Up, 3, {10, 10}});

  // run() counts the world's clock, which goes on while the time scale is 0; a clock that stopped
  // with the game would keep this loop from ending. After these 0.5 s and the frames before, the
  // close button is due.
  run(0.5);
  EXPECT_NE(sandbox().closeButton(), nullptr);
  // Together with the time already spent this passes 1.1 s, beyond the 1 s video, so the ad has
  // ended by itself.
  run(0.6);  // headless, the player watches to the end and closes
  EXPECT_FALSE(sandbox().fullScreenShowing());
  // The hooks come back in mirrored order: blur and pause on the way in, resume and focus on the
  // way out.
  EXPECT_EQ(recorder.hooks, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  EXPECT_EQ(world().time().timeScale, 0.5);
  EXPECT_FALSE(engine().audio().muted());
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
  std::vector<std::string> names;
  for (const auto& e : events()) names.push_back(e["event"]);
  // The file names the steps from the network's side, so it holds the request and the impression,
  // which the client's callbacks do not report.
  EXPECT_EQ(names, (std::vector<std::string>{"load_request", "loaded", "show", "impression", "reward", "close"}));
  EXPECT_EQ(events("close")[0]["how"], "watched");
}

TEST_F(AdSandboxTest, WhatThePlayerDoesDecidesTheRewardAndTheClose) {
  // The video lasts 2 s and the button comes at 0.5 s unless a case says otherwise. A skipping
  // player leaves as soon as the button appears, at 0.5 s without a reward. With the button at 3 s
  // the video has ended by then, so the same player is "skipped" and still rewarded. The back key
  // works at 0.2 s, before the button is there.
  const struct {
    const char* settings;
    const char* action;  // "tap" the close button, "back" key, or none
    double tapAt;
    const char* how;
    bool rewarded;
    double watched;
  } cases[] = {
      {R"({"player": "watch"})", "", 0, "watched", true, 2},
      {R"({"player": "skip"})", "", 0, "skipped", false, 0.5},
      {R"({"player": "skip", "close_button_seconds": 3})", "", 0, "skipped", true, 3},
      {R"({"player": "close_early", "watch_seconds": 0.3})", "", 0, "back_key", false, 0.3},
      {R"({"player": "watch"})", "tap", 1.0, "close_button", false, 1.0},
      {R"({"player": "watch"})", "back", 0.2, "back_key", false, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.action);
    // Each case boots a new engine, because the ads section has to be set before the first client
    // call.
    rebootSmall();
    json admob = json::parse(c.settings);
    admob["load_latency_seconds"] = 0.05;
    admob["video_seconds"] = 2;
    // emplace adds the key only when it is absent, so the case with its own 3 s keeps it. The two
    // assignments above overwrite instead.
    admob.emplace("close_button_seconds", 0.5);
    setAds(json{{"admob", admob}}.dump());
    log.clear();
    auto ad = rewarded("rv");
    ad->LoadAd({});
    run(0.1);
    ad->Show();
    step();
    ASSERT_TRUE(sandbox().fullScreenShowing());
    if (std::string(c.action) == "tap") {
      run(c.tapAt);
      // The centre is optional because the button may not be there yet. The tap waits 1.0 s, past
      // the 0.5 s, so it has to exist.
      const auto centre = sandbox().closeButtonCenter();
      ASSERT_TRUE(centre.has_value());
      // Press and release fall into different frames; the release is handled by the first frame of
      // the wait below.
      world().input().push({engine::InputEvent::Kind::Down, 0, *centre});
      step();
      world().input().push({engine::InputEvent::Kind::Up, 0, *centre});
    } else if (std::string(c.action) == "back") {
      run(c.tapAt);
      world().input().push({engine::InputEvent::Kind::Back, 0, {}});
    }
    // The limit only stops a hanging case: the longest one closes after 3 s.
    ASSERT_TRUE(runUntil([&] { return !sandbox().fullScreenShowing(); }, 5));
    step();
    EXPECT_EQ(log.count("reward"), c.rewarded ? 1u : 0u);
    EXPECT_EQ(log.count("closed"), 1u);
    const json close = events("close").at(0);
    EXPECT_EQ(close["how"], c.how);
    // 0.05 s is two and a half frames of 0.02 s, room for the frames in which the input and the
    // close are handled.
    EXPECT_NEAR(close["watched_seconds"].get<double>(), c.watched, 0.05);
  }
}

TEST_F(AdSandboxTest, FaultsBendWhatTheClientReports) {
  // Each fault is a switch in the network's settings, and each list is the exact order of
  // callbacks. An ordinary show would give opening, reward, closed, so each entry shows how its
  // fault departs from that.
  const struct {
    const char* fault;
    std::vector<std::string> calls;  // after a show that is watched to the end
  } cases[] = {
      {"duplicate_close", {"opening", "reward", "closed", "closed"}},
      {"duplicate_reward", {"opening", "reward", "reward", "closed"}},
      {"missing_close", {"opening", "reward"}},
      {"reward_after_close", {"opening", "closed", "reward"}},
      {"show_fails", {"failed_to_show"}},
      {"load_never_answers", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    rebootSmall();
    setAds(json{{"admob",
                 {{"load_latency_seconds", 0.05}, {"video_seconds", 0.5}, {"close_button_seconds", 0.1}, {c.fault, true}}}}
               .dump());
    log.clear();
    auto ad = rewarded("rv");
    ad->LoadAd({});
    run(0.1);
    const bool loaded = log.count("loaded") == 1;
    EXPECT_EQ(loaded, std::string(c.fault) != "load_never_answers");
    // Drops the "loaded" entry, so that the lists need to name only what follows the show.
    log.clear();
    // An ad whose load never answers is not shown, which is why that case expects an empty list.
    if (loaded) ad->Show();
    // Long enough for the 0.5 s video and for a reward that comes 0.2 s after the close.
    run(1.2);
    EXPECT_EQ(log.calls(), c.calls);
    if (std::string(c.fault) == "reward_after_close") {
      EXPECT_NEAR(events("reward").at(0)["t"].get<double>() - events("close").at(0)["t"].get<double>(), 0.2, 0.03);
    }
    // The events file says which fault bent what.
    bool noted = false;
    // Most events carry no fault, and value() then gives "", which matches none of the names.
    for (const auto& e : events()) noted = noted || e.value("fault", "") == c.fault;
    EXPECT_TRUE(noted);
  }
}

TEST_F(AdSandboxTest, OneFullScreenAdAtATimeAndNoneThatIsNotLoaded) {
  // With callbacks on the main thread a refused show is reported before Show() returns, so the log
  // can be read without running a frame.
  setAds(R"({"admob": {"load_latency_seconds": 0.05, "callback_thread": "main"}})");
  auto a = rewarded("a");
  auto b = rewarded("b");
  b->Show();  // not loaded
  EXPECT_EQ(log.calls(), std::vector<std::string>{"failed_to_show"});
  a->LoadAd({});
  b->LoadAd({});
  run(0.1);
  log.clear();
  a->Show();
  b->Show();
  // The one entry belongs to b. The opening of a is not in the log yet, because no frame has run
  // since its show.
  EXPECT_EQ(log.calls(), std::vector<std::string>{"failed_to_show"});
  EXPECT_EQ(events("show_failed").back()["error"], "another full-screen ad is on screen");
  EXPECT_TRUE(log.allOn(mainThread_));
}

// ----------------------------------------------------------------- banners

TEST_F(AdSandboxTest, BannersAreStripsAtTheBottomOfTheSafeAreaWhileLoadedAndShown) {
  engine::EngineOptions o = smallOptions();
  // At 160 dpi one dp is one pixel. The safe area begins 20 px above the bottom edge, so a 50 dp
  // strip covers the heights 20 to 70.
  o.safeArea = engine::Rect{0, 20, 180, 280};
  o.dpi = 160;
  rebootSmall(o);
  setAds(R"({"admob": {"load_latency_seconds": 0.1, "callback_thread": "main"}})");
  admob::BannerView first("b1", admob::AdSize::Banner, admob::AdPosition::Bottom);
  admob::BannerView second("b2", admob::AdSize::Banner, admob::AdPosition::Bottom);
  first.OnAdLeavingApplication += log.recorder("leaving");
  // The wish to be shown is remembered: first appears by itself once loaded. The second banner is
  // loaded as well but stays hidden, because nobody has asked for it.
  first.Show();  // not loaded yet: nothing to see
  first.LoadAd({});
  second.LoadAd({});
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  run(0.2);
  ASSERT_EQ(sandbox().visibleBanners().size(), 1u);
  EXPECT_EQ(sandbox().visibleBanners()[0]->unit(), "b1");
  // The strip has to be drawn by a frame before its pixels can be read.
  step();
  // A 50 dp strip (50 px at 160 dpi) on the safe area's bottom edge, in the network's colour.
  const auto inside = pixelAt(3, 45);
  // The heights 10 and 80 lie just outside the strip's 20 to 70, below and above it; 45 is its
  // middle.
  const auto below = pixelAt(3, 10);
  const auto above = pixelAt(3, 80);
  EXPECT_GT(inside.b, 150);
  EXPECT_LT(inside.r, 100);
  EXPECT_NE(below.b, inside.b);
  EXPECT_NE(above.b, inside.b);
  second.Show();  // two at once stack upwards
  EXPECT_EQ(sandbox().visibleBanners().size(), 2u);
  // The list keeps the order from the bottom up, so the banner shown later comes second.
  EXPECT_EQ(sandbox().visibleBanners()[1]->unit(), "b2");
  // A tap on the strip is a click.
  world().input().push({engine::InputEvent::Kind::Down, 0, {90, 45}});
  step();
  // The click counts on release, so the press needs a frame of its own and another one follows to
  // handle the release.
  world().input().push({engine::InputEvent::Kind::Up, 0, {90, 45}});
  step();
  EXPECT_EQ(log.count("leaving"), 1u);
  EXPECT_EQ(events("click").size(), 1u);
  first.Hide();
  second.Destroy();
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  // One impression for each banner, however many frames it was on screen.
  EXPECT_EQ(events("impression").size(), 2u);
}

// ------------------------------------------------------------- the others

TEST_F(AdSandboxTest, FanEventsComeOnlyThroughALivingRegisteredObject) {
  setAds(R"({"fan": {"load_latency_seconds": 0.05, "video_seconds": 0.3, "close_button_seconds": 0.1}})");
  auto& holder = world().createObject("holder");
  fan::RewardedVideoAd ad("p");
  ad.RewardedVideoAdDidLoad = log.recorder("loaded");
  ad.RewardedVideoAdWillLogImpression = log.recorder("impression");
  ad.RewardedVideoAdComplete = log.recorder("complete");
  ad.RewardedVideoAdDidSucceed = log.recorder("succeed");
  ad.RewardedVideoAdDidClose = log.recorder("close");
  // A refused show is told by the return value here and not by a callback, unlike the Admob
  // client's.
  EXPECT_FALSE(ad.Show());  // not loaded
  ad.LoadAd();
  run(0.1);
  EXPECT_TRUE(log.calls().empty());  // not registered: nothing is delivered
  ad.Register(holder);
  // The load is asked for again after registering, so this test does not rely on the unheard
  // answer of the first one.
  ad.LoadAd();
  run(0.1);
  EXPECT_EQ(log.calls(), std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ad.Show());
  run(0.6);
  // The full order of a watched ad: complete and succeed both come before close. The first entry
  // is still there because the log was not cleared.
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"loaded", "impression", "complete", "succeed", "close"}));
  EXPECT_TRUE(log.allOn(mainThread_));

  log.clear();
  ad.LoadAd();
  // The object goes while the load is under way. The answer is due after 0.05 s and then finds no
  // living object to go through, so nothing is logged.
  world().destroyImmediate(holder);
  run(0.1);
  EXPECT_TRUE(log.calls().empty());
  fan::InterstitialAd failing("i");
  failing.LoadAd();
  // No frame has run since LoadAd, so the ad cannot be ready and the show is refused.
  EXPECT_FALSE(failing.Show());
}

// Turns each listener call into one line of text with the placement in it, such as
// "finish:video:Skipped", so a whole exchange can be compared as a list.
class UnityListener : public unityads::IUnityAdsListener {
 public:
  explicit UnityListener(CallLog& log) : log_(log) {}
  void OnUnityAdsReady(const std::string& p) override { log_.put("ready:" + p); }
  void OnUnityAdsDidError(const std::string&) override { log_.put("error"); }
  void OnUnityAdsDidStart(const std::string& p) override { log_.put("start:" + p); }
  void OnUnityAdsDidFinish(const std::string& p, unityads::ShowResult r) override {
    log_.put("finish:" + p + ":" + std::string(unityads::toString(r)));
  }

 private:
  // Held by reference: the log has to outlive the listener. The fixture owns it, so it lasts
  // longer than the test body.
  CallLog& log_;
};

TEST_F(AdSandboxTest, UnityLoadsPlacementsByItselfAndReportsHowAShowEnded) {
  // Only "video" is listed as a placement. "rewardedVideo" has settings of its own, but that alone
  // does not make it load.
  setAds(R"({"unity": {"load_latency_seconds": 0.1, "placements": ["video"], "video_seconds": 1,
                       "close_button_seconds": 0.2, "player": "skip",
                       "units": {"rewardedVideo": {"player": "watch"}}}})");
  using unityads::Advertisement;
  auto listener = std::make_shared<UnityListener>(log);
  Advertisement::AddListener(listener);
  EXPECT_FALSE(Advertisement::IsReady("rewardedVideo"));  // nothing before the start
  Advertisement::Initialize("game", true);
  // The latency is 0.1 s, so "video" is ready by now. The question about "rewardedVideo" before
  // the start has left no trace, or its ready line would be here too.
  run(0.2);
  EXPECT_EQ(log.calls(), std::vector<std::string>{"ready:video"});  // the listed placement at once...
  // Do not take this for a mere check: asking for the placement after the start is what makes it
  // load. Without this call the wait below would pass with nothing under way.
  EXPECT_FALSE(Advertisement::IsReady("rewardedVideo"));            // ... others once they are named
  run(0.2);
  EXPECT_TRUE(Advertisement::IsReady("rewardedVideo"));
  log.clear();
  Advertisement::Show("video");
  // Skipping at 0.2 s ends the show, and the next load takes 0.1 s, so "ready:video" is back well
  // within these 0.5 s.
  run(0.5);
  Advertisement::Show("rewardedVideo");
  // Covers the full 1 s video and the 0.1 s load that follows it.
  run(1.3);
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"start:video", "finish:video:Skipped", "ready:video",
                                                   "start:rewardedVideo", "finish:rewardedVideo:Finished",
                                                   "ready:rewardedVideo"}));
  EXPECT_EQ(sandbox().fullScreenAd(), nullptr);
  log.clear();
  Advertisement::Show("nothing");
  // An unknown placement is answered within Show() itself, with an error and a failed finish, so
  // no frame is needed.
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"error", "finish:nothing:Failed"}));
  // Listeners are added through static functions, so the test takes its own out again at the end.
  Advertisement::RemoveListener(listener);
}

// Both a component, so that it can be found on an object by name, and the receiver that gives the
// client its handler.
class AppLovinReceiver : public engine::Component, public applovin::EventReceiver {
 public:
  CallLog* log = nullptr;
  std::function<void(const std::string&)> AppLovinEventHandler() override {
    // The handler captures the log's address and not the component, so it stays usable without it.
    // The pointer is taken when the handler is asked for, so it has to be set before that.
    CallLog* l = log;
    return [l](const std::string& text) { l->put(text); };
  }
};

TEST_F(AdSandboxTest, AppLovinSendsItsEventTextsToTheNamedObject) {
  setAds(R"({"applovin": {"load_latency_seconds": 0.1, "video_seconds": 0.3, "close_button_seconds": 0.1}})");
  using applovin::AppLovin;
  // The log is set before the object is named as the listener, so the handler cannot pick up the
  // null pointer it starts with.
  world().createObject("Receiver").addComponent<AppLovinReceiver>().log = &log;
  AppLovin::SetUnityAdListener("Receiver");
  AppLovin::LoadRewardedInterstitial();
  AppLovin::InitializeSdk();  // no key: the client does not start
  run(0.3);
  EXPECT_TRUE(log.calls().empty());
  AppLovin::SetSdkKey("key");
  AppLovin::InitializeSdk();
  // No second load is asked for after the start, yet the text arrives once the 0.1 s latency has
  // passed.
  run(0.2);
  EXPECT_EQ(log.calls(), std::vector<std::string>{"LOADEDREWARDED"});
  AppLovin::LoadRewardedInterstitial();  // ready already: announced again
  run(0.2);
  EXPECT_EQ(log.count("LOADEDREWARDED"), 2u);
  log.clear();
  AppLovin::ShowRewardedInterstitial();
  AppLovin::ShowInterstitial();  // not loaded
  run(0.6);
  // The interstitial was shown second, but its refusal is logged first: the rewarded ad's display
  // text comes only later. The approval of the reward precedes the hidden text.
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"DISPLAYFAILEDINTER:1", "DISPLAYEDREWARDED:1",
                                                   "REWARDAPPROVEDINFO:1", "HIDDENREWARDED:1"}));
}

}  // namespace
}  // namespace platform::test
