/*
 * Drives KXGameLog from the calling side and checks each place an event can reach: the analytics
 * file, the last_event property, the attribution leg and the social log. LogEvent queues its work
 * and returns, and Flush waits until the queued work is done, so tests flush before they look. The
 * direct forms, such as LogRawEvent, bypass the queue and leave the trail and the leg alone. The
 * social copy takes one more step on the main thread and needs a frame to run. Queue, trail and
 * leg are static, so the fixture resets them around each test.
 */
#include "analytics/kx_game_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "analytics/kx_game_log_code.h"
#include "analytics/my_firebase.h"
#include "platform/analytics_client.h"
#include "platform/social_client.h"
#include "tests/analytics/bridge_fixture.h"

namespace ink {
namespace {

using engine::LogLevel;

enum class Place { hint_by_ads, level_complete };
// Supplies the text of the enum when it is used as an event parameter, so Place::level_complete is
// recorded as "level_complete".
std::string_view EnumName(Place p) { return p == Place::hint_by_ads ? "hint_by_ads" : "level_complete"; }

class KXGameLogTest : public test::BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Comes first, since a leftover event could otherwise refill the trail or call a leg after the
    // two resets below.
    KXGameLog::Flush();
    KXGameLog::ClearLastEvents();
    KXGameLog::SetAttributionLeg({});
  }
  void TearDown() override {
    KXGameLog::Flush();  // nothing of this test may reach the next one
    // Legs in these tests capture locals by reference, so a test that sets one must also flush
    // before it returns.
    KXGameLog::SetAttributionLeg({});
    BridgeFixture::TearDown();
  }

  platform::AnalyticsClient& analytics() {
    AnalyticsServices* services = AnalyticsServices::Current();
    EXPECT_TRUE(services && services->analytics());
    return *services->analytics();
  }

  // One event at a time, so the trail's order is the calls' order.
  void logAndWait(std::string_view name) {
    KXGameLog::LogEvent(name);
    KXGameLog::Flush();
  }

  std::string lastEventProperty() {
    const auto properties = analytics().userProperties();
    auto it = properties.find("last_event");
    // Tells a property that was not set apart from one set to empty text, which is what a name
    // that is too long produces.
    return it == properties.end() ? "<unset>" : it->second;
  }

  std::vector<nlohmann::json> eventsNamed(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : analyticsEvents()) {
      if (e["name"] == name) out.push_back(e);
    }
    return out;
  }
};

// ------------------------------------------------------------------ trail

TEST(KXGameLogTrail, KeepsTheNewestNamesThatFitBelowThirtySixCharacters) {
  // A name is taken while the trail so far, the name and one separator add up to less than 36. The
  // separator counts even for the first name: 34 + 1 = 35 fits, but 35 + 1 = 36 does not.
  const std::string n34(34, 'a');
  const std::string n35(35, 'b');
  const std::string x20(20, 'x');
  const std::string x21(21, 'x');
  const std::string y14(14, 'y');
  std::string accented;
  // The letter takes two bytes in UTF-8. Counted in characters, 20 + 14 + 1 = 35 still fits;
  // counted in bytes, 40 + 14 + 1 = 55 would not.
  for (int i = 0; i < 20; ++i) accented += "\xC3\xA9";  // 20 characters, 40 bytes
  struct Case {
    // Oldest name first; the trail is filled from the newest end but printed in this same order.
    std::vector<std::string> store;
    std::string trail;
  };
  const Case cases[] = {
      {{}, ""},
      {{"splash_to_home"}, "splash_to_home"},
      {{"lv_start", "draw_fail", "draw_fail"}, "lv_start|draw_fail|draw_fail"},
      // 8 + 30 + 1 is not below 36: lv_start is left out.
      {{"lv_start", "draw_fail", "draw_fail", "inter_show"}, "draw_fail|draw_fail|inter_show"},
      {{n34}, n34},
      {{n35}, ""},
      {{"lv_start", n35}, ""},  // the newest is already too long
      {{n35, "lv_start"}, "lv_start"},
      {{x20, y14}, x20 + "|" + y14},  // exactly 35
      {{x21, y14}, y14},              // 21 + 14 + 1 = 36
      {{"a", "b", "c", "d", "e", "f"}, "b|c|d|e|f"},  // five names at most
      {{accented, y14}, accented + "|" + y14},        // characters, not bytes
  };
  for (const Case& c : cases) {
    const std::string trail = KXGameLog::BuildLastEventTrail(c.store);
    EXPECT_EQ(trail, c.trail) << ::testing::PrintToString(c.store);
  }
}

TEST_F(KXGameLogTest, TheTrailFollowsEachEventAsTheLastEventProperty) {
  ScopedTestMode on(true);
  logAndWait("splash_to_home");
  EXPECT_EQ(lastEventProperty(), "splash_to_home");
  // Starts an empty list, so splash_to_home does not take up room in the next trail.
  KXGameLog::ClearLastEvents();

  logAndWait("lv_start");
  logAndWait("draw_fail");
  logAndWait("draw_fail");
  EXPECT_EQ(lastEventProperty(), "lv_start|draw_fail|draw_fail");
  logAndWait("inter_show");
  EXPECT_EQ(lastEventProperty(), "draw_fail|draw_fail|inter_show");
  EXPECT_TRUE(console().contains(LogLevel::Info, "last event: draw_fail|draw_fail|inter_show"));

  const std::string longName(35, 'z');
  logAndWait(longName);
  // The property is overwritten with empty text; the previous trail does not stay behind.
  EXPECT_EQ(lastEventProperty(), "");
  logAndWait("next_click");
  // The long name is still in the list, but 10 + 35 + 1 = 46 leaves it out.
  EXPECT_EQ(lastEventProperty(), "next_click");
}

TEST_F(KXGameLogTest, LogTimeAndAssetChangeAreSentButLeaveTheTrailAlone) {
  logAndWait("lv_start");
  logAndWait("draw_fail");
  // A copy taken before the two events, to compare the stored names and not just the resulting
  // property.
  const std::vector<std::string> before = KXGameLog::lastEvents();

  KXGameLog::LogEvent(KXGameLogCode::log_time, EventData{{"lv_cur", 3}});
  KXGameLog::LogEvent(KXGameLogCode::asset_change);
  KXGameLog::Flush();

  EXPECT_EQ(KXGameLog::lastEvents(), before);
  EXPECT_EQ(lastEventProperty(), "lv_start|draw_fail");
  // The code log_time is recorded under the short name lt.
  EXPECT_EQ(eventsNamed("lt").size(), 1u);
  EXPECT_EQ(eventsNamed("asset_change").size(), 1u);
}

// ------------------------------------------------------------- parameters

TEST_F(KXGameLogTest, ParametersKeepTheirOrderAndTheirTypes) {
  // One parameter for each accepted source type. 1 << 40 does not fit into 32 bits, and a bool
  // ends up as the text "True", not as a number.
  KXGameLog::LogEvent("hint_click", EventData{{"lv_cur", 12},
                                              {"big", int64_t{1} << 40},
                                              {"time_in_level", 8.5f},
                                              {"loading_time", 2.25},
                                              {"button_name", "hint_by_ads"},
                                              {"flag", true},
                                              {"place", Place::level_complete},
                                              {"count", size_t{7}}});
  KXGameLog::LogEvent("draw_fail");
  // Empty data and no data at all must both be recorded with an empty parameter list.
  KXGameLog::LogEvent("next_click", EventData{});
  KXGameLog::Flush();

  const auto hint = eventsNamed("hint_click");
  ASSERT_EQ(hint.size(), 1u);
  EXPECT_EQ(hint[0]["params"], nlohmann::json::parse(R"([
      {"name": "lv_cur", "type": "int", "value": 12},
      {"name": "big", "type": "int", "value": 1099511627776},
      {"name": "time_in_level", "type": "float", "value": 8.5},
      {"name": "loading_time", "type": "float", "value": 2.25},
      {"name": "button_name", "type": "text", "value": "hint_by_ads"},
      {"name": "flag", "type": "text", "value": "True"},
      {"name": "place", "type": "text", "value": "level_complete"},
      {"name": "count", "type": "int", "value": 7}])"));
  ASSERT_EQ(eventsNamed("draw_fail").size(), 1u);
  EXPECT_TRUE(eventsNamed("draw_fail")[0]["params"].empty());
  ASSERT_EQ(eventsNamed("next_click").size(), 1u);
  EXPECT_TRUE(eventsNamed("next_click")[0]["params"].empty());
}

TEST_F(KXGameLogTest, AdvertFormsPutTheirOwnParametersFirst) {
  // The caller's own button_name collides with the one the advert form adds. The form's value wins
  // and stays first, and the remaining parameters follow in their order.
  KXGameLog::LogAdEvent(KXGameLogCode::ad_button_click, "hint_by_ads",
                        EventData{{"lv_cur", 4}, {"button_name", "not mine"}, {"mediation", 1}});
  KXGameLog::LogAdEvent(KXGameLogCode::ad_interstitial_show, "level_complete");
  KXGameLog::LogAdRetry(2);
  KXGameLog::ShowAdNetwork("admob");
  KXGameLog::Flush();

  const auto click = eventsNamed("ad_reward_click");
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0]["params"], nlohmann::json::parse(R"([
      {"name": "button_name", "type": "text", "value": "hint_by_ads"},
      {"name": "lv_cur", "type": "int", "value": 4},
      {"name": "mediation", "type": "int", "value": 1}])"));
  ASSERT_EQ(eventsNamed("inter_show").size(), 1u);
  EXPECT_EQ(eventsNamed("inter_show")[0]["params"].size(), 1u);
  ASSERT_EQ(eventsNamed("retry_ad").size(), 1u);
  EXPECT_EQ(eventsNamed("retry_ad")[0]["params"][0],
            nlohmann::json::parse(R"({"name": "retry_time", "type": "int", "value": 2})"));
  ASSERT_EQ(eventsNamed("show_ad_network").size(), 1u);
  EXPECT_EQ(eventsNamed("show_ad_network")[0]["params"][0]["value"], "admob");
}

TEST_F(KXGameLogTest, AnEventWithAnAbsentValueIsNotSentAndTheNextOneIs) {
  ScopedTestMode on(true);
  // Atomic because the leg may be called from a thread other than the test's.
  std::atomic<int> legCalls{0};
  KXGameLog::SetAttributionLeg([&](std::string_view, const std::optional<EventData>&) { ++legCalls; });

  // The two ways a value can be absent: an empty optional and a null text pointer. One absent
  // value is enough to drop the whole event, including its valid lv_cur.
  const std::optional<int> none;
  const char* nullText = nullptr;
  KXGameLog::LogEvent("hint_fail", EventData{{"lv_cur", 3}, {"place", none}});
  KXGameLog::Flush();
  KXGameLog::LogEvent("hint_fail", EventData{{"lv_cur", 4}, {"place", nullText}});
  KXGameLog::Flush();
  EXPECT_TRUE(eventsNamed("hint_fail").empty());
  // One message for each of the two refused events.
  EXPECT_EQ(console().count("KXGameLog: remove failed"), 2u);
  EXPECT_EQ(legCalls.load(), 0) << "the steps after the failure are dropped";

  // A filled optional is sent as the plain value inside it. This also shows that the failures
  // before did not stop the queue.
  KXGameLog::LogEvent("hint_fail", EventData{{"lv_cur", 5}, {"place", std::optional<int>(2)}});
  KXGameLog::Flush();
  ASSERT_EQ(eventsNamed("hint_fail").size(), 1u);
  EXPECT_EQ(eventsNamed("hint_fail")[0]["params"][1]["value"], 2);
  EXPECT_EQ(legCalls.load(), 1);
}

TEST_F(KXGameLogTest, DirectFormsGoOnTheCallersThreadWithoutTrail) {
  KXGameLog::LogRawEvent("campaign_details", EventData{{"source", "network"}, {"lv_cur", 2}});
  // An empty text is a value and is sent, unlike the absent value in the next call, which drops
  // its event.
  KXGameLog::FirebaseLogEvent("app_open_raw", TextEventData{{"medium", "cpc"}, {"campaign", ""}});
  KXGameLog::LogRawEvent("raw_absent", EventData{{"source", std::nullopt}});
  KXGameLog::LogUserProperty("network", "Organic");

  // No Flush: these are in already.
  ASSERT_EQ(eventsNamed("campaign_details").size(), 1u);
  EXPECT_EQ(eventsNamed("campaign_details")[0]["params"][1]["type"], "int");
  ASSERT_EQ(eventsNamed("app_open_raw").size(), 1u);
  EXPECT_EQ(eventsNamed("app_open_raw")[0]["params"][1],
            nlohmann::json::parse(R"({"name": "campaign", "type": "text", "value": ""})"));
  EXPECT_TRUE(eventsNamed("raw_absent").empty());
  EXPECT_EQ(analytics().userProperties()["network"], "Organic");
  // Neither the list of names nor the property may be touched by the direct forms.
  EXPECT_TRUE(KXGameLog::lastEvents().empty());
  EXPECT_EQ(lastEventProperty(), "<unset>");
}

// ---------------------------------------------------------------- threads

TEST_F(KXGameLogTest, EventsFromManyThreadsAreEachRecordedOnce) {
  constexpr int kThreads = 8;
  constexpr int kEach = 40;
  analytics();  // the services exist before other threads log
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        // Every event carries a number of its own. With fewer than 1000 events per thread the
        // ranges do not overlap: thread 2 uses 2000 to 2039.
        KXGameLog::LogEvent(i % 2 ? "draw_fail" : "hint_click", EventData{{"lv_cur", t * 1000 + i}});
      }
    });
  }
  // The main thread logs at the same time and uses -1 to -40, apart from the other threads'
  // numbers.
  for (int i = 0; i < kEach; ++i) KXGameLog::LogEvent("next_click", EventData{{"lv_cur", -1 - i}});
  // Joined before the flush, so that every event is already queued when Flush starts to wait.
  for (auto& th : threads) th.join();
  KXGameLog::Flush();

  std::multiset<int> seen;
  for (const auto& e : analyticsEvents()) seen.insert(e["params"][0]["value"].get<int>());
  // (8 + 1) * 40 = 360 events. The total together with a count of one for each number rules out
  // both losses and duplicates.
  ASSERT_EQ(seen.size(), static_cast<size_t>((kThreads + 1) * kEach));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen.count(t * 1000 + i), 1u) << t << "/" << i;
  }
  for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen.count(-1 - i), 1u);

  const std::vector<std::string> store = KXGameLog::lastEvents();
  EXPECT_EQ(store.size(), static_cast<size_t>(KXGameLog::MAX_LAST_EVENT));
  // The order between threads is open, so the expected text is built from the stored names. A
  // trail sent late and out of order would not match it.
  EXPECT_EQ(lastEventProperty(), KXGameLog::BuildLastEventTrail(store)) << "the property ends with the newest trail";
}

TEST_F(KXGameLogTest, LoggingReturnsWhileTheAnalyticsClientIsStuck) {
  // A client whose every event waits for the test: a call that waited for
  // it would never return.
  std::promise<void> release;
  // Shared, because the callback waits on it for each event; once released, all later waits return
  // at once.
  std::shared_future<void> released = release.get_future().share();
  ::test::TempDir folder{"ink-stuck-analytics"};
  platform::AnalyticsClient stuck(folder.path(), {}, [released] {
    released.wait();
    return 0.0;
  });
  // The client has to be in place before the services are built on this World.
  world().setService<platform::AnalyticsClient>(&stuck);
  {
    // The inner scope ends the services before the client they use is withdrawn and destroyed.
    AnalyticsServices services(world());
    for (int i = 0; i < 20; ++i) KXGameLog::LogEvent("draw_fail", EventData{{"lv_cur", i}});
    runFrames(3);
    // Twenty calls have returned and frames have run, yet nothing is recorded, so neither the
    // logging nor the frames waited for the client.
    EXPECT_TRUE(platform::test::readLines(stuck.eventsFile()).empty());

    // Has to come before Flush, which would otherwise wait for events that cannot finish.
    release.set_value();
    KXGameLog::Flush();
    EXPECT_EQ(platform::test::readLines(stuck.eventsFile()).size(), 20u);
  }
  world().setService<platform::AnalyticsClient>(nullptr);
}

// ------------------------------------------------------ attribution, social

TEST_F(KXGameLogTest, TheAttributionLegGetsEachEventAfterItsAnalyticsEvent) {
  // Guards both lists, since the leg may run on another thread while the test thread reads.
  std::mutex mutex;
  std::vector<std::pair<std::string, size_t>> calls;  // name, events recorded by then
  std::vector<std::optional<EventData>> data;
  const auto eventsFile = dataDir() / "analytics" / "events.jsonl";
  KXGameLog::SetAttributionLeg([&](std::string_view name, const std::optional<EventData>& d) {
    std::lock_guard lock(mutex);
    // Counts the lines in the file at the moment of the call. A 1 for the first event shows that
    // its analytics line was written before the leg ran.
    calls.emplace_back(std::string(name), platform::test::readLines(eventsFile).size());
    data.push_back(d);
  });
  KXGameLog::LogAdEvent(KXGameLogCode::ad_got_reward, "hint_by_ads");
  // Finishes the first event before the second is logged, which makes the counts 1 and 2 certain.
  KXGameLog::Flush();
  KXGameLog::LogEvent("draw_fail");
  KXGameLog::Flush();
  KXGameLog::LogRawEvent("raw_only", std::nullopt);

  std::lock_guard lock(mutex);
  // Two calls for three logged events: the raw one does not reach the leg.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::pair<std::string, size_t>{"ad_got_reward", 1}));
  EXPECT_EQ(calls[1], (std::pair<std::string, size_t>{"draw_fail", 2}));
  ASSERT_TRUE(data[0].has_value());
  // The leg receives the data with the button_name that the advert form added.
  EXPECT_EQ(*data[0]->Find("button_name"), EventValue("hint_by_ads"));
  // An event logged without data arrives as no data, not as an empty list.
  EXPECT_FALSE(data[1].has_value());
}

// The social stand-in as the World's service, initialised or not, with its
// accepted app events.
class SocialLog {
 public:
  SocialLog(engine::World& world, bool initialised)
      : world_(world), client_(folder_.path(), platform::SocialSettings{initialised}) {
    world_.setService<platform::SocialClient>(&client_);
  }
  // Withdraws the service before the members go, so the World does not keep a pointer to a
  // destroyed client.
  ~SocialLog() { world_.setService<platform::SocialClient>(nullptr); }
  std::vector<nlohmann::json> events() const { return platform::test::readLines(client_.appEventsFile()); }

 private:
  engine::World& world_;
  ::test::TempDir folder_{"ink-social"};
  // Declared after folder_ because it is built from that folder's path and must be destroyed
  // before the folder.
  platform::SocialClient client_;
};

TEST_F(KXGameLogTest, TheSocialLogGetsEventsOnlyWhenSwitchedOnAndInitialised) {
  serveRemoteConfig(R"({"log_facebook": 1})");  // fetched below
  // The served value 1 has no effect until fetchAndActivate below, so the first block runs with
  // the default 0.
  MyFirebase::InitializeRemoteConfig();          // log_facebook 0 by default
  {
    SocialLog social(world(), true);
    KXGameLog::LogEvent("draw_fail", {{"lv_cur", 1}});
    KXGameLog::Flush();
    // The copy needs a frame, so without these the empty result would prove nothing.
    runFrames(2);
    EXPECT_TRUE(social.events().empty()) << "log_facebook is 0";
  }

  fetchAndActivate();
  {
    // The switch is on from here, which leaves the missing initialisation as the reason for the
    // empty log.
    SocialLog uninitialised(world(), false);
    KXGameLog::LogEvent("draw_fail", {{"lv_cur", 2}});
    KXGameLog::Flush();
    runFrames(2);
    EXPECT_TRUE(uninitialised.events().empty());
    EXPECT_FALSE(console().contains(LogLevel::Warning, "Social:")) << "not even asked";
  }

  SocialLog social(world(), true);
  KXGameLog::LogEvent("draw_fail", {{"lv_cur", 3}, {"time_in_level", 2.5}, {"place", "hint_by_ads"}});
  KXGameLog::LogEvent("hint_fail", {{"lv_cur", std::nullopt}});
  KXGameLog::Flush();
  EXPECT_TRUE(social.events().empty()) << "the copy is made on the main thread, in a frame";
  runFrames(2);
  const auto copied = social.events();
  ASSERT_EQ(copied.size(), 1u) << "an event with an absent value is not copied";
  EXPECT_EQ(copied[0]["name"], "draw_fail");
  EXPECT_TRUE(copied[0]["value_to_sum"].is_null());
  EXPECT_EQ(copied[0]["params"], nlohmann::json::parse(R"([
      {"name": "lv_cur", "value": 3}, {"name": "time_in_level", "value": 2.5},
      {"name": "place", "value": "hint_by_ads"}])"));
  // One from each stage: switched off, not initialised, and copied.
  EXPECT_EQ(eventsNamed("draw_fail").size(), 3u) << "the analytics events go regardless";
}

}  // namespace
}  // namespace ink
