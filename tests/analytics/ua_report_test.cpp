// The user-acquisition report end to end against the development server:
// posted once per installation across restarts, retried after a failure,
// and the reporter's token kept out of the console and the data folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_components.h"
#include "analytics/my_adjust.h"
#include "analytics/orlen_game_ua.h"
#include "analytics/ua_constants.h"
#include "analytics/ua_network.h"
#include "engine/net/http_client.h"
#include "engine/prefs/pref_store.h"
#include "platform/attribution_client.h"
#include "tests/support/devserver_process.h"
#include "tests/support/engine_fixture.h"
#include "utils/dev_overrides.h"

namespace {

using ink::OrlenGameUA;
using ink::UAConstants;

// The server keeps running while restart replaces the world and the client, so its file collects
// the posts of all runs in a test. It has its own folder, apart from dataDir(), which keeps its
// copy of the token out of the scan for leaks.
class UAReportTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp at once, but TearDown still runs, so it has to cope with no client and
    // no server.
    if (!ink::DevOverrides::ALLOWED) GTEST_SKIP() << "needs a build with -DINK_DEV_OVERRIDES=ON (the local server's address)";
    config_ = ink::UAServerConfig::Load(world()).value();
    test::DevServerOptions options;
    // The server is given the token the reporter will send, so that it accepts the posts.
    options.token = config_.token;
    options.dataDir = serverDir_.path() / "data";
    options.logFile = serverDir_.path() / "devserver.log";
    server_ = std::make_unique<test::DevServerProcess>(std::move(options));
    ASSERT_TRUE(server_->start()) << server_->error();
    // The address is read only once the server is up, and is set before any test calls InitSDK.
    // config_ was loaded earlier and is used only for its token.
    setenv(ink::UAServerConfig::BASE_URL_ENV, server_->baseUrl().c_str(), 1);
    prepareWorld();
  }
  void TearDown() override {
    client_.reset();
    // The environment belongs to the whole process, so a variable left set would point later tests
    // at a stopped server.
    unsetenv(ink::UAServerConfig::BASE_URL_ENV);
  }

  // What a start-up does: services, then the reporter's InitSDK.
  void prepareWorld() {
    ink::RegisterAnalyticsComponents(world().registry());
    platform::AttributionOptions options;
    // The client keeps its files in the application's data folder, so the leak scan covers them as
    // well.
    options.dataFolder = dataDir();
    options.advertisingId = "gaid-42";
    // The old client is gone before a new one is made on the same folder.
    client_.reset();
    client_ = std::make_unique<platform::AttributionClient>(std::move(options));
    // The world gets a plain pointer and client_ stays the owner, so each new client has to be
    // registered again.
    world().setService<platform::AttributionClient>(client_.get());
  }
  void restart() {
    client_.reset();
    boot(defaultOptions());
    prepareWorld();
  }
  void init() { OrlenGameUA::getInstance()->InitSDK(OrlenGameUA::GAME_ID, config_.token); }

  engine::PrefStore& prefs() { return *world().service<engine::PrefStore>(); }

  // Runs frames until `done` holds (bounded; replies come in real time).
  bool runUntil(const std::function<bool()>& done) {
    // 3000 rounds with a 2 ms pause allow at least six seconds before giving up.
    for (int i = 0; i < 3000; ++i) {
      if (done()) return true;
      runFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Catches a condition that was met by the very last frame.
    return done();
  }
  bool waitForReply() {
    // Only replies after this point count. Call it straight after the trigger, with no frames in
    // between, or the reply may already be included.
    const size_t before = replies();
    return runUntil([&] { return replies() > before; });
  }
  // A success and a failure each count as a reply, so the caller still has to check which one
  // came.
  size_t replies() {
    return console().count("UASDK Received: ") + console().count("UASDK Error While Sending: ");
  }

  std::vector<nlohmann::json> received() {
    std::vector<nlohmann::json> out;
    // Read afresh on each call. A file that does not exist yet gives no lines and so an empty
    // list.
    std::ifstream in(serverDir_.path() / "data" / "user_acquisition.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Fields not set here stay absent, so they appear as null in the record's raw data.
  static platform::Attribution campaign(const char* name) {
    platform::Attribution a;
    a.adid = "adid-1";
    a.network = "Facebook";
    a.campaign = name;
    a.trackerName = "Facebook::" + std::string(name);
    return a;
  }

  // Changes the status the server answers with: 500 makes reports fail until 200 is set again.
  // Returns only after the server has confirmed, so a report sent next meets the new status.
  void setStatus(int status) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = server_->baseUrl() + "/control/status";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{\"status\":" + std::to_string(status) + "}";
    std::optional<long> answered;
    world().service<engine::HttpClient>()->send(std::move(request),
                                                [&](engine::HttpResponse r) { answered = r.status; });
    ASSERT_TRUE(runUntil([&] { return answered.has_value(); }));
    ASSERT_EQ(*answered, 200);
  }

  test::TempDir serverDir_{"ink-ua-server"};
  ink::UAServerConfig config_;
  std::unique_ptr<test::DevServerProcess> server_;
  std::unique_ptr<platform::AttributionClient> client_;
};

TEST_F(UAReportTest, RecordIsStoredAndPostedOnceAcrossRestarts) {
  init();
  ink::MyAdjust::AttributionChangedCallback(campaign("spring"));
  // The advertising id comes from the client, then the post.
  ASSERT_TRUE(waitForReply());
  EXPECT_EQ(prefs().getString(UAConstants::UA_ADVERTISING_ID), "gaid-42");
  const std::string stored = prefs().getString(UAConstants::UA_SAVED_GAME_USER);
  // The raw data is JSON inside a JSON string, so its quotes are escaped once in the stored text
  // and once more in this literal.
  EXPECT_EQ(stored,
            "{\"gameId\":\"ink_trail\",\"userId\":\"gaid-42\",\"network\":\"Facebook\",\"campaign\":\"spring\","
            "\"adgroup\":\"\",\"creative\":\"\",\"platform\":\"android\",\"source\":\"Adjust\",\"rawData\":"
            "\"{\\\"adid\\\":\\\"adid-1\\\",\\\"network\\\":\\\"Facebook\\\",\\\"adgroup\\\":null,\\\"campaign\\\":"
            "\\\"spring\\\",\\\"creative\\\":null,\\\"clickLabel\\\":null,\\\"trackerName\\\":\\\"Facebook::spring\\\","
            "\\\"trackerToken\\\":null,\\\"costType\\\":null,\\\"costAmount\\\":\\\"\\\",\\\"costCurrency\\\":null}\"}");
  EXPECT_EQ(prefs().getInt(UAConstants::UA_SENT_TO_SERVER), 1);
  auto posts = received();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["game_id"], "ink_trail");
  // Parsing and dumping both sides gives them the same key order and spacing, so only the content
  // is compared.
  EXPECT_EQ(posts[0]["record"].dump(), nlohmann::json::parse(stored).dump());

  // Next run: InitSDK checks again but nothing more is posted.
  restart();
  EXPECT_EQ(prefs().getInt(UAConstants::UA_SENT_TO_SERVER), 1);
  init();
  // A second attribution replaces the record without a request.
  console().clear();
  ink::MyAdjust::AttributionChangedCallback(campaign("summer"));
  // Enough frames for an unwanted request to be started and logged.
  runFrames(30);
  EXPECT_NE(prefs().getString(UAConstants::UA_SAVED_GAME_USER).find("\"campaign\":\"summer\""), std::string::npos);
  EXPECT_FALSE(console().contains("UASDK"));
  EXPECT_EQ(received().size(), 1u);
}

TEST_F(UAReportTest, FailedPostLeavesTheMarkAndTheNextRunPostsAgain) {
  setStatus(500);
  // Must be stored before the attribution arrives, because the record takes its userId from here.
  prefs().setString(UAConstants::UA_ADVERTISING_ID, "stored-id");
  init();
  ink::MyAdjust::AttributionChangedCallback(campaign("spring"));
  // With the id stored, the record is built at once, without the client.
  EXPECT_NE(prefs().getString(UAConstants::UA_SAVED_GAME_USER).find("\"userId\":\"stored-id\""), std::string::npos);
  ASSERT_TRUE(waitForReply());
  EXPECT_TRUE(console().contains("UASDK Error While Sending: "));
  // The mark is set only after a successful post; it is what makes the next run try again.
  EXPECT_EQ(prefs().getInt(UAConstants::UA_SENT_TO_SERVER), 0);
  EXPECT_TRUE(received().empty());

  setStatus(200);
  restart();
  // No attribution is reported in this run: InitSDK alone finds the stored, unsent record and
  // posts it.
  init();
  ASSERT_TRUE(waitForReply());
  EXPECT_EQ(prefs().getInt(UAConstants::UA_SENT_TO_SERVER), 1);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0]["record"]["userId"], "stored-id");
}

TEST_F(UAReportTest, EmptyStoredRecordReportsFailureWithoutRequest) {
  init();
  std::optional<bool> result;
  ink::UANetwork::SendGameUser([&](bool ok) { result = ok; });
  // No frame has run, so the callback must have been called within SendGameUser itself.
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_FALSE(console().contains("UASDK"));
}

TEST_F(UAReportTest, TokenIsNeverInConsoleLinesNorInDataFiles) {
  // A refused token and a failing status both make log lines worth checking.
  setStatus(500);
  init();
  ink::MyAdjust::AttributionChangedCallback(campaign("spring"));
  ASSERT_TRUE(waitForReply());
  setStatus(200);
  // The failed post left the mark at 0, so this second attribution is posted within the same run.
  ink::MyAdjust::AttributionChangedCallback(campaign("summer"));
  ASSERT_TRUE(waitForReply());
  ASSERT_EQ(prefs().getInt(UAConstants::UA_SENT_TO_SERVER), 1);
  // Writes pending preferences to disk, or the scan below could miss them.
  prefs().flush();

  const std::string token = config_.token;
  // An empty token would be found in every text and make the searches below meaningless.
  ASSERT_FALSE(token.empty());
  for (const auto& line : console().lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
    if (!entry.is_regular_file()) continue;
    // Binary mode compares the bytes as they are on disk.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str().find(token), std::string::npos) << entry.path();
  }
}

TEST_F(UAReportTest, StartAdjustConfiguresAndStartsTheClient) {
  ASSERT_TRUE(ink::MyAdjust::StartAdjust());
  ink::MyAdjust::StopAdjust();
  // Still true after StopAdjust, which does not undo the client's start.
  EXPECT_TRUE(client_->started());
  std::ifstream in(client_->startFile());
  nlohmann::json start = nlohmann::json::parse(in);
  EXPECT_EQ(start["environment"], "production");
  EXPECT_EQ(start["log_level"], "debug");
  EXPECT_EQ(start["allow_suppress_log_level"], true);
  EXPECT_EQ(start["event_buffering"], true);
  EXPECT_DOUBLE_EQ(start["delay_start_seconds"].get<double>(), 3.5);
  EXPECT_EQ(start["attribution_changed_handler"], "Adjust");
  // Only the presence of the secret is checked, so its value need not appear in the test.
  EXPECT_EQ(start["app_secret_set"], true);
}

// A callback without an attribution must neither store a record nor log one.
TEST_F(UAReportTest, NoAttributionRecordsNothing) {
  ink::MyAdjust::AttributionChangedCallback(std::nullopt);
  runFrames(5);
  EXPECT_TRUE(prefs().getString(UAConstants::UA_SAVED_GAME_USER).empty());
  EXPECT_FALSE(console().contains("Record UA"));
}

}  // namespace
