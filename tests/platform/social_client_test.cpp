/*
 * Checks SocialClient::logAppEvent with the client switched off and on. When off, a call returns
 * false, the first one warns, and nothing reaches the disk. When on, name, value and parameters
 * are checked before the event is added as a JSON line to the app events file; an event that
 * breaks a limit is dropped whole, with a warning and a false return. Calls may come from several
 * threads, and the events of one thread keep their order in the file.
 */
#include "platform/social_client.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/console.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::readLines;

// The switch is off by default, so tests that expect recorded events need these settings.
SocialSettings enabled() {
  SocialSettings s;
  s.enabled = true;
  return s;
}

TEST(SocialClientTest, SilentUnlessTheSandboxEnablesIt) {
  ::test::TempDir dir("ink-social");
  EXPECT_FALSE(SocialSettings::fromSection(Sandbox().section("social")).enabled);
  EXPECT_TRUE(SocialSettings::fromSection(Sandbox::parse(R"({"social": {"enabled": true}})").section("social")).enabled);

  engine::ConsoleCapture console;
  SocialClient client(dir.path());
  EXPECT_FALSE(client.isInitialized());
  // Three forms of the call are tried, with parameters, bare and with a value, and all must be
  // refused. Only the first may warn, or a game that logs often would flood the console.
  EXPECT_FALSE(client.logAppEvent("lv_start", std::nullopt, {{"lv_cur", 3}}));
  EXPECT_FALSE(client.logAppEvent("draw_fail"));
  EXPECT_FALSE(client.logAppEvent("draw_fail", 1.0));
  EXPECT_EQ(console.lines().size(), 1u) << "one warning, for the first ignored call";
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning,
                               "Social: app event \"lv_start\" is ignored: the client is not initialised"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "social")) << "nothing is written";
}

TEST(SocialClientTest, AnEnabledClientRecordsAppEventsInCallOrder) {
  ::test::TempDir dir("ink-social");
  double now = 0;
  SocialClient client(dir.path(), enabled(), [&now] { return now; });
  EXPECT_TRUE(client.isInitialized());
  now = 1.5;
  // Parameters are stored as an array of name and value pairs, which keeps their order. A missing
  // value to sum becomes null. The shift is done on an int64_t because 2 to the 40th,
  // 1099511627776, does not fit in 32 bits; the recorded number must be exact.
  EXPECT_TRUE(client.logAppEvent("lv_start", std::nullopt,
                                 {{"lv_cur", 3}, {"time", 2.5}, {"mode", "hint"}, {"big", int64_t{1} << 40}}));
  now = 2;
  EXPECT_TRUE(client.logAppEvent("purchase", 0.99));
  const auto lines = readLines(client.appEventsFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"t": 1.5, "name": "lv_start", "value_to_sum": null, "params": [
      {"name": "lv_cur", "value": 3}, {"name": "time", "value": 2.5}, {"name": "mode", "value": "hint"},
      {"name": "big", "value": 1099511627776}]})"));
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"t": 2, "name": "purchase", "value_to_sum": 0.99, "params": []})"));
}

TEST(SocialClientTest, EventsBreakingALimitAreDroppedWithAWarning) {
  ::test::TempDir dir("ink-social");
  SocialClient client(dir.path(), enabled());
  std::vector<EventParameter> tooMany;
  // 26 is one more than allowed. The names p0 to p25 all differ, so the duplicate rule cannot be
  // what rejects the event.
  for (int i = 0; i < 26; ++i) tooMany.emplace_back("p" + std::to_string(i), i);
  struct Case {
    std::string name;
    std::optional<double> value;
    std::vector<EventParameter> params;
    std::string warning;
  };
  // The limits are tested one step beyond: 41 characters for a name limit of 40, and 101 for a
  // text limit of 100. A hyphen is legal inside a name but not at its start, so "-start" fails
  // while "lv start-2_x" is accepted below.
  const std::vector<Case> cases = {
      {"", std::nullopt, {}, "app event name is empty"},
      {std::string(41, 'a'), std::nullopt, {}, "is longer than 40 characters"},
      {"lv.start", std::nullopt, {}, "may hold only letters, digits, '_', '-' and spaces"},
      {"-start", std::nullopt, {}, "must start with a letter, a digit or '_'"},
      {"buy", std::numeric_limits<double>::infinity(), {}, "the value to sum is not a finite number"},
      {"lv_start", std::nullopt, tooMany, "has 26 parameters; at most 25 are allowed"},
      {"lv_start", std::nullopt, {{"a b!", 1}}, "parameter name \"a b!\" may hold only"},
      {"lv_start", std::nullopt, {{"a", 1}, {"a", 2}}, "the parameter \"a\" appears twice"},
      {"lv_start", std::nullopt, {{"t", std::string(101, 'x')}}, "is not UTF-8 of at most 100 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // A new capture for each row keeps a warning of an earlier row from satisfying this one.
    engine::ConsoleCapture console;
    EXPECT_FALSE(client.logAppEvent(c.name, c.value, c.params));
    EXPECT_TRUE(console.contains(engine::LogLevel::Warning, c.warning));
  }
  EXPECT_TRUE(client.logAppEvent("lv start-2_x", std::nullopt, {{"ok name", std::string(100, 'x')}}))
      << "spaces, hyphens and 100 characters are allowed";
  // One line in total: the nine refused events left no trace, not even a partial one.
  EXPECT_EQ(readLines(client.appEventsFile()).size(), 1u);
}

TEST(SocialClientTest, AppEventsFromSeveralThreadsAreAllRecorded) {
  ::test::TempDir dir("ink-social");
  SocialClient client(dir.path(), enabled());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop variable changes while the threads run. The client is shared by
    // reference and outlives them, since they are joined below.
    threads.emplace_back([&client, t] {
      for (int i = 0; i < 25; ++i) client.logAppEvent("ev" + std::to_string(t), std::nullopt, {{"n", i}});
    });
  }
  // Joining first ensures that all 4 × 25 = 100 calls have returned before the file is read.
  for (auto& th : threads) th.join();
  const auto lines = readLines(client.appEventsFile());
  ASSERT_EQ(lines.size(), 100u);
  std::map<std::string, int> next;
  // Each name belongs to one thread, and its counter starts at 0 when first looked up. Every line
  // must carry the next number for its name, so lines of different threads may mix freely, but
  // within a thread 0 to 24 must appear in order.
  for (const auto& line : lines) EXPECT_EQ(line["params"][0]["value"], next[line["name"]]++);
}

}  // namespace
}  // namespace platform
