/*
 * Checks how RemoteConfigClient gets its values, keeps them and serves them. A fetch reads a JSON
 * object from a file or a local HTTP server and stores it; activate() then puts it into effect,
 * and a key it lacks falls back to the registered defaults. The fixture supplies the main-thread
 * queue, the online flag and a clock that is moved by hand, so cache expiry and throttling are
 * tested without waiting. Both the fetched and the active values live in the data folder, and
 * several tests make a new client on it to play the next run of the app.
 */
#include "platform/remote_config_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <map>
#include <string>
#include <thread>

#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "tests/engine/net/net_test_support.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::ManualWallClock;
using test::Mailbox;

// The "server": serves `document` on /config and counts the hits.
struct ConfigServer {
  // The routes hold a pointer to this object, so it must outlive the server that runs them. The
  // tests declare it before the ServerThread for that reason, since locals are destroyed in
  // reverse order.
  explicit ConfigServer(std::string body, int status = 200) : document(std::move(body)), reply(status) {}
  std::unique_ptr<httplib::Server> routes() {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      // Atomic because requests are handled on the server's threads while the test reads the
      // count. It goes up before the reply is made, so failed replies count as well.
      ++hits;
      res.status = reply;
      // Guards the document, which set() can replace from another thread. The status needs no
      // lock: it is given at construction and not changed afterwards.
      std::lock_guard lock(mutex);
      res.set_content(document, "application/json");
    });
    return server;
  }
  void set(std::string body) {
    std::lock_guard lock(mutex);
    document = std::move(body);
  }

  std::mutex mutex;
  std::string document;
  int reply;
  std::atomic<int> hits{0};
};

class RemoteConfigTest : public ::testing::Test {
 protected:
  // The clock and the online flag are handed over as callbacks into the fixture, so a change to
  // online_ or wall_ in a test takes effect on the client's next question. The client must not
  // outlive the fixture.
  RemoteConfigOptions options(std::string source, RemoteConfigSettings settings = {}) {
    RemoteConfigOptions o;
    o.dataFolder = data_.path();
    o.source = std::move(source);
    o.mainQueue = queue_;
    o.online = [this] { return online_.load(); };
    o.wallClock = [this] { return wall_(); };
    o.settings = settings;
    return o;
  }
  std::unique_ptr<RemoteConfigClient> makeClient(std::string source, RemoteConfigSettings settings = {}) {
    return std::make_unique<RemoteConfigClient>(options(std::move(source), settings));
  }
  // The counter gives every call a file of its own, so two sources in one test do not overwrite
  // each other. To change what a source serves, a test writes to the returned path again.
  std::string configFile(const std::string& json) {
    const auto file = data_.path() / ("server-" + std::to_string(files_++) + ".json");
    ::test::writeFile(file, json);
    return file.string();
  }
  // Fetches and waits for the outcome, draining the main-thread queue
  // meanwhile (an http source completes through it).
  FetchResult fetchAndWait(RemoteConfigClient& client, double expiry = 0) {
    // An expiry of 0, the default here, bypasses the cache, so a plain call asks the source. The
    // callback may run on this thread or on the worker; the mailbox carries the result across in
    // both cases.
    Mailbox<FetchResult> box;
    client.fetch(expiry, [&box](const FetchResult& r) { box.put(r); });
    EXPECT_TRUE(engine::nettest::drainUntil(*queue_, [&] { return box.has(); })) << "the fetch never ended";
    // wait() gives an optional, so a fetch that never ended yields a default result after the
    // failed expectation above, and the test goes on without reading an empty optional.
    return box.wait().value_or(FetchResult{});
  }

  ::test::TempDir data_{"ink-remote-config"};
  std::shared_ptr<engine::MainThreadQueue> queue_ = std::make_shared<engine::MainThreadQueue>();
  // Atomic so that the client may ask from another thread while the test switches it.
  std::atomic<bool> online_{true};
  // Stands still until a test calls advance(), which allows fetch times to be compared for exact
  // equality.
  ManualWallClock wall_;
  int files_ = 0;
  // Captures from the construction of the fixture on, so it also sees warnings that a client
  // prints in its constructor.
  engine::ConsoleCapture console_;
};

// Mixes text, whole numbers, a fraction and a flag, because defaults of any of these types are
// read back through the same accessors as fetched text.
const std::map<std::string, ConfigDefault> kDefaults = {
    {"ad_config_android", ""}, {"android_version", 1}, {"retry_ad_time", 1},  {"retry_ad_delay", 2},
    {"log_facebook", 0},       {"mediation_type", 1},  {"hint_radius", 0.7}, {"banner_on", true},
};

TEST_F(RemoteConfigTest, DefaultsAreServedBeforeAnyFetch) {
  auto client = makeClient("");
  EXPECT_EQ(client->getValue("mediation_type").source(), ValueSource::Static);
  EXPECT_EQ(client->getValue("mediation_type").asString(), "");
  EXPECT_FALSE(client->getValue("mediation_type").asInt64()) << "a missing key must not read as 0";

  client->setDefaults(kDefaults);
  EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::NoFetchYet);
  EXPECT_EQ(client->info().fetchTime, 0);
  const ConfigValue mediation = client->getValue("mediation_type");
  EXPECT_EQ(mediation.source(), ValueSource::Default);
  // One default answers several accessors: the whole number 1 reads as the integer 1 and as 1.0,
  // and 0.7 reads as the text "0.7" and as a double.
  EXPECT_EQ(mediation.asInt64(), 1);
  EXPECT_EQ(mediation.asDouble(), 1.0);
  EXPECT_EQ(client->getValue("hint_radius").asString(), "0.7");
  EXPECT_EQ(client->getValue("hint_radius").asDouble(), 0.7);
  EXPECT_EQ(client->getValue("banner_on").asBool(), true);
  EXPECT_EQ(client->getValue("ad_config_android").source(), ValueSource::Default);
  EXPECT_EQ(client->getValue("ad_config_android").asString(), "");
  EXPECT_EQ(client->getValue("unknown_key").source(), ValueSource::Static);
  EXPECT_FALSE(client->activate()) << "nothing fetched yet";

  client->setDefaults({{"retry_ad_time", 4}});  // replaces the whole map
  EXPECT_EQ(client->getValue("retry_ad_time").asInt64(), 4);
  // The earlier map is gone, so this key has neither a fetched value nor a default and its source
  // goes back to Static.
  EXPECT_EQ(client->getValue("mediation_type").source(), ValueSource::Static);
}

// An accessor returns an empty optional when the whole text does not fit its type, so a caller can
// tell a real 0 from text that cannot be read.
TEST_F(RemoteConfigTest, NumberAccessorsFailOnTextThatIsNoNumber) {
  struct Case {
    std::string text;
    std::optional<double> asDouble;
    std::optional<int64_t> asInt64;
    std::optional<bool> asBool;
  };
  // The integer form is strict: "2.0" and "1e3" are doubles only. Spaces around a number and one
  // leading sign are accepted, a second sign or trailing letters are not. 9223372036854775807 is
  // the largest int64; one more fails as an integer but still reads as a double. "1e999" is beyond
  // the range of a double, so it fails everywhere. Of the numbers here, just 1 and 0 are also
  // flags.
  const std::vector<Case> cases = {
      {"3", 3.0, 3, std::nullopt},
      {"-12", -12.0, -12, std::nullopt},
      {"+5", 5.0, 5, std::nullopt},
      {" 42 ", 42.0, 42, std::nullopt},
      {"0.7", 0.7, std::nullopt, std::nullopt},
      {"2.0", 2.0, std::nullopt, std::nullopt},
      {"1e3", 1000.0, std::nullopt, std::nullopt},
      {"9223372036854775807", 9223372036854775807.0, std::numeric_limits<int64_t>::max(), std::nullopt},
      {"9223372036854775808", 9223372036854775808.0, std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, false},
      {"12abc", std::nullopt, std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt, std::nullopt},
      {"1e999", std::nullopt, std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt, std::nullopt},
      {"1", 1.0, 1, true},
      {"0", 0.0, 0, false},
      {"TRUE", std::nullopt, std::nullopt, true},
      {"off", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const ConfigValue value(c.text, ValueSource::Remote);
    EXPECT_EQ(value.asDouble(), c.asDouble);
    EXPECT_EQ(value.asInt64(), c.asInt64);
    EXPECT_EQ(value.asBool(), c.asBool);
    // The text comes back as it was given, so " 42 " keeps its spaces although the number
    // accessors skip them.
    EXPECT_EQ(value.asString(), c.text);
  }
}

TEST_F(RemoteConfigTest, FetchFromAFileCompletesOnAWorkerAndTakesEffectOnlyOnActivation) {
  // The values cover the conversions: numbers, text, a fraction, an object, a flag and a null.
  const std::string file = configFile(R"({"mediation_type": 0, "hint_radius": "abc", "path_length_max": 2.75,
      "ad_config_android": {"units": [1, 2]}, "flag": true, "gone": null, "configset_android_1": "v2"})");
  auto client = makeClient(file);
  client->setDefaults(kDefaults);
  const auto testThread = std::this_thread::get_id();
  Mailbox<std::thread::id> ranOn;
  Mailbox<FetchResult> box;
  client->fetch(0, [&](const FetchResult& r) {
    // Put before the result, so once the test has the result the thread id is already there.
    ranOn.put(std::this_thread::get_id());
    box.put(r);
  });
  // Waits without draining the main-thread queue. A file source must finish on the worker alone;
  // if it needed the queue, this would not get a result.
  const auto result = box.wait();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success) << result->message;
  EXPECT_FALSE(result->fromCache);
  EXPECT_NE(ranOn.wait(), testThread) << "the completion must run on the client's worker";
  EXPECT_EQ(result->fetchTime, wall_());

  const FetchInfo info = client->info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(info.failureReason, FetchFailureReason::None);
  EXPECT_EQ(info.fetchTime, wall_());

  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 1) << "fetched values are not active before activate()";
  EXPECT_EQ(client->getValue("mediation_type").source(), ValueSource::Default);
  // The fetch has stored its values already, but in a separate file. The active file first appears
  // when they are activated, so a run that ends in between loses nothing.
  EXPECT_TRUE(std::filesystem::exists(client->fetchedFile()));
  EXPECT_FALSE(std::filesystem::exists(client->activeFile()));

  EXPECT_TRUE(client->activate());
  // The return value says whether new values came into effect, not whether there are active ones.
  EXPECT_FALSE(client->activate()) << "the same fetch is already active";
  EXPECT_EQ(client->getValue("mediation_type").source(), ValueSource::Remote);
  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 0);
  EXPECT_EQ(client->getValue("path_length_max").asDouble(), 2.75);
  // The fetched text hides the default of 0.7 completely. A reading that fails does not fall back
  // to the default, so the caller has to handle the empty result.
  EXPECT_EQ(client->getValue("hint_radius").asString(), "abc");
  EXPECT_FALSE(client->getValue("hint_radius").asDouble()) << "non-numeric text must fail, not read as 0";
  EXPECT_FALSE(client->getValue("hint_radius").asInt64());
  // An object is kept as compact JSON text, without the spaces of the source, for the caller to
  // parse.
  EXPECT_EQ(client->getValue("ad_config_android").asString(), R"({"units":[1,2]})");
  EXPECT_EQ(client->getValue("flag").asBool(), true);
  // A null in the source counts as no value at all. This key has no default either, so it reads as
  // missing and is absent from the list of keys below.
  EXPECT_EQ(client->getValue("gone").source(), ValueSource::Static);
  EXPECT_EQ(client->getValue("retry_ad_time").source(), ValueSource::Default) << "defaults fill in the rest";
  EXPECT_EQ(client->getValue("configset_android_1").asString(), "v2");
  // The keys of the active values and of the defaults together, sorted and without duplicates: the
  // 8 defaults plus configset_android_1, flag and path_length_max make 11.
  EXPECT_EQ(client->keys(), (std::vector<std::string>{"ad_config_android", "android_version", "banner_on",
                                                      "configset_android_1", "flag", "hint_radius", "log_facebook",
                                                      "mediation_type", "path_length_max", "retry_ad_delay",
                                                      "retry_ad_time"}));
}

TEST_F(RemoteConfigTest, FetchOverHttpFromALocalServer) {
  ConfigServer config(R"({"mediation_type": 0, "retry_ad_delay": 3.5})");
  engine::nettest::ServerThread server(config.routes());
  // The port is asked from the running server, so no fixed port has to be free on the machine.
  auto client = makeClient("http://127.0.0.1:" + std::to_string(server.port()) + "/config");
  client->setDefaults(kDefaults);

  // An HTTP reply is passed on through the main-thread queue. Calling fetch() and only waiting
  // would hang; fetchAndWait() drains the queue meanwhile.
  const FetchResult result = fetchAndWait(*client);
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(config.hits.load(), 1);
  EXPECT_TRUE(client->activate());
  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 0);
  EXPECT_EQ(client->getValue("retry_ad_delay").asDouble(), 3.5);
}

TEST_F(RemoteConfigTest, ServerAndSourceFailuresSayWhy) {
  ConfigServer broken("boom", 500);
  ConfigServer notJson("<html>");
  ConfigServer array("[1, 2]");
  engine::nettest::ServerThread brokenServer(broken.routes());
  engine::nettest::ServerThread notJsonServer(notJson.routes());
  engine::nettest::ServerThread arrayServer(array.routes());
  const auto url = [](const engine::nettest::ServerThread& s) {
    return "http://127.0.0.1:" + std::to_string(s.port()) + "/config";
  };
  // Each message belongs to a different step: the HTTP status, parsing the reply, the type of its
  // root, opening the file, parsing the file, and having a source at all. The broken file ends in
  // the middle of an object.
  struct Case {
    std::string source;
    std::string message;
  };
  const std::vector<Case> cases = {
      {url(brokenServer), "HTTP 500"},
      {url(notJsonServer), "is not valid JSON"},
      {url(arrayServer), "is not a JSON object"},
      {(data_.path() / "missing.json").string(), "cannot read"},
      {configFile("{\"a\": "), "is not valid JSON"},
      {"", "no remote configuration source is set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The clients of all cases share one data folder. That works because a failed fetch stores
    // nothing, so activate() has nothing to find in any of them.
    auto client = makeClient(c.source);
    client->setDefaults(kDefaults);
    const FetchResult result = fetchAndWait(*client);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failureReason, FetchFailureReason::Error);
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    const FetchInfo info = client->info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.failureReason, FetchFailureReason::Error);
    // The callback and info() must tell the same story, since a caller may look at either one.
    EXPECT_EQ(info.failureMessage, result.message);
    EXPECT_FALSE(client->activate());
    EXPECT_EQ(client->getValue("mediation_type").asInt64(), 1) << "the defaults still serve";
  }
}

// Follows one value through four runs: 1 is the default, 0 comes from the first fetch and 2 from
// the second. A fetched value shows up one run later because each run activates before it fetches.
TEST_F(RemoteConfigTest, AFetchOfOneRunIsActivatedByTheNext) {
  const std::string file = configFile(R"({"mediation_type": 0})");
  double firstFetchTime = 0;
  {  // run 1: fetches, never activates
    auto run = makeClient(file);
    run->setDefaults(kDefaults);
    ASSERT_TRUE(fetchAndWait(*run).success);
    firstFetchTime = run->info().fetchTime;
    EXPECT_EQ(run->getValue("mediation_type").asInt64(), 1);
  }
  // Moves the clock an hour on, so the check in run 2 can tell the stored fetch time from the
  // current time.
  wall_.advance(3600);
  {  // run 2: activates at start, before registering defaults
    auto run = makeClient(file);
    // The status describes this run alone and starts over, while the fetch time comes from the
    // stored values.
    EXPECT_EQ(run->info().lastFetchStatus, LastFetchStatus::NoFetchYet);
    EXPECT_EQ(run->info().fetchTime, firstFetchTime) << "the stored fetch keeps its time";
    EXPECT_EQ(run->getValue("mediation_type").source(), ValueSource::Static) << "not before activation";
    EXPECT_TRUE(run->activate());
    EXPECT_EQ(run->getValue("mediation_type").source(), ValueSource::Remote);
    EXPECT_EQ(run->getValue("mediation_type").asInt64(), 0);
    ::test::writeFile(file, R"({"mediation_type": 2})");
    // The source now says 2. The value read next must still be 0, because storing a new fetch does
    // not touch the active values.
    ASSERT_TRUE(fetchAndWait(*run).success);
    EXPECT_EQ(run->getValue("mediation_type").asInt64(), 0) << "this run's fetch waits for the next start";
  }
  {  // run 3: the values active in run 2 are still active; its fetch activates now
    auto run = makeClient(file);
    EXPECT_EQ(run->getValue("mediation_type").asInt64(), 0);
    EXPECT_TRUE(run->activate());
    EXPECT_EQ(run->getValue("mediation_type").asInt64(), 2);
  }
  {  // run 4: nothing new to activate
    auto run = makeClient(file);
    // Run 3 activated the last stored fetch and made no other, so the stored and the active values
    // are the same and the call reports no change.
    EXPECT_FALSE(run->activate());
    EXPECT_EQ(run->getValue("mediation_type").asInt64(), 2);
  }
}

TEST_F(RemoteConfigTest, ASecondFetchWithinTheCacheExpiryDoesNotAskTheServer) {
  ConfigServer config(R"({"mediation_type": 0})");
  engine::nettest::ServerThread server(config.routes());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/config";
  auto client = makeClient(url);

  // The expiry is the greatest age of the stored values that the caller accepts. Nothing is stored
  // yet, so this call goes to the server in spite of it.
  ASSERT_TRUE(fetchAndWait(*client, 60).success);
  EXPECT_EQ(config.hits.load(), 1);
  const double fetchTime = client->info().fetchTime;

  // The values are 59 seconds old and 60 are allowed, so the next call is answered from the cache.
  wall_.advance(59);
  const FetchResult cached = fetchAndWait(*client, 60);
  EXPECT_TRUE(cached.success);
  EXPECT_TRUE(cached.fromCache);
  EXPECT_EQ(config.hits.load(), 1) << "served from the cache";
  // A cached answer leaves the fetch time alone. If it moved the time forward, frequent calls
  // could keep old values alive for good.
  EXPECT_EQ(client->info().fetchTime, fetchTime);

  EXPECT_TRUE(fetchAndWait(*client, 0).success);
  EXPECT_EQ(config.hits.load(), 2) << "an expiry of 0 always asks";

  // Counted from the second request, which was made just before: 61 seconds exceed the 60 allowed,
  // so a third request goes out.
  wall_.advance(61);
  EXPECT_FALSE(fetchAndWait(*client, 60).fromCache);
  EXPECT_EQ(config.hits.load(), 3);

  client.reset();  // the cache outlives the run
  // The third request is 10 seconds old by now. The new client knows that from the data folder and
  // answers without asking the server.
  wall_.advance(10);
  client = makeClient(url);
  EXPECT_TRUE(fetchAndWait(*client, 60).fromCache);
  EXPECT_EQ(config.hits.load(), 3);
}

TEST_F(RemoteConfigTest, ThrottlingRefusesFetchesBeyondTheLimitUntilTheWindowMoves) {
  RemoteConfigSettings settings;
  // Two fetches are allowed within any 100 seconds. With the first at second 0, the test goes
  // through seconds 0, 10, 20, 30 and 101.
  settings.throttleMaxFetches = 2;
  settings.throttleWindowSeconds = 100;
  auto client = makeClient(configFile(R"({"a": 1})"), settings);
  const double start = wall_();
  ASSERT_TRUE(fetchAndWait(*client).success);
  wall_.advance(10);
  ASSERT_TRUE(fetchAndWait(*client).success);
  wall_.advance(10);
  ASSERT_TRUE(fetchAndWait(*client, 3600).fromCache) << "a cached answer is not throttled";

  wall_.advance(10);
  const FetchResult throttled = fetchAndWait(*client);
  EXPECT_FALSE(throttled.success);
  EXPECT_EQ(throttled.failureReason, FetchFailureReason::Throttled);
  // A place becomes free when the oldest counted fetch leaves the window. That one was made at
  // second 0, so the refusal at second 30 names second 100.
  EXPECT_EQ(throttled.throttledEndTime, start + 100);
  FetchInfo info = client->info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.failureReason, FetchFailureReason::Throttled);
  EXPECT_EQ(info.throttledEndTime, start + 100);
  // A refusal changes the status and the reason but keeps the time of the fetch at second 10,
  // whose values are still the stored ones.
  EXPECT_EQ(info.fetchTime, start + 10) << "the last successful fetch";
  EXPECT_FALSE(fetchAndWait(*client).success) << "a throttled fetch does not free a place";

  // The clock goes from second 30 to 101. The fetch at 0 is now outside the window and the one at
  // 10 is still inside, so one place is free. The next call takes it, and the one after that is
  // refused again.
  wall_.advance(71);  // the first fetch leaves the window
  EXPECT_TRUE(fetchAndWait(*client).success);
  EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(fetchAndWait(*client).failureReason, FetchFailureReason::Throttled);
}

TEST_F(RemoteConfigTest, InjectedFailureFailsAndTheDefaultsStillServe) {
  RemoteConfigSettings settings;
  settings.fetchError = "backend unavailable (sandbox)";
  // The source itself is good and would give 0, so the failure can come from the setting alone,
  // and reading 1 at the end shows that the file's value did not get in.
  auto client = makeClient(configFile(R"({"mediation_type": 0})"), settings);
  client->setDefaults(kDefaults);
  const FetchResult result = fetchAndWait(*client);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.failureReason, FetchFailureReason::Error);
  EXPECT_EQ(result.message, "backend unavailable (sandbox)");
  EXPECT_EQ(client->info().failureMessage, "backend unavailable (sandbox)");
  EXPECT_FALSE(client->activate());
  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 1);
}

TEST_F(RemoteConfigTest, AHangingFetchStaysPendingAndLaterFetchesJoinIt) {
  RemoteConfigSettings settings;
  settings.fetchHang = true;
  ConfigServer config(R"({"a": 1})");
  engine::nettest::ServerThread server(config.routes());
  auto client = makeClient("http://127.0.0.1:" + std::to_string(server.port()) + "/config", settings);
  client->setDefaults(kDefaults);
  std::atomic<int> calls{0};
  client->fetch(0, [&](const FetchResult&) { ++calls; });
  client->fetch(0, [&](const FetchResult&) { ++calls; });
  // Both calls give a completion every chance to run, on this thread and on the worker. Without
  // them a count of 0 could just mean that it was too early.
  queue_->drain();
  client->waitUntilIdle();
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Pending);
  // The hang comes before the request, so the server has not been asked even once.
  EXPECT_EQ(config.hits.load(), 0);
  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 1) << "reads go on while the fetch hangs";
  // The client is ended here by hand, while the counter its callbacks refer to still exists, so
  // that the count can be checked once more afterwards.
  client.reset();  // the abandoned callbacks never run
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(RemoteConfigTest, ADelayedFetchEndsLaterAndAJoiningFetchSharesItsOutcome) {
  RemoteConfigSettings settings;
  settings.fetchDelaySeconds = 0.05;
  ConfigServer config(R"({"a": 1})");
  engine::nettest::ServerThread server(config.routes());
  auto client = makeClient("http://127.0.0.1:" + std::to_string(server.port()) + "/config", settings);
  Mailbox<FetchResult> first;
  Mailbox<FetchResult> second;
  client->fetch(0, [&](const FetchResult& r) { first.put(r); });
  // The fetch counts as pending as soon as fetch() returns. The second call therefore joins it and
  // does not start a request of its own.
  EXPECT_EQ(client->info().lastFetchStatus, LastFetchStatus::Pending);
  client->fetch(0, [&](const FetchResult& r) { second.put(r); });
  ASSERT_TRUE(engine::nettest::drainUntil(*queue_, [&] { return first.has() && second.has(); }));
  EXPECT_TRUE(first.wait()->success);
  EXPECT_TRUE(second.wait()->success);
  EXPECT_EQ(config.hits.load(), 1) << "the joining fetch must not ask again";

  settings.fetchDelaySeconds = 3600;  // far beyond the test: still pending when the client goes
  auto slow = makeClient(configFile(R"({"a": 1})"), settings);
  std::atomic<int> calls{0};
  slow->fetch(0, [&](const FetchResult&) { ++calls; });
  // A fetch that waits for its delay does not count as work in progress, so this returns at once
  // and not after an hour.
  slow->waitUntilIdle();
  EXPECT_EQ(slow->info().lastFetchStatus, LastFetchStatus::Pending);
  slow.reset();
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(RemoteConfigTest, OfflineFailsWithAReasonButTheCacheStillAnswers) {
  const std::string file = configFile(R"({"a": 1})");
  auto client = makeClient(file);
  client->setDefaults(kDefaults);
  online_ = false;
  // The expiry of 60 is of no help yet, since nothing is stored. The source is a plain file, so
  // being offline stops file sources as well as HTTP ones.
  const FetchResult offline = fetchAndWait(*client, 60);
  EXPECT_FALSE(offline.success);
  EXPECT_EQ(offline.failureReason, FetchFailureReason::Error);
  EXPECT_EQ(offline.message, "network unreachable (offline)");
  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 1);

  online_ = true;
  ASSERT_TRUE(fetchAndWait(*client, 60).success);
  online_ = false;
  // The stored values are considered before the network, so a fresh enough cache answers although
  // the device is offline.
  EXPECT_TRUE(fetchAndWait(*client, 60).fromCache);
}

TEST_F(RemoteConfigTest, AnHttpSourceWithoutAMainThreadQueueFails) {
  ConfigServer config(R"({"a": 1})");
  engine::nettest::ServerThread server(config.routes());
  auto o = options("http://127.0.0.1:" + std::to_string(server.port()) + "/config");
  // An HTTP source needs this queue to complete, so without one the fetch has to fail with a
  // reason and not stay pending. The failure reaches the callback by another way than the queue.
  o.mainQueue = nullptr;
  RemoteConfigClient client(o);
  const FetchResult result = fetchAndWait(client);
  EXPECT_FALSE(result.success);
  EXPECT_NE(result.message.find("no HTTP client"), std::string::npos) << result.message;
}

TEST_F(RemoteConfigTest, ABadCacheExpiryFailsTheFetch) {
  auto client = makeClient(configFile("{}"));
  // NaN needs a case of its own because comparisons with it are false: a check for "less than 0"
  // alone would let it through.
  for (double expiry : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
    const FetchResult r = fetchAndWait(*client, expiry);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "the cache expiry must be 0 or more seconds");
  }
}

TEST_F(RemoteConfigTest, ACallbackMayFetchAgainAndReadsRunBesideTheWorker) {
  const std::string file = configFile(R"({"mediation_type": 0})");
  auto client = makeClient(file);
  client->setDefaults(kDefaults);
  // Nothing has been fetched, so this has no effect yet. The fetched 0 becomes active inside the
  // callback below.
  client->activate();
  Mailbox<FetchResult> second;
  // The callback runs on the worker and calls back into the client. If the client held an ordinary
  // mutex while running callbacks, activate() or the inner fetch() would block forever.
  client->fetch(0, [&](const FetchResult&) {
    client->activate();
    client->fetch(0, [&](const FetchResult& r) { second.put(r); });
  });
  // Reads on this thread while the worker completes both fetches (at least
  // one, however fast the worker is; ThreadSanitizer watches the overlap).
  do {
    (void)client->getValue("mediation_type").asInt64();
    (void)client->info();
  } while (!second.has());
  EXPECT_TRUE(second.wait()->success);
  // The first callback activated the fetched values before it started the second fetch, so they
  // are in effect once the second one has ended.
  EXPECT_EQ(client->getValue("mediation_type").asInt64(), 0);
}

TEST_F(RemoteConfigTest, MalformedStoredValuesAreSetAsideWithAWarning) {
  // Both files are written before the client exists, because stored values are read at
  // construction. One is valid JSON with a number of the wrong type; the other is 100000 opening
  // brackets, which must be refused for its depth and not followed down until the stack runs out.
  const auto folder = data_.path() / "remote_config";
  ::test::writeFile(folder / "fetched.json", R"({"fetch_number": "x"})");
  ::test::writeFile(folder / "active.json", std::string(100000, '['));
  auto client = makeClient(configFile(R"({"a": "1"})"));
  EXPECT_TRUE(console_.contains(engine::LogLevel::Warning,
                                "fetched.json has no whole \"fetch_number\"; set aside as fetched.json.unreadable"));
  EXPECT_TRUE(console_.contains(engine::LogLevel::Warning, "active.json does not read (nested deeper"));
  EXPECT_EQ(::test::readFile(folder / "fetched.json.unreadable"), R"({"fetch_number": "x"})");
  EXPECT_TRUE(std::filesystem::exists(folder / "active.json.unreadable"));
  // With both files set aside nothing is stored, so there is nothing to activate. The fetch after
  // it shows that the client can store and activate new values in the same folder.
  EXPECT_FALSE(client->activate());
  ASSERT_TRUE(fetchAndWait(*client).success);
  EXPECT_TRUE(client->activate());
  EXPECT_EQ(client->getValue("a").asInt64(), 1);
}

}  // namespace
}  // namespace platform
