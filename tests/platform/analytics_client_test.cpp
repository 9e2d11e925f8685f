/*
 * Drives AnalyticsClient through its public calls and then reads back what it left on disk: a JSON
 * line per event, a JSON line per error and one document of user properties. Each test gets its
 * own temporary folder, a counting clock and a console capture, so the returned result, the files
 * and the warnings can be checked against one another. A table covers the naming and length
 * limits; further tests cover value types, concurrent callers, the collection switch and damaged
 * state. A restart is played by destroying a client and making another on the same folder, so the
 * first must be gone before the second is built.
 */
#include "platform/analytics_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/console.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::readJson;
using test::readLines;

// Clients are locals of the test bodies, so they are destroyed before the folder, the counter and
// the console capture they work with.
class AnalyticsClientTest : public ::testing::Test {
 protected:
  // A clock that ticks one second per reading, so each line has its own "t".
  RealClock ticking() {
    // The lambda holds the fixture's this, so a client built with it must not outlive the test.
    // Readings run 0, 1, 2 and so on, and the count is shared by the clients of one test: a second
    // client carries on from where the first stopped.
    return [this] { return static_cast<double>(ticks_++); };
  }
  // Each call uses the same folder, so calling it again after reset() stands for the next run of
  // the game. The unique_ptr lets a test choose the moment at which the earlier run ends.
  std::unique_ptr<AnalyticsClient> makeClient(AnalyticsSettings settings = {}) {
    return std::make_unique<AnalyticsClient>(data_.path(), settings, ticking());
  }

  ::test::TempDir data_{"ink-analytics"};
  // Atomic, so that a reading made on another thread is not a data race.
  std::atomic<int> ticks_{0};
  engine::ConsoleCapture console_;
};

// The parentheses select the count constructor; with braces the two arguments would be taken as a
// list of characters.
std::string repeat(char c, size_t n) { return std::string(n, c); }

// One call and what the service makes of it.
struct LimitCase {
  // Shown with a failure, since every row runs through the same assertions.
  std::string rule;
  std::string event;                     // empty: a user-property call
  std::vector<EventParameter> params;
  std::string property;
  // Left as nullopt in the event rows, where it is not used. For a property call nullopt would
  // mean removal, so the property rows give a text.
  std::optional<std::string> value;
  LogOutcome outcome;
  // Names only, in the order written. The values are not compared here.
  std::vector<std::string> recordedParams;  // for events
  std::string error;                     // the exact error text, empty when none
};

// Outcome and error are checked separately because they are not opposites: an event that loses a
// bad parameter is still Recorded, yet it has an error text, an error line and a warning.
TEST_F(AnalyticsClientTest, LimitsAcceptOrRejectAsTheServiceDoes) {
  std::vector<EventParameter> twentySix;
  std::vector<std::string> firstTwentyFive;
  // Builds p0 to p25. The first 25, p0 to p24, are expected back in that order, and p25 is the one
  // the error names.
  for (int i = 0; i < 26; ++i) {
    twentySix.emplace_back("p" + std::to_string(i), i);
    if (i < 25) firstTwentyFive.push_back("p" + std::to_string(i));
  }
  // 1 + 39 = 40 characters, the longest event name accepted; the row that appends one more letter
  // makes 41 and is rejected.
  const std::string name40 = "e" + repeat('x', 39);
  // 1 + 23 = 24 characters, the longest user property name accepted, again with a row for one
  // more.
  const std::string prop24 = "u" + repeat('x', 23);
  // The fields are positional, so a row must follow the order of LimitCase. Limits are tested on
  // both sides: 40 and 41, 100 and 101, 24 and 25, 36 and 37. Error texts are compared whole, so a
  // reworded message in the client has to be changed here too.
  const std::vector<LimitCase> cases = {
      {"plain event", "lv_start", {{"lv_cur", 3}}, "", {}, LogOutcome::Recorded, {"lv_cur"}, ""},
      {"event name of 40 characters", name40, {}, "", {}, LogOutcome::Recorded, {}, ""},
      {"event name of 41 characters", name40 + "y", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"" + name40 + "y\" is longer than 40 characters (41)"},
      {"empty event name", "", {}, "", {}, LogOutcome::Rejected, {}, "event name is empty"},
      {"event name starting with a digit", "1st_level", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"1st_level\" must start with a letter"},
      {"event name starting with an underscore", "_start", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"_start\" must start with a letter"},
      {"event name with a hyphen", "lv-start", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"lv-start\" may hold only letters, digits and underscores"},
      {"event name with a space", "lv start", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"lv start\" may hold only letters, digits and underscores"},
      {"event prefix firebase_", "firebase_x", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"firebase_x\" uses the reserved prefix \"firebase_\""},
      {"event prefix google_", "google_x", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"google_x\" uses the reserved prefix \"google_\""},
      {"event prefix ga_", "ga_x", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"ga_x\" uses the reserved prefix \"ga_\""},
      {"reserved event name", "session_start", {}, "", {}, LogOutcome::Rejected, {},
       "event name \"session_start\" is reserved"},
      {"mixed-case parameter name", "ad_status", {{"status_Ad_position", "hint"}}, "", {}, LogOutcome::Recorded,
       {"status_Ad_position"}, ""},
      {"25 parameters kept, the 26th dropped", "many", twentySix, "", {}, LogOutcome::Recorded, firstTwentyFive,
       "event \"many\": parameter \"p25\" is dropped: an event holds at most 25 parameters"},
      {"parameter name of 41 characters", "e", {{"p" + repeat('x', 40), 1}, {"ok", 2}}, "", {},
       LogOutcome::Recorded, {"ok"},
       "event \"e\": parameter name \"p" + repeat('x', 40) + "\" is longer than 40 characters (41)"},
      {"parameter prefix", "e", {{"ga_session", 1}}, "", {}, LogOutcome::Recorded, {},
       "event \"e\": parameter name \"ga_session\" uses the reserved prefix \"ga_\""},
      {"parameter name starting with a digit", "e", {{"9lives", 1}}, "", {}, LogOutcome::Recorded, {},
       "event \"e\": parameter name \"9lives\" must start with a letter"},
      {"text value of 100 characters", "e", {{"t", repeat('a', 100)}}, "", {}, LogOutcome::Recorded, {"t"}, ""},
      {"text value of 101 characters", "e", {{"t", repeat('a', 101)}, {"n", 1}}, "", {}, LogOutcome::Recorded,
       {"n"}, "event \"e\": parameter \"t\": the text value is longer than 100 characters (101)"},
      {"100 characters of two bytes each", "e", {{"t", [] {
                                                   // Each step adds one character of two bytes, giving
                                                   // 100 characters in 200 bytes. A client that counted
                                                   // bytes would drop this value.
                                                   std::string s;
                                                   for (int i = 0; i < 100; ++i) s += "\xC3\xA9";
                                                   return s;
                                                 }()}},
       "", {}, LogOutcome::Recorded, {"t"}, ""},
      {"malformed UTF-8 text", "e", {{"t", "ab\xFF"}}, "", {}, LogOutcome::Recorded, {},
       "event \"e\": parameter \"t\": the text value is not valid UTF-8 text"},
      {"empty text value", "e", {{"t", ""}}, "", {}, LogOutcome::Recorded, {"t"}, ""},
      {"float that is not finite", "e", {{"f", std::numeric_limits<double>::infinity()}}, "", {},
       LogOutcome::Recorded, {}, "event \"e\": parameter \"f\": the value is not a finite number"},
      {"repeated parameter", "e", {{"a", 1}, {"a", 2}}, "", {}, LogOutcome::Recorded, {"a"},
       "event \"e\": parameter \"a\" appears twice; the later one is dropped"},
      {"user property", "", {}, "lv_cur", "12", LogOutcome::Recorded, {}, ""},
      {"user property name of 24 characters", "", {}, prop24, "v", LogOutcome::Recorded, {}, ""},
      {"user property name of 25 characters", "", {}, prop24 + "y", "v", LogOutcome::Rejected, {},
       "user property name \"" + prop24 + "y\" is longer than 24 characters (25)"},
      {"user property value of 36 characters", "", {}, "last_event", repeat('v', 36), LogOutcome::Recorded, {},
       ""},
      {"user property value of 37 characters", "", {}, "last_event", repeat('v', 37), LogOutcome::Rejected, {},
       "user property \"last_event\": the value is longer than 36 characters (37)"},
      {"user property prefix", "", {}, "firebase_seg", "1", LogOutcome::Rejected, {},
       "user property name \"firebase_seg\" uses the reserved prefix \"firebase_\""},
      {"reserved user property", "", {}, "first_open_time", "1", LogOutcome::Rejected, {},
       "user property name \"first_open_time\" is reserved"},
      {"user property name with a dot", "", {}, "a.b", "1", LogOutcome::Rejected, {},
       "user property name \"a.b\" may hold only letters, digits and underscores"},
  };

  // A failed ASSERT leaves the whole test and skips the remaining rows, so it is used just where
  // the next lines index into the list; the other checks are EXPECT.
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.rule);
    ::test::TempDir data("ink-analytics-case");  // user properties persist, so a folder per case
    // Built directly because makeClient() would use the fixture's shared folder. The clock is
    // still the shared one, so times run on from row to row; no row looks at them.
    auto client = std::make_unique<AnalyticsClient>(data.path(), AnalyticsSettings{}, ticking());
    // Cleared after construction, so that the console checks below see only what the one call
    // printed.
    console_.clear();
    // An empty event alone does not make a property call. The row for the empty event name has an
    // empty property as well, and so it still reaches logEvent.
    const LogResult result = c.event.empty() && c.property.size()
                                 ? client->setUserProperty(c.property, c.value)
                                 : client->logEvent(c.event, c.params);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.error, c.error);

    // Read while the client is alive: a line has to be in the file by the time the call returns,
    // not only after shutdown.
    const auto events = readLines(client->eventsFile());
    const auto errors = readLines(client->errorsFile());
    // A property call must leave no event line. Its success shows in the property map instead, as
    // a count of 1 for a recorded name and 0 for a rejected one.
    if (c.event.empty() && c.property.size()) {
      EXPECT_TRUE(events.empty());
      EXPECT_EQ(client->userProperties().count(c.property), c.outcome == LogOutcome::Recorded ? 1u : 0u);
    } else if (c.outcome == LogOutcome::Recorded) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0]["name"], c.event);
      std::vector<std::string> names;
      for (const auto& p : events[0]["params"]) names.push_back(p["name"]);
      EXPECT_EQ(names, c.recordedParams);
    } else {
      EXPECT_TRUE(events.empty()) << "a rejected event must not be recorded as sent";
    }
    // Depends on the error text and not on the outcome, so the recorded event with its 26th
    // parameter dropped needs an error line just as a rejected event does.
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty());
      EXPECT_FALSE(console_.contains(engine::LogLevel::Warning, "Analytics:"));
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0]["error"], c.error);
      EXPECT_TRUE(console_.contains(engine::LogLevel::Warning, "Analytics: " + c.error));
    }
  }
}

// One faulty call of each kind, in a fixed order, so that the position of an error line tells
// which call made it.
TEST_F(AnalyticsClientTest, ErrorLinesNameTheKindTheCulpritAndTheEvent) {
  auto client = makeClient();
  client->logEvent("bad-name");
  client->logEvent("lv_complete", {{"lv_cur", 3}, {"google_x", 1}});
  client->setUserProperty("user_id", "x");
  // 257 is one more than the limit of 256.
  client->setUserId(repeat('i', 257));
  const auto errors = readLines(client->errorsFile());
  // Four calls, four lines: in the second call only google_x is at fault, while lv_cur adds
  // nothing here.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0]["kind"], "event");
  EXPECT_EQ(errors[0]["name"], "bad-name");
  // The "event" key names the event that a bad parameter belonged to. For a bad event the culprit
  // is already in "name".
  EXPECT_FALSE(errors[0].contains("event"));
  EXPECT_EQ(errors[1]["kind"], "parameter");
  EXPECT_EQ(errors[1]["name"], "google_x");
  EXPECT_EQ(errors[1]["event"], "lv_complete");
  EXPECT_EQ(errors[2]["kind"], "user_property");
  EXPECT_EQ(errors[3]["kind"], "user_id");
  EXPECT_EQ(errors[3]["error"], "user id is longer than 256 characters (257)");
  // A rejected id must not be stored, not even cut to length.
  EXPECT_FALSE(client->userId().has_value());
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_TRUE(errors[i]["t"].is_number());
}

TEST_F(AnalyticsClientTest, EventsKeepTypesValuesAndOrder) {
  auto client = makeClient();
  // The arguments mix int, int64_t, double, float, std::string and a literal, to pass through the
  // conversions of EventParameter. 9'000'000'000'000 does not fit in 32 bits, so a narrowing would
  // show. 0.5f is exact in binary and still equals 0.5 after widening, which a value such as 12.2f
  // would not. The text "_no" shows that the rules for names do not apply to values.
  client->logEvent("lv_complete", {{"lv_cur", 12},
                                   {"lv_max", int64_t{115}},
                                   {"time_in_level", 12.2},
                                   {"big", int64_t{9'000'000'000'000}},
                                   {"neg", -3},
                                   {"ratio", 0.5f},
                                   {"button_name", std::string("hint_by_ads")},
                                   {"status_internet", "_no"}});
  client->logEvent("inter_splash_success");

  const auto events = readLines(client->eventsFile());
  ASSERT_EQ(events.size(), 2u);
  // "t" is 0 here and 1 in the second line, so the client may read the clock once per event and at
  // no other time; a reading in the constructor would shift both numbers.
  const nlohmann::json expected = nlohmann::json::parse(R"({"t": 0, "name": "lv_complete", "params": [
      {"name": "lv_cur", "type": "int", "value": 12},
      {"name": "lv_max", "type": "int", "value": 115},
      {"name": "time_in_level", "type": "float", "value": 12.2},
      {"name": "big", "type": "int", "value": 9000000000000},
      {"name": "neg", "type": "int", "value": -3},
      {"name": "ratio", "type": "float", "value": 0.5},
      {"name": "button_name", "type": "text", "value": "hint_by_ads"},
      {"name": "status_internet", "type": "text", "value": "_no"}]})");
  EXPECT_EQ(events[0], expected);
  // nlohmann::json treats 12 and 12.0 as equal, so the comparison above cannot tell an integer
  // from a float. The stored type needs its own check.
  EXPECT_TRUE(events[0]["params"][2]["value"].is_number_float());
  EXPECT_TRUE(events[0]["params"][0]["value"].is_number_integer());
  EXPECT_EQ(events[1], nlohmann::json::parse(R"({"t": 1, "name": "inter_splash_success", "params": []})"));

  // The keys of a line come in the documented order.
  std::ifstream in(client->eventsFile());
  // The raw text is needed because a parsed nlohmann::json object sorts its keys and loses the
  // written order.
  std::string first;
  std::getline(in, first);
  // rfind with position 0 tests whether the line starts with the text.
  EXPECT_EQ(first.rfind("{\"t\":0", 0), 0u) << first;
  EXPECT_LT(first.find("\"name\""), first.find("\"params\""));
}

TEST_F(AnalyticsClientTest, EventsFromFourThreadsAreEachRecordedOnceInOneSerialOrder) {
  auto client = std::make_unique<AnalyticsClient>(data_.path());  // the real steady clock
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  std::vector<std::thread> threads;
  // Holds the threads back until all have been created, so that their calls overlap instead of
  // running one thread after another.
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the thread runs. The rest may be
    // captured by reference, since the threads are joined before those locals end.
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        client->logEvent("worker_event", {{"thread", t}, {"seq", i}, {"tag", "w" + std::to_string(t)}});
        // Runs for i = 0, 50, 100, 150 and 200, mixing property saves in among the event lines.
        if (i % 50 == 0) client->setUserProperty("last_event", "w" + std::to_string(t));
      }
    });
  }
  go = true;
  for (auto& th : threads) th.join();

  const auto events = readLines(client->eventsFile());
  // 4 × 250 = 1000 lines, with none lost and none doubled.
  ASSERT_EQ(events.size(), static_cast<size_t>(kThreads * kEach));
  // A missing key starts at 0, which is also the first seq of each thread.
  std::map<int, int> next;  // thread -> next expected seq
  double lastT = 0;
  for (const auto& e : events) {
    ASSERT_EQ(e["params"].size(), 3u);
    const int t = e["params"][0]["value"];
    const int seq = e["params"][1]["value"];
    EXPECT_EQ(e["params"][2]["value"], "w" + std::to_string(t)) << "parameters of two calls mixed";
    EXPECT_EQ(seq, next[t]) << "thread " << t << " lost, repeated or reordered an event";
    next[t] = seq + 1;
    // Holds only if the time is read in the same serialised step that writes the line. Equal times
    // are allowed, as two readings of a steady clock may agree.
    EXPECT_GE(e["t"].get<double>(), lastT) << "lines are not in the order the calls were serialised";
    lastT = e["t"];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEach);
  // Which thread wrote last is not determined, so only the type is checked.
  EXPECT_TRUE(readJson(client->userPropertiesFile())["properties"]["last_event"].is_string());
}

TEST_F(AnalyticsClientTest, UserPropertiesFileFollowsEveryChangeAndOutlivesTheRun) {
  auto client = makeClient();
  // Opening a client writes no properties file; the first change creates it.
  EXPECT_FALSE(std::filesystem::exists(client->userPropertiesFile()));
  client->setUserProperty("test_segment", "2");
  client->setUserProperty("lv_unlock", "7");
  client->setUserProperty("lv_unlock", "8");
  // An empty text is a value and is kept, unlike nullopt, which removes the property.
  client->setUserProperty("time_played", "");
  client->setUserId("device-1234");
  EXPECT_EQ(readJson(client->userPropertiesFile()), nlohmann::json::parse(R"({
      "user_id": "device-1234", "collection_enabled": true,
      "properties": {"lv_unlock": "8", "test_segment": "2", "time_played": ""}})"));

  // Removal differs between the two: a property loses its key, while "user_id" stays in the
  // document as null.
  client->setUserProperty("test_segment", std::nullopt);
  client->setUserId(std::nullopt);
  const auto file = readJson(client->userPropertiesFile());
  EXPECT_FALSE(file["properties"].contains("test_segment"));
  EXPECT_TRUE(file["user_id"].is_null());
  // += appends to the file name without a separator, giving the name of the temporary file that
  // must not be left behind after a save.
  std::filesystem::path temp = client->userPropertiesFile();
  temp += ".tmp";
  EXPECT_FALSE(std::filesystem::exists(temp));

  // The id was cleared above, so it is set again to have one that can outlive the client.
  client->setUserId("device-1234");
  client.reset();
  auto next = makeClient();
  EXPECT_EQ(next->userProperties(), (std::map<std::string, std::string>{{"lv_unlock", "8"}, {"time_played", ""}}));
  EXPECT_EQ(next->userId(), "device-1234");
}

TEST_F(AnalyticsClientTest, CollectionOffRecordsNothingAndTheChoicePersists) {
  auto client = makeClient();
  client->setUserProperty("lv_cur", "1");
  client->setAnalyticsCollectionEnabled(false);
  EXPECT_EQ(client->logEvent("lv_start", {{"lv_cur", 1}}).outcome, LogOutcome::CollectionDisabled);
  // The switch is looked at before the name: a bad name answers CollectionDisabled, not Rejected,
  // and leaves no error line.
  EXPECT_EQ(client->logEvent("bad-name").outcome, LogOutcome::CollectionDisabled);
  EXPECT_EQ(client->setUserProperty("lv_cur", "2").outcome, LogOutcome::CollectionDisabled);
  EXPECT_TRUE(readLines(client->eventsFile()).empty());
  EXPECT_TRUE(readLines(client->errorsFile()).empty());
  EXPECT_EQ(readJson(client->userPropertiesFile())["properties"]["lv_cur"], "1");
  EXPECT_EQ(readJson(client->userPropertiesFile())["collection_enabled"], false);

  client.reset();
  client = makeClient();  // a stored choice wins over the default
  EXPECT_FALSE(client->analyticsCollectionEnabled());
  EXPECT_FALSE(client->logEvent("lv_start").recorded());
  client->setAnalyticsCollectionEnabled(true);
  EXPECT_TRUE(client->logEvent("lv_start").recorded());
  // Just the event logged after switching back on; the refused one left no trace.
  EXPECT_EQ(readLines(client->eventsFile()).size(), 1u);
}

TEST_F(AnalyticsClientTest, SandboxSetsCollectionAtFirstStart) {
  AnalyticsSettings off;
  // Takes effect because the folder holds no stored choice yet.
  off.collectionEnabled = false;
  auto client = makeClient(off);
  EXPECT_FALSE(client->analyticsCollectionEnabled());
  EXPECT_FALSE(client->logEvent("lv_start").recorded());
}

TEST_F(AnalyticsClientTest, ANewRunMovesThePreviousRecordsAside) {
  auto first = makeClient();
  first->logEvent("run_one");
  first->logEvent("bad-name");
  first.reset();
  auto second = makeClient();
  second->logEvent("run_two");
  const auto current = readLines(second->eventsFile());
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0]["name"], "run_two");
  // The new client moves the old lines at its start, so run_one must be here and no longer in the
  // current file.
  const auto previous = readLines(data_.path() / "analytics" / "events.previous.jsonl");
  ASSERT_EQ(previous.size(), 1u);
  EXPECT_EQ(previous[0]["name"], "run_one");
  EXPECT_EQ(readLines(data_.path() / "analytics" / "errors.previous.jsonl").size(), 1u);
  EXPECT_TRUE(readLines(second->errorsFile()).empty());
}

TEST_F(AnalyticsClientTest, AMalformedStoredStateIsSetAsideWithAWarning) {
  ::test::writeFile(data_.path() / "analytics" / "user_properties.json", "{not json");
  auto client = makeClient();
  // Column 1 is the brace; at column 2 the n could still begin null; the o at column 3 breaks it.
  // The expected text stops there, so the rest of the parser's message may vary.
  EXPECT_TRUE(console_.contains(engine::LogLevel::Warning,
                                "user_properties.json does not read (parse error at line 1, column 3"));
  EXPECT_EQ(::test::readFile(data_.path() / "analytics" / "user_properties.json.unreadable"), "{not json");
  EXPECT_TRUE(client->userProperties().empty());
  // The client goes on with an empty state, and its next change writes a readable file under the
  // usual name.
  EXPECT_TRUE(client->setUserProperty("lv_cur", "1").recorded());
  EXPECT_EQ(readJson(client->userPropertiesFile())["properties"]["lv_cur"], "1");
}

}  // namespace
}  // namespace platform
