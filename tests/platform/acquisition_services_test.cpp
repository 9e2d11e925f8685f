/*
 * Builds the acquisition services from sandbox settings and checks that the world offers their
 * three clients for as long as the services object lives. The attribution answer is followed from
 * the client's worker, through the main thread queue, to the frame that runs it.
 */
#include "platform/acquisition_services.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::Mailbox;

class AcquisitionServicesTest : public ::test::WorldFixture {};

TEST_F(AcquisitionServicesTest, OffersTheClientsAsWorldServicesOnTheDevice) {
  PlatformSettings settings;
  settings.sandbox = Sandbox::parse(R"({"attribution": {"record": {"campaign": "Summer"}}, "social": {"enabled": true}})");
  {
    // The inner block ends the life of the services, so the lookups after it can show that the
    // world no longer offers the clients.
    AcquisitionServices services(world(), settings);
    ASSERT_EQ(world().service<AttributionClient>(), &services.attribution());
    ASSERT_EQ(world().service<SocialClient>(), &services.social());
    ASSERT_EQ(world().service<PushClient>(), &services.push());
    EXPECT_FALSE(services.push().started()) << "the game starts it too";
    EXPECT_TRUE(services.social().isInitialized()) << "the social section is applied";
    EXPECT_FALSE(services.attribution().started()) << "the game starts it";

    Mailbox<std::string> id;
    services.attribution().getAdvertisingId([&](const std::string& v) { id.put(v); });
    EXPECT_EQ(id.wait(), world().device().advertisingId());

    // The handler answers on the client's worker; the game hands it to the main thread.
    std::optional<Attribution> received;
    AttributionConfig config("app-token-1", AttributionEnvironment::Sandbox);
    // The handler holds the queue weakly, so it neither keeps it alive nor posts to one that is
    // gone.
    config.setAttributionChangedHandler([queue = std::weak_ptr(world().mainThreadQueue()), &received](
                                            const Attribution& a) {
      if (auto q = queue.lock()) q->post([a, &received] { received = a; });
    });
    ASSERT_TRUE(services.attribution().start(config));
    // Waiting for the worker first makes the next check meaningful: the answer has been posted by
    // then, and only the missing frame holds it back.
    services.attribution().waitUntilIdle();
    EXPECT_FALSE(received) << "not before the main thread's turn";
    runFrames(1);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->campaign, "Summer") << "the attribution section is applied";
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "attribution" / "state.json"));
  }
  EXPECT_EQ(world().service<AttributionClient>(), nullptr);
  EXPECT_EQ(world().service<SocialClient>(), nullptr);
  EXPECT_EQ(world().service<PushClient>(), nullptr);
}

}  // namespace
}  // namespace platform
