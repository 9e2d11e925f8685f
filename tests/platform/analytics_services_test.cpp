/*
 * Checks that AnalyticsServices offers its clients through the World for as long as it lives, and
 * that they use the given settings, the World's data folder and its Device. Answers come through
 * callbacks, so each is collected in a Mailbox and waited for.
 */
#include "platform/analytics_services.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::Mailbox;

class AnalyticsServicesTest : public ::test::WorldFixture {};

TEST_F(AnalyticsServicesTest, OffersTheClientsAsWorldServicesOnTheDeviceDataFolder) {
  PlatformSettings settings;
  // Must be set before the services are built, since the settings are handed over in the
  // constructor.
  settings.sandbox = Sandbox::parse(R"({"dependencies": {"status": "unavailable_missing"}})");
  const auto file = dataDir() / "server.json";
  ::test::writeFile(file, R"({"mediation_type": 0})");
  settings.remoteConfigSource = file.string();
  {
    // The inner scope ends the services before the World, so that the lookups after it can show
    // that they were withdrawn.
    AnalyticsServices services(world(), settings);
    ASSERT_EQ(world().service<AnalyticsClient>(), &services.analytics());
    ASSERT_EQ(world().service<RemoteConfigClient>(), &services.remoteConfig());
    ASSERT_EQ(world().service<CrashReporter>(), &services.crashReporter());
    ASSERT_EQ(world().service<DependencyChecker>(), &services.dependencies());

    services.analytics().logEvent("lv_start");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "analytics" / "events.jsonl"));

    Mailbox<DependencyStatus> status;
    services.dependencies().checkDependencies([&](DependencyStatus s) { status.put(s); });
    EXPECT_EQ(status.wait(), DependencyStatus::UnavailableMissing) << "the sandbox section is applied";

    // Changed after construction, so the client has to ask the Device at each fetch and not keep
    // an earlier answer.
    world().device().setReachability(engine::NetworkReachability::NotReachable);
    Mailbox<FetchResult> offline;
    services.remoteConfig().fetch(0, [&](const FetchResult& r) { offline.put(r); });
    EXPECT_EQ(offline.wait()->message, "network unreachable (offline)") << "the Device's reachability counts";

    world().device().setReachability(engine::NetworkReachability::ViaCarrier);
    Mailbox<FetchResult> online;
    services.remoteConfig().fetch(0, [&](const FetchResult& r) { online.put(r); });
    EXPECT_TRUE(online.wait()->success);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "remote_config" / "fetched.json"));
  }
  EXPECT_EQ(world().service<AnalyticsClient>(), nullptr);
  EXPECT_EQ(world().service<RemoteConfigClient>(), nullptr);
}

}  // namespace
}  // namespace platform
