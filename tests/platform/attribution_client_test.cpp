/*
 * Drives AttributionClient with sandbox settings written as JSON and checks what it returns, what
 * it hands to callbacks on its worker thread, and what it writes to its data folder. The fixture
 * builds clients on one shared folder, so a second client stands for a later run and must find
 * what the first one kept. Since deliveries come from another thread, tests wait for a number of
 * arrivals or for the client to be idle before they look at results. The groups cover events, kept
 * ids and tokens, attribution deliveries, start and logging, and the checking of sandbox settings.
 */
#include "platform/attribution_client.h"

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/console.h"
#include "engine/core/device.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::Mailbox;
using test::readJson;
using test::readLines;

// Every attribution a handler received, with the thread it came on.
class Inbox {
 public:
  // The returned function holds this Inbox by address, so it must not be called once the Inbox is
  // gone.
  AttributionConfig::AttributionHandler handler() {
    return [this](const Attribution& a) {
      // Both lists grow under one lock, so the entries at the same index belong to the same
      // delivery.
      std::lock_guard lock(mutex_);
      received_.push_back(a);
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    };
  }
  // Waits (generously, so a broken client fails instead of hanging) until
  // `n` have arrived.
  bool waitFor(size_t n) {
    // The condition is tested before waiting, so attributions that came earlier count and the call
    // returns at once. After 20 seconds without enough of them it answers false.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return received_.size() >= n; });
  }
  // Returns a copy, which the test can read without the lock while the worker may still be adding.
  std::vector<Attribution> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  // Mutable, so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Attribution> received_;
  std::vector<std::thread::id> threads_;
};

// A real clock the test moves by hand.
class ManualClock {
 public:
  // Holds the ManualClock by address, so it has to live as long as the client that reads it.
  RealClock clock() {
    return [this] { return now_.load(); };
  }
  void set(double seconds) { now_.store(seconds); }

 private:
  // Atomic because the test moves it while the client's worker may be reading it.
  std::atomic<double> now_{0};
};

// Takes the same route from JSON text to settings that a sandbox document would, so the defaults
// come from the parser. With "{}" there is no attribution section and the defaults apply.
AttributionSettings settingsOf(const std::string& sandbox) {
  return AttributionSettings::fromSection(Sandbox::parse(sandbox).section("attribution"));
}

class AttributionClientTest : public ::testing::Test {
 protected:
  // Every client gets the fixture's folder, which is what makes a second call a restart. An empty
  // clock is passed on as it is; only tests that compare exact times supply one.
  std::unique_ptr<AttributionClient> make(const std::string& sandbox = "{}", RealClock clock = {}) {
    AttributionOptions options;
    options.dataFolder = data();
    options.advertisingId = device_->advertisingId();
    options.settings = settingsOf(sandbox);
    options.clock = std::move(clock);
    return std::make_unique<AttributionClient>(std::move(options));
  }

  // Without an inbox no handler is set at all. The third constructor argument gives the permission
  // to suppress logging.
  AttributionConfig config(Inbox* inbox = nullptr, double delay = 0) {
    AttributionConfig c("app-token-1", AttributionEnvironment::Sandbox, true);
    c.setLogLevel(AttributionLogLevel::Debug);
    c.setEventBufferingEnabled(true);
    c.setDelayStart(delay);
    if (inbox) c.setAttributionChangedHandler(inbox->handler());
    return c;
  }

  // One run of the game: a client with `sandbox`, started, everything due
  // delivered; answers what the handler received.
  std::vector<Attribution> run(const std::string& sandbox) {
    // Declared before the client, so the client is destroyed first and cannot call a handler whose
    // Inbox has gone.
    Inbox inbox;
    auto client = make(sandbox);
    EXPECT_TRUE(client->start(config(&inbox)));
    // Without this wait the client could be destroyed before a due attribution was delivered, and
    // the list would come back too short.
    client->waitUntilIdle();
    return inbox.received();
  }

  const std::filesystem::path& data() const { return dir_.path(); }

  ::test::TempDir dir_{"ink-attribution"};
  // Declared after dir_, because its initialiser uses dir_ and members are initialised in order of
  // declaration.
  std::unique_ptr<engine::Device> device_ = std::make_unique<engine::Device>(dir_.path());
};

// ------------------------------------------------------------------ events

TEST_F(AttributionClientTest, EventsAreRecordedWithTokenRevenueAndParametersInCallOrder) {
  ManualClock clock;
  // Times in the file count from the start, not from the clock's zero: with the start at 100, the
  // event at 102.5 is written as 2.5 and the one at 104 as 4.
  clock.set(100);
  auto client = make("{}", clock.clock());
  ASSERT_TRUE(client->start(config()));

  clock.set(102.5);
  AttributionEvent purchase("abc123");
  purchase.setRevenue(0.99, "EUR");
  purchase.addCallbackParameter("level", "3");
  purchase.addCallbackParameter("mode", "hint");
  // zeta is added before alpha on purpose, since a sorted container would swap them and fail the
  // comparison.
  purchase.addPartnerParameter("zeta", "z");
  purchase.addPartnerParameter("alpha", "a");
  EXPECT_TRUE(client->trackEvent(purchase));

  clock.set(104);
  AttributionEvent plain("def456");
  EXPECT_TRUE(client->trackEvent(plain));

  const auto lines = readLines(client->eventsFile());
  ASSERT_EQ(lines.size(), 2u);
  // Compares the whole line, so an unexpected extra key fails too.
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({
      "t": 2.5, "event_token": "abc123", "revenue": {"amount": 0.99, "currency": "EUR"},
      "callback_parameters": [{"name": "level", "value": "3"}, {"name": "mode", "value": "hint"}],
      "partner_parameters": [{"name": "zeta", "value": "z"}, {"name": "alpha", "value": "a"}]})"));
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({
      "t": 4, "event_token": "def456", "callback_parameters": [], "partner_parameters": []})"))
      << "no revenue key without revenue";
}

TEST_F(AttributionClientTest, BrokenEventsAreRefusedOrTrimmedWithAWarning) {
  auto client = make();
  engine::ConsoleCapture console;
  // An event before start() is refused, not queued for later; the line count at the end of the
  // test confirms it.
  EXPECT_FALSE(client->trackEvent(AttributionEvent("early1")));
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "event \"early1\" is ignored: the client has not been started"));
  ASSERT_TRUE(client->start(config()));

  struct Case {
    std::string what;
    AttributionEvent event;
    std::string warning;
  };
  // The events are built here with a token alone. The two that need a revenue get it below by
  // index, so a new row has to go after them or the indexes must change.
  std::vector<Case> refused = {
      {"no token", AttributionEvent(""), "an event without an event token is ignored"},
      {"negative revenue", AttributionEvent("neg001"), "the revenue -1 is not an amount of 0 or more"},
      {"revenue without currency", AttributionEvent("cur001"), "its revenue has no currency"},
  };
  refused[1].event.setRevenue(-1, "EUR");
  refused[2].event.setRevenue(1, "");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, so that a warning from the row before cannot satisfy the check.
    console.clear();
    EXPECT_FALSE(client->trackEvent(c.event));
    EXPECT_TRUE(console.contains(engine::LogLevel::Warning, c.warning));
  }

  console.clear();
  AttributionEvent trimmed("trim01");
  trimmed.addCallbackParameter("", "x");
  trimmed.addCallbackParameter("a", "1");
  trimmed.addCallbackParameter("b", "");
  // The callback list goes: the empty name is dropped, a becomes 1, b is dropped for its empty
  // value, and a becomes 2 in its first place. One entry is left.
  trimmed.addCallbackParameter("a", "2");
  // The partner list is kept apart from the callback list and is not touched by its faults.
  trimmed.addPartnerParameter("p", "q");
  EXPECT_TRUE(client->trackEvent(trimmed));
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "a callback parameter with an empty name is dropped"));
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "a callback parameter with an empty value is dropped (\"b\")"));
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "the parameter \"a\" was added twice; the later value is kept"));

  const auto lines = readLines(client->eventsFile());
  ASSERT_EQ(lines.size(), 1u) << "refused events are not recorded";
  EXPECT_EQ(lines[0]["callback_parameters"], nlohmann::json::parse(R"([{"name": "a", "value": "2"}])"))
      << "a repeated name keeps its first place with the later value";
  EXPECT_EQ(lines[0]["partner_parameters"], nlohmann::json::parse(R"([{"name": "p", "value": "q"}])"));
}

TEST_F(AttributionClientTest, EventsFromSeveralThreadsAreAllRecordedInEachThreadsOrder) {
  auto client = make();
  ASSERT_TRUE(client->start(config()));
  constexpr int kThreads = 4;
  constexpr int kEvents = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&client, t] {
      for (int i = 0; i < kEvents; ++i) {
        // A token for each thread, so that a line shows which thread it came from.
        AttributionEvent e("thrd0" + std::to_string(t));
        // The same number goes into both lists; if parameters of two calls were mixed, the two
        // would differ.
        e.addCallbackParameter("n", std::to_string(i));
        e.addPartnerParameter("n", std::to_string(i));
        client->trackEvent(e);
      }
    });
  }
  for (auto& th : threads) th.join();

  const auto lines = readLines(client->eventsFile());
  // 4 × 50 = 200 lines.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kEvents));
  std::map<std::string, int> next;
  double lastT = 0;
  for (const auto& line : lines) {
    const std::string token = line["event_token"];
    const int n = std::stoi(line["callback_parameters"][0]["value"].get<std::string>());
    // Compares with the number expected and then raises it. A new token starts at 0, so a lost,
    // repeated or swapped event breaks the row.
    EXPECT_EQ(n, next[token]++) << token;
    EXPECT_EQ(line["partner_parameters"][0]["value"], std::to_string(n));
    // The time must be taken in the same serialised step as the write; otherwise a thread that was
    // overtaken would write an older time after a newer one.
    EXPECT_GE(line["t"].get<double>(), lastT) << "lines are in the order the calls were served";
    lastT = line["t"];
  }
  // A garbled token would have added a key of its own to the map.
  EXPECT_EQ(next.size(), static_cast<size_t>(kThreads));
}

// ----------------------------------------------- advertising id, push token

TEST_F(AttributionClientTest, TheAdvertisingIdIsTheDevicesOnTheWorkerAndStableAcrossRestarts) {
  const std::string id = device_->advertisingId();
  ASSERT_FALSE(id.empty());
  std::string adid;
  {
    // The block ends the first client before the Device is replaced, as at a real exit.
    auto client = make();
    Mailbox<std::string> answer;
    Mailbox<std::thread::id> ranOn;
    client->getAdvertisingId([&](const std::string& value) {
      // The callback records its own thread, which must be the worker and not the caller's.
      ranOn.put(std::this_thread::get_id());
      answer.put(value);
    });
    EXPECT_EQ(answer.wait(), id) << "also before start()";
    EXPECT_NE(ranOn.wait(), std::this_thread::get_id());
    adid = client->adid();
    EXPECT_EQ(adid.size(), 32u);
  }
  // A new Device on the same folder has to find the stored id; one that made a fresh id would fail
  // the comparison below.
  device_ = std::make_unique<engine::Device>(data());  // the app starts again
  auto client = make();
  Mailbox<std::string> answer;
  client->getAdvertisingId([&](const std::string& value) { answer.put(value); });
  EXPECT_EQ(answer.wait(), id);
  EXPECT_EQ(client->adid(), adid) << "the service's device id is kept too";
}

TEST_F(AttributionClientTest, ASandboxFailureAnswersTheEmptyId) {
  // A failure still answers, with an empty text, so a caller waiting for the callback is not left
  // hanging.
  auto client = make(R"({"attribution": {"advertising_id_fails": true}})");
  engine::ConsoleCapture console;
  Mailbox<std::string> answer;
  client->getAdvertisingId([&](const std::string& value) { answer.put(value); });
  EXPECT_EQ(answer.wait(), "");
  // The answer may arrive before the worker has printed its warning, so the console is read only
  // once the worker is idle.
  client->waitUntilIdle();
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "Attribution: the advertising id is not available"));
}

TEST_F(AttributionClientTest, ThePushTokenIsKeptForLaterRuns) {
  {
    auto client = make();
    engine::ConsoleCapture console;
    client->setPushToken("");
    EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "an empty push token is ignored"));
    // The ignored empty token must leave the value unset, not set to an empty text.
    EXPECT_EQ(client->pushToken(), std::nullopt);
    client->setPushToken("push-token-1");
    client->setPushToken("push-token-2");
    EXPECT_EQ(client->pushToken(), "push-token-2");
    // The later token replaces the first, and it is on disk by the time the call returns.
    EXPECT_EQ(readJson(client->stateFile())["push_token"], "push-token-2");
  }
  // A temporary client on the same folder, not started: the token is read when the client is
  // built.
  EXPECT_EQ(make()->pushToken(), "push-token-2");
}

// A kept state that does not read once ended the game at every start.
TEST_F(AttributionClientTest, ADamagedKeptStateIsSetAsideAndTheRestIsKept) {
  const std::filesystem::path state = data() / "attribution" / "state.json";
  // Well-formed JSON with 100,000 nested arrays. A reader that calls itself for each level could
  // run out of stack here.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // In each case a warning is printed and the file is set aside; pushToken tells whether anything
  // could be saved from it. Nesting of 300 levels gives up the whole document, while 100 levels
  // lose only the attribution and the token survives. 1e400 is beyond the range of a double, about
  // 1.8e308, so that document is given up as well.
  struct Case {
    std::string name, text;
    std::optional<std::string> pushToken;
  } cases[] = {
      {"deep document", deep, std::nullopt},
      {"deep value", R"({"push_token": "kept", "attribution": {"network": )" + std::string(300, '[') +
                         std::string(300, ']') + "}}", std::nullopt},
      {"a deep value within the limits", R"({"push_token": "kept", "attribution": {"network": )" +
                                             std::string(100, '[') + std::string(100, ']') + "}}", "kept"},
      {"wrong types", R"({"adid": 7, "push_token": ["x"], "attribution": 3})", std::nullopt},
      {"a huge number", R"({"push_token": "kept", "attribution": {"costAmount": 1e400}})", std::nullopt},
      {"not an object", "[]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::test::writeFile(state, c.text);
    // Captured before the client is built, because the state is read, and the warning printed, in
    // the constructor.
    engine::ConsoleCapture console;
    auto client = make();
    EXPECT_EQ(client->pushToken(), c.pushToken);
    EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "Attribution: " + state.string()));
    EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "set aside as state.json.unreadable"));
    EXPECT_TRUE(client->start(config()));
    client->waitUntilIdle();
    EXPECT_TRUE(readJson(client->stateFile()).is_object()) << "a good state replaces it";
    // Removes the good state just written, so that the next case begins with its own planted text.
    std::filesystem::remove(state);
  }
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(state.parent_path())) {
    // Adds 1 for each name that begins with this text. Later copies must get different names, or
    // six cases would leave fewer than six files.
    kept += entry.path().filename().string().rfind("state.json.unreadable", 0) == 0;
  }
  EXPECT_EQ(kept, static_cast<int>(std::size(cases))) << "every damaged file is kept";
}

// ------------------------------------------------------------- attribution

TEST_F(AttributionClientTest, AnOrganicInstallIsDeliveredOnceOnTheWorkerAfterTheStartDelay) {
  constexpr double kDelay = 0.15;
  auto client = make();
  Inbox inbox;
  // Taken before start(), so the measured time can only be longer than the real delay and a slow
  // machine does not cause a false failure.
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(client->start(config(&inbox, kDelay)));
  ASSERT_TRUE(inbox.waitFor(1));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_GE(waited, kDelay) << "not before the start delay";
  // Lets everything due finish, so that a second, unwanted delivery would be counted below.
  client->waitUntilIdle();

  const auto received = inbox.received();
  ASSERT_EQ(received.size(), 1u) << "one attribution";
  EXPECT_EQ(received[0], Attribution::organic(client->adid()));
  EXPECT_EQ(received[0].trackerName, "Organic");
  EXPECT_EQ(received[0].network, "Organic");
  EXPECT_EQ(received[0].campaign, std::nullopt);
  EXPECT_EQ(received[0].costAmount, std::nullopt);
  EXPECT_NE(inbox.threads()[0], std::this_thread::get_id()) << "delivered on the client's worker";
  EXPECT_EQ(client->attribution(), received[0]);

  const auto lines = readLines(client->attributionsFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["kind"], "install");
  // The recorded time counts from the start, so it includes the delay.
  EXPECT_GE(lines[0]["t"].get<double>(), kDelay);
  EXPECT_EQ(lines[0]["attribution"]["trackerName"], "Organic");
  // A value that is not known is written as null, and its key is not left out.
  EXPECT_TRUE(lines[0]["attribution"]["clickLabel"].is_null());
}

TEST_F(AttributionClientTest, ASandboxCampaignRecordIsDeliveredWithAllElevenValues) {
  const auto record = nlohmann::json::parse(R"({
      "adid": "0123456789abcdef0123456789abcdef", "network": "Social Ads", "adgroup": "Puzzle fans",
      "campaign": "Summer launch", "creative": "Video 15s", "clickLabel": "lbl-7",
      "trackerName": "Social Ads::Summer launch::Puzzle fans::Video 15s", "trackerToken": "x1y2z3",
      "costType": "cpi", "costAmount": 0.35, "costCurrency": "USD"})");
  const auto received = run(R"({"attribution": {"record": )" + record.dump() + "}}");
  ASSERT_EQ(received.size(), 1u);
  const Attribution& a = received[0];
  EXPECT_EQ(a.adid, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(a.network, "Social Ads");
  EXPECT_EQ(a.adgroup, "Puzzle fans");
  EXPECT_EQ(a.campaign, "Summer launch");
  EXPECT_EQ(a.creative, "Video 15s");
  EXPECT_EQ(a.clickLabel, "lbl-7");
  EXPECT_EQ(a.trackerName, "Social Ads::Summer launch::Puzzle fans::Video 15s");
  EXPECT_EQ(a.trackerToken, "x1y2z3");
  EXPECT_EQ(a.costType, "cpi");
  EXPECT_EQ(a.costAmount, 0.35);
  EXPECT_EQ(a.costCurrency, "USD");
  // toJson() gives an ordered_json. Dumping and parsing it again makes a plain json, which
  // compares without regard to the order of keys; that order is checked next.
  EXPECT_EQ(nlohmann::json::parse(a.toJson().dump()), record);

  std::vector<std::string> order;
  // Kept in a variable because items() refers to the object; looping over the items of a temporary
  // would read it after its destruction.
  const nlohmann::ordered_json written = a.toJson();
  for (const auto& [key, value] : written.items()) order.push_back(key);
  EXPECT_EQ(order, std::vector<std::string>(Attribution::FIELDS.begin(), Attribution::FIELDS.end()));
}

TEST_F(AttributionClientTest, DeliveriesAcrossRestartsFollowTheKeptAttribution) {
  const std::string summer = R"({"campaign": "Summer", "network": "Ads", "trackerName": "Ads::Summer"})";
  const std::string winter = R"({"campaign": "Winter", "network": "Ads", "trackerName": "Ads::Winter"})";
  struct Step {
    std::string what;
    std::string sandbox;
    // An organic attribution has no campaign, so "-" differs from an empty list, which means that
    // nothing was delivered.
    std::vector<std::string> campaigns;  // of the delivered attributions, in order; "-" for none
  };
  // The steps share one folder and build on one another, so their order matters and none can be
  // removed alone. In the sixth the record still equals the kept Summer, so only Winter comes. In
  // the seventh Winter is kept while the record says Summer, yet nothing comes: the record is not
  // simply compared with the last attribution delivered. In the eighth Spring is held back, and
  // the ninth delivers it.
  const std::vector<Step> steps = {
      {"first start: the organic install", "{}", {"-"}},
      {"a restart delivers nothing", "{}", {}},
      {"the service's answer changed", R"({"attribution": {"record": )" + summer + "}}", {"Summer"}},
      {"unchanged again", R"({"attribution": {"record": )" + summer + "}}", {}},
      {"reattribute", R"({"attribution": {"record": )" + summer + R"(, "reattribute": true}})", {"Summer"}},
      {"a change in this run", R"({"attribution": {"record": )" + summer + R"(, "change": )" + winter + "}}",
       {"Winter"}},
      {"the change is kept", R"({"attribution": {"record": )" + summer + R"(, "change": )" + winter + "}}", {}},
      {"never attribute", R"({"attribution": {"record": {"campaign": "Spring"}, "never_attribute": true}})", {}},
      {"the answer changed while the service was silent", R"({"attribution": {"record": {"campaign": "Spring"}}})",
       {"Spring"}},
      {"the first answer is kept, so only the change comes",
       R"({"attribution": {"record": {"campaign": "Spring"}, "change": {"campaign": "Autumn"}}})", {"Autumn"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<std::string> campaigns;
    for (const Attribution& a : run(step.sandbox)) campaigns.push_back(a.campaign.value_or("-"));
    EXPECT_EQ(campaigns, step.campaigns);
  }
  // Not started, so what it answers comes from the kept state alone.
  auto client = make();
  ASSERT_TRUE(client->attribution());
  EXPECT_EQ(client->attribution()->campaign, "Autumn");
  EXPECT_EQ(client->attribution()->adid, client->adid()) << "a record without adid gets the device's";
}

TEST_F(AttributionClientTest, AnInstallAndItsChangeArriveInOrderAsInstallAndChange) {
  auto client = make(R"({"attribution": {"record": {"campaign": "A"}, "change": {"campaign": "B"},
                                        "change_delay_seconds": 0.05}})");
  Inbox inbox;
  ASSERT_TRUE(client->start(config(&inbox)));
  // Waits for the number of arrivals and not for a time, so the test takes no longer than the two
  // deliveries need.
  ASSERT_TRUE(inbox.waitFor(2));
  client->waitUntilIdle();
  const auto received = inbox.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].campaign, "A");
  EXPECT_EQ(received[1].campaign, "B");
  const auto lines = readLines(client->attributionsFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "install");
  EXPECT_EQ(lines[1]["kind"], "change");
  // The change may not come before its delay of 0.05 s has passed.
  EXPECT_GE(lines[1]["t"].get<double>(), 0.05);
}

TEST_F(AttributionClientTest, WithoutAHandlerTheAttributionIsStillKept) {
  auto client = make();
  ASSERT_TRUE(client->start(config()));
  client->waitUntilIdle();
  // Keeping the attribution does not depend on anyone being told of it.
  EXPECT_EQ(client->attribution(), Attribution::organic(client->adid()));
}

// -------------------------------------------------- start, secret, logging

TEST_F(AttributionClientTest, StartRecordsItsConfigurationAndRefusesASecondStartOrNoToken) {
  engine::ConsoleCapture console;
  {
    auto client = make();
    AttributionConfig none("", AttributionEnvironment::Production);
    // A start without an app token is refused with an error, and the client stays unstarted.
    EXPECT_FALSE(client->start(none));
    EXPECT_TRUE(console.contains(engine::LogLevel::Error, "Attribution: the app token is missing"));
    EXPECT_FALSE(client->started());
  }
  auto client = make("{}");
  Inbox inbox;
  AttributionConfig c("app-token-1", AttributionEnvironment::Production, true);
  c.setLogLevel(AttributionLogLevel::Debug);
  c.setEventBufferingEnabled(true);
  // More than the 10 s allowed: it is capped with a warning, and the start file below shows 10,
  // not 12.
  c.setDelayStart(12);
  c.setAttributionChangedHandler(inbox.handler());
  c.setAppSecret(1, 2, 3, 4, 5);
  EXPECT_TRUE(client->start(c));
  EXPECT_TRUE(client->started());
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "a start delay of 12 s is more than 10 s; it is capped"));
  // Refused although the configuration is the same; what counts is that the client has been
  // started.
  EXPECT_FALSE(client->start(c));
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "the client has been started already"));
  // For the app secret, the file tells only that one was set and holds no part of it.
  EXPECT_EQ(readJson(client->startFile()), nlohmann::json::parse(R"({
      "app_token": "app-token-1", "environment": "production", "log_level": "debug",
      "allow_suppress_log_level": true, "event_buffering": true, "delay_start_seconds": 10,
      "attribution_changed_handler": "Adjust", "app_secret_set": true})"));
}

TEST_F(AttributionClientTest, TheAppSecretAppearsInNoRecordAndNoConsoleLine) {
  // The same five numbers as in setAppSecret() below, as texts to search for. The two lists must
  // be changed together, or the search would look for the wrong values and pass.
  const std::vector<std::string> secret = {"918273645", "5550001111", "4440002222", "3330004444", "2220008888"};
  engine::ConsoleCapture console;
  {
    // The block destroys the client before the folder is scanned, so whatever it writes while
    // closing is searched as well. The change makes it record two attributions.
    auto client = make(R"({"attribution": {"change": {"campaign": "B"}}})");
    Inbox inbox;
    AttributionConfig c("app-token-1", AttributionEnvironment::Sandbox);
    // Asks for the most console output, to give the search as much as possible to look through.
    c.setLogLevel(AttributionLogLevel::Verbose);
    c.setAttributionChangedHandler(inbox.handler());
    c.setAppSecret(918273645, 5550001111, 4440002222, 3330004444, 2220008888);
    ASSERT_TRUE(client->start(c));
    // Provokes the warning of a second start, so that this message is searched too.
    EXPECT_FALSE(client->start(c));
    AttributionEvent e("abc123");
    e.addCallbackParameter("k", "v");
    client->trackEvent(e);
    client->setPushToken("tok");
    Mailbox<std::string> id;
    client->getAdvertisingId([&](const std::string& v) { id.put(v); });
    id.wait();
    // Two deliveries are due: the organic install first, then the change.
    ASSERT_TRUE(inbox.waitFor(2));
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string text = ::test::readFile(entry.path());
    for (const std::string& part : secret) EXPECT_EQ(text.find(part), std::string::npos) << entry.path();
  }
  // Guards the search itself, which would also pass on an empty folder. The check that the console
  // has lines does the same for the output.
  EXPECT_GE(files, 4u) << "events, attributions, start and state were written";
  ASSERT_FALSE(console.lines().empty());
  for (const engine::ConsoleLine& line : console.lines()) {
    for (const std::string& part : secret) EXPECT_EQ(line.text.find(part), std::string::npos) << line.text;
  }
}

TEST_F(AttributionClientTest, TheLogLevelChoosesTheConsoleLines) {
  struct Case {
    AttributionLogLevel level;
    bool allowSuppress;
    bool info;
    bool warning;
  };
  // The columns are the level, the permission to suppress, and whether an info line and a warning
  // line are expected. Suppress without permission prints just as little here, because it falls
  // back to Assert, a level that lets neither kind through.
  const std::vector<Case> cases = {
      {AttributionLogLevel::Verbose, false, true, true}, {AttributionLogLevel::Info, false, true, true},
      {AttributionLogLevel::Warn, false, false, true},   {AttributionLogLevel::Error, false, false, false},
      {AttributionLogLevel::Suppress, true, false, false}, {AttributionLogLevel::Suppress, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(toString(c.level)) + (c.allowSuppress ? " (may suppress)" : ""));
    ::test::TempDir dir("ink-attribution-level");
    AttributionOptions options;
    options.dataFolder = dir.path();
    AttributionClient client(std::move(options));
    AttributionConfig config("app-token-1", AttributionEnvironment::Sandbox, c.allowSuppress);
    config.setLogLevel(c.level);
    // Begins after the client is built, so that only the start and the two events count.
    engine::ConsoleCapture console;
    ASSERT_TRUE(client.start(config));
    // One good event and one without a token: the first should print an info line and the second a
    // warning, if the level lets them through.
    client.trackEvent(AttributionEvent("abc123"));
    client.trackEvent(AttributionEvent(""));
    client.waitUntilIdle();
    EXPECT_EQ(console.contains(engine::LogLevel::Info, "Attribution: event \"abc123\" tracked"), c.info);
    EXPECT_EQ(console.contains(engine::LogLevel::Warning, "Attribution: an event without an event token"), c.warning);
    // Where both are off, no line of any kind may appear, so the messages of the start itself have
    // to obey the level too.
    if (!c.info && !c.warning) {
      EXPECT_TRUE(console.lines().empty());
    }
  }
  AttributionConfig strict("t", AttributionEnvironment::Production, false);
  strict.setLogLevel(AttributionLogLevel::Suppress);
  // Checked on the configuration alone, since from the console the two levels look the same here.
  EXPECT_EQ(strict.logLevel(), AttributionLogLevel::Assert) << "suppressing needs the configuration's permission";
}

// ----------------------------------------------------------------- sandbox

TEST_F(AttributionClientTest, SandboxSettingsAreCheckedWhenRead) {
  const AttributionSettings healthy = settingsOf("{}");
  EXPECT_FALSE(healthy.record);
  EXPECT_FALSE(healthy.neverAttribute);
  EXPECT_FALSE(healthy.advertisingIdFails);

  const AttributionSettings s = settingsOf(R"({"attribution": {
      "record": {"campaign": "C", "costAmount": 2, "clickLabel": null}, "answer_delay_seconds": 1.5,
      "never_attribute": true, "reattribute": true, "change": {"campaign": "D"}, "change_delay_seconds": 2,
      "advertising_id_fails": true, "advertising_id_delay_seconds": 0.5}})");
  ASSERT_TRUE(s.record);
  EXPECT_EQ(s.record->campaign, "C");
  // Written as the integer 2: a whole number is accepted for an amount and read as a double.
  EXPECT_EQ(s.record->costAmount, 2.0);
  // An explicit null means the same as leaving the field out.
  EXPECT_EQ(s.record->clickLabel, std::nullopt);
  EXPECT_EQ(s.answerDelaySeconds, 1.5);
  EXPECT_TRUE(s.neverAttribute && s.reattribute && s.advertisingIdFails);
  EXPECT_EQ(s.change->campaign, "D");
  EXPECT_EQ(s.changeDelaySeconds, 2);
  EXPECT_EQ(s.advertisingIdDelaySeconds, 0.5);

  // Each pair holds a sandbox text and the start of the message it must give. The last row
  // concerns another section, so the check covers more than attribution.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {R"({"attribution": {"record": "Organic"}})", "sb.json: attribution.record must be an object of attribution fields"},
      {R"({"attribution": {"record": {"tracker_name": "x"}}})",
       "sb.json: attribution.record has the field \"tracker_name\", which an attribution does not have"},
      {R"({"attribution": {"record": {"campaign": 3}}})",
       "sb.json: attribution.record field campaign must be a text or null, not 3"},
      {R"({"attribution": {"change": {"costAmount": "0.3"}}})",
       "sb.json: attribution.change field costAmount must be a number or null, not \"0.3\""},
      {R"({"attribution": {"answer_delay_seconds": -1}})",
       "sb.json: attribution.answer_delay_seconds must be 0 or more seconds"},
      {R"({"attribution": {"never_attribute": 1}})",
       "sb.json: attribution.never_attribute must be true or false, not 1"},
      {R"({"social": {"enabled": "yes"}})", "sb.json: social.enabled must be true or false, not \"yes\""},
  };
  for (const auto& [sandbox, error] : bad) {
    SCOPED_TRACE(sandbox);
    const std::string text = validateSandbox(Sandbox::parse(sandbox, "sb.json"));
    // Only the beginning has to match, so the message may go on after it; the whole text is shown
    // on failure.
    EXPECT_EQ(text.rfind(error, 0), 0u) << text;
  }
  engine::ConsoleCapture console;
  // A misspelt setting is no error: the result stays empty and only a warning names the unknown
  // key.
  EXPECT_EQ(validateSandbox(Sandbox::parse(R"({"attribution": {"never_atribute": true}})", "sb.json")), "");
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "sb.json: attribution.never_atribute is not a setting"));
}

}  // namespace
}  // namespace platform
