/*
 * Checks who owns the analytics clients and how long they live. AnalyticsServices::Current() makes
 * the services on first use and hangs them on a scene object, and they end with that object or
 * with the World. If the World already offers clients, the services borrow them and leave them in
 * place when they go. A sink taken from the services can be kept longer than they last, and then
 * its calls return no value.
 */
#include "analytics/analytics_services.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/scene_object.h"
#include "platform/analytics_services.h"
#include "platform/dependency_checker.h"
#include "tests/analytics/bridge_fixture.h"

namespace ink {
namespace {

class AnalyticsServicesTest : public test::BridgeFixture {};

TEST_F(AnalyticsServicesTest, MadeOnDemandFromThePlatformSettingsAndEndingWithTheWorld) {
  // The sandbox is set before the restart so that the new World is built with it; the unusual
  // status checked below proves that it was.
  setSandbox(R"({"dependencies": {"status": "unavailable_missing", "repairable": false}})");
  restartApp();
  AnalyticsServices* services = AnalyticsServices::Current();
  ASSERT_NE(services, nullptr);
  EXPECT_TRUE(services->ownsClients());
  EXPECT_EQ(AnalyticsServices::Current(), services);
  EXPECT_EQ(world().service<platform::RemoteConfigClient>(), services->remoteConfig());
  engine::SceneObject* holder = world().find("AnalyticsServices");
  ASSERT_NE(holder, nullptr);

  // The status arrives through a callback, so the mailbox waits for it.
  platform::test::Mailbox<platform::DependencyStatus> status;
  services->dependencies()->checkDependencies([&](platform::DependencyStatus s) { status.put(s); });
  EXPECT_EQ(status.wait(), platform::DependencyStatus::UnavailableMissing) << "the sandbox is the World's";

  loadScene("Showcase");  // whatever scene: the services survive scene loads
  EXPECT_EQ(AnalyticsServices::Current(), services);

  world().destroyImmediate(*holder);
  // The World is asked directly because AnalyticsServices::Current() would make new services and
  // hide the removal.
  EXPECT_EQ(world().service<platform::RemoteConfigClient>(), nullptr);
  EXPECT_EQ(world().service<AnalyticsServices>(), nullptr);
}

TEST_F(AnalyticsServicesTest, UsesTheClientsTheWorldAlreadyOffers) {
  platform::PlatformSettings settings;
  platform::AnalyticsServices own(world(), settings);
  {
    // Declared in an inner scope so that it ends before the clients it borrows, which are then
    // checked once more.
    AnalyticsServices services(world());
    EXPECT_FALSE(services.ownsClients());
    EXPECT_EQ(services.analytics(), &own.analytics());
    EXPECT_EQ(services.remoteConfig(), &own.remoteConfig());
    EXPECT_EQ(AnalyticsServices::Current(), &services);
  }
  EXPECT_EQ(world().service<platform::AnalyticsClient>(), &own.analytics()) << "borrowed clients stay offered";
}

TEST_F(AnalyticsServicesTest, ASinkLogsFromAnyThreadAndGoesQuietWithTheServices) {
  AnalyticsSink sink = AnalyticsSink::Current();
  ASSERT_TRUE(sink.connected());
  // The thread gets its own copy of the sink, and both copies log at the same time.
  std::thread worker([sink] {
    for (int i = 0; i < 20; ++i) {
      sink.LogEvent("lv_start", {{"lv_cur", i}, {"time_in_level", 1.5}, {"button_name", "hint_by_ads"}});
      sink.SetUserProperty("last_event", "lv_start");
    }
  });
  for (int i = 0; i < 20; ++i) sink.LogEvent("draw_fail", {{"lv_cur", i}});
  // The worker must finish before the events are counted: 20 from each thread make 40.
  worker.join();
  const auto events = analyticsEvents();
  ASSERT_EQ(events.size(), 40u);
  for (const auto& event : events) {
    // The parameter count shows that events from the two threads were not mixed: three for
    // lv_start, one for draw_fail.
    EXPECT_EQ(event["params"].size(), event["name"] == "lv_start" ? 3u : 1u) << event.dump();
  }

  restartApp();  // the World, and the services made for it, are gone
  EXPECT_FALSE(sink.connected());
  EXPECT_FALSE(sink.LogEvent("lv_start").has_value());
  EXPECT_FALSE(sink.SetUserId("someone").has_value());
  EXPECT_FALSE(AnalyticsSink().connected());
}

}  // namespace
}  // namespace ink
