/*
 * These tests drive a crash reporter that writes one JSON object per line to a reports file, then
 * read that file back and check its content. The fixture gives the reporter a temporary directory
 * and a clock fixed at 2.5, so a report can be compared as a whole. Breadcrumbs, keys and the user
 * id set on the reporter appear in reports recorded after them, which makes the order of calls
 * part of each test.
 */
#include "platform/crash_reporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/console.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::readLines;

class CrashReporterTest : public ::testing::Test {
 protected:
  std::unique_ptr<CrashReporter> makeReporter(CrashSettings settings = {}) {
    return std::make_unique<CrashReporter>(data_.path(), settings, [] { return 2.5; });
  }
  ::test::TempDir data_{"ink-crash"};
  engine::ConsoleCapture console_;
};

TEST_F(CrashReporterTest, NonFatalReportsCarryMessageContextBreadcrumbsAndKeys) {
  auto reporter = makeReporter();
  reporter->recordNonFatal("LoadConfigs failed", "AdMediationMgr::LoadConfigs");
  reporter->log("loading ads config");
  reporter->setCustomKey("mediation_type", "0");
  reporter->setUserId("device-1");
  // The context contains a newline. It has to be escaped in the file, because readLines splits on
  // raw newlines and would throw while parsing half an object.
  reporter->recordException(std::invalid_argument("bad unit id"), "MyAdsManager::LoadAdsConfig\n  at start-up");

  const auto reports = readLines(reporter->reportsFile());
  ASSERT_EQ(reports.size(), 2u);
  // This report was recorded before any breadcrumb, key or user id was set, so those fields must
  // be present but empty. Comparing the whole object also catches an added or missing field.
  EXPECT_EQ(reports[0], nlohmann::json::parse(R"({"t": 2.5, "type": "non_fatal", "exception": "",
      "message": "LoadConfigs failed", "context": "AdMediationMgr::LoadConfigs", "user_id": null,
      "logs": [], "keys": {}})"));
  EXPECT_EQ(reports[1]["exception"], "std::invalid_argument");
  EXPECT_EQ(reports[1]["message"], "bad unit id");
  EXPECT_EQ(reports[1]["context"], "MyAdsManager::LoadAdsConfig\n  at start-up");
  EXPECT_EQ(reports[1]["logs"], nlohmann::json::parse(R"(["loading ads config"])"));
  EXPECT_EQ(reports[1]["keys"], nlohmann::json::parse(R"({"mediation_type": "0"})"));
  EXPECT_EQ(reports[1]["user_id"], "device-1");
  EXPECT_EQ(reporter->reportCount(), 2u);
  EXPECT_TRUE(console_.contains(engine::LogLevel::Warning, "CrashReporter: non-fatal: bad unit id"));
}

TEST_F(CrashReporterTest, BreadcrumbsAndKeysStayWithinTheirLimits) {
  auto reporter = makeReporter();
  const std::string line(1000, 'x');
  for (int i = 0; i < 100; ++i) reporter->log(std::to_string(i) + line);
  for (size_t i = 0; i < CrashReporter::MAX_CUSTOM_KEYS + 5; ++i) reporter->setCustomKey("k" + std::to_string(i), "v");
  // k0 is among the first keys stored, so it can still be overwritten when the table is full; its
  // 5000 characters are cut to MAX_KEY_TEXT.
  reporter->setCustomKey("k0", std::string(5000, 'v'));
  // The byte FF never occurs in valid UTF-8. The report must still come out as a line that parses.
  reporter->recordNonFatal("m", "\xFF not UTF-8");
  const auto reports = readLines(reporter->reportsFile());
  ASSERT_EQ(reports.size(), 1u);
  size_t bytes = 0;
  for (const auto& l : reports[0]["logs"]) bytes += l.get<std::string>().size();
  EXPECT_LE(bytes, CrashReporter::MAX_LOG_BYTES);
  EXPECT_EQ(reports[0]["logs"].back().get<std::string>().substr(0, 2), "99") << "the newest lines are kept";
  EXPECT_EQ(reports[0]["keys"].size(), CrashReporter::MAX_CUSTOM_KEYS);
  EXPECT_EQ(reports[0]["keys"]["k0"].get<std::string>().size(), CrashReporter::MAX_KEY_TEXT);
  // Five keys are over the limit, yet the warning is given once.
  EXPECT_EQ(console_.count("further keys are ignored"), 1u);
}

TEST_F(CrashReporterTest, CollectionOffRecordsNothing) {
  CrashSettings off;
  off.collectionEnabled = false;
  auto reporter = makeReporter(off);
  reporter->recordNonFatal("ignored");
  EXPECT_TRUE(readLines(reporter->reportsFile()).empty());
  reporter->setCrashCollectionEnabled(true);
  reporter->recordNonFatal("kept");
  // Exactly one line also shows that the report refused earlier was not held back and written
  // later.
  EXPECT_EQ(readLines(reporter->reportsFile()).size(), 1u);
}

TEST_F(CrashReporterTest, ReportsFromManyThreadsAreWholeLines) {
  auto reporter = makeReporter();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while earlier threads run; reporter is
    // shared by reference and outlives the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        reporter->log("t" + std::to_string(t));
        reporter->recordNonFatal("thread " + std::to_string(t), std::to_string(i));
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto reports = readLines(reporter->reportsFile());  // each line parses
  EXPECT_EQ(reports.size(), 200u);
  EXPECT_EQ(reporter->reportCount(), 200u);
}

}  // namespace
}  // namespace platform
