// Push registration: the manager starts the push client when it starts,
// and each reported subscription change stores the user id and hands the
// push token to attribution, on the main thread.

#include "analytics/one_signal_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analytics/analytics_components.h"
#include "analytics/game_player_prefs.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "platform/acquisition_services.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/engine_fixture.h"
#include "utils/constants.h"

namespace {

using ink::GamePlayerPrefs;
using ink::OneSignalManager;
using platform::test::readJson;

// Each test begins with freshly built services on the fixture's world. The settings belong to the
// test object, not to the services, so a sandbox chosen by setPushSandbox stays in force across
// restartApp.
class OneSignalManagerTest : public test::EngineFixture {
 protected:
  void SetUp() override { install(); }
  void TearDown() override { services_.reset(); }

  // The sandbox of the next (re)start; the registration comes at once.
  void setPushSandbox(const std::string& section) {
    // The section is pasted in as JSON text, so it must be a complete value: {"never_register":
    // true} gives {"push": {"never_register": true}}. The whole sandbox is replaced, so a test
    // that still wants the delayed registration has to repeat registration_delay_seconds.
    settings_.sandbox = platform::Sandbox::parse("{\"push\": " + section + "}");
    install();
  }
  void restartApp() {
    // The services were made for the current world, so they go before boot brings up the next one.
    services_.reset();
    boot(defaultOptions());
    install();
  }

  platform::PushClient& push() { return services_->push(); }
  platform::AttributionClient& attribution() { return services_->attribution(); }

  // What the start-up scene does, then the frame in which the component starts.
  OneSignalManager* startManager() {
    OneSignalManager* manager = OneSignalManager::getInstance();
    manager->Init();
    runFrames(1);
    return manager;
  }
  // Lets the client's worker report what is due, then the main thread run it.
  void deliver() {
    // Makes the delayed registration due without waiting out its 30 seconds. Its effects on the
    // preferences and on attribution appear only in the frame after it.
    push().runScheduledNow();
    runFrames(1);
  }

  std::string storedUserId() { return GamePlayerPrefs::GetOneSignalUserID(); }

 private:
  void install() {
    // Without this reset, the assignment below would build the new services before destroying the
    // old ones, and both would exist on one world for a moment.
    services_.reset();
    // setPushSandbox comes here a second time on the same world, so registering the components
    // again has to stay harmless.
    ink::RegisterAnalyticsComponents(world().registry());
    services_ = std::make_unique<platform::AcquisitionServices>(world(), settings_);
  }

  // The delay leaves a test room to look at the state before registration; deliver or
  // runScheduledNow then brings it about.
  platform::PlatformSettings settings_{platform::Sandbox::parse(R"({"push": {"registration_delay_seconds": 30}})"),
                                       {}};
  std::unique_ptr<platform::AcquisitionServices> services_;
};

TEST_F(OneSignalManagerTest, StartsWithTheComponentAndHandsTheTokenToAttributionOnTheMainThread) {
  OneSignalManager* manager = OneSignalManager::getInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject().name(), "OneSignalManager");
  manager->Init();
  // The flag is static and outlives a test. Init clears it, so this holds whatever an earlier test
  // left behind.
  EXPECT_FALSE(OneSignalManager::is_initialized);
  EXPECT_FALSE(push().started()) << "the client starts with the component, after the creating call";
  runFrames(1);
  EXPECT_TRUE(push().started());
  EXPECT_TRUE(OneSignalManager::is_initialized);
  const nlohmann::json start = readJson(push().startFile());
  EXPECT_EQ(start["app_id"], "sandbox-onesignal-app-id") << "the build configuration's OneSignalKey";
  EXPECT_EQ(start["sender_number"], nullptr);
  EXPECT_EQ(start["notification_received_handler"], true);
  EXPECT_EQ(start["notification_opened_handler"], true);
  EXPECT_EQ(start["in_focus_displaying"], "notification");
  EXPECT_EQ(start["subscription_observers"], 1);
  EXPECT_FALSE(manager->LastIdReport()) << "no stored id to report at start";

  // The two halves of deliver are run separately here, so that the state between the client's
  // report and the main thread's turn can be checked.
  push().runScheduledNow();
  EXPECT_EQ(storedUserId(), "") << "not before the main thread's turn";
  EXPECT_FALSE(attribution().pushToken());
  runFrames(1);

  const platform::PushSubscriptionState state = push().subscriptionState();
  ASSERT_TRUE(state.subscribed);
  EXPECT_EQ(storedUserId(), state.userId);
  EXPECT_EQ(attribution().pushToken(), state.pushToken);
  EXPECT_EQ(readJson(attribution().stateFile())["push_token"], state.pushToken)
      << "the attribution records show the hand-off";
  // Rebuilds the change the manager was told of, from an empty state to the registered one, so
  // that its text can be compared with the logged line.
  const platform::PushSubscriptionStateChanges changes{{}, state};
  for (const std::string& line :
       {"OneSignal_stateChanges: " + changes.toString(), "OneSignal_stateChanges.to.userId: " + state.userId,
        "OneSignal_stateChanges.to.pushToken: " + state.pushToken, std::string("OneSignal_stateChanges.to.subscribed: True"),
        "OneSignal push token: " + state.pushToken}) {
    // Exactly one of each line shows that the change was handled once, by a single observer.
    EXPECT_EQ(console().count(line), 1u) << line;
  }
  ASSERT_TRUE(manager->LastIdReport());
  EXPECT_EQ(manager->LastIdReport()->fields,
            (std::vector<std::pair<std::string, std::string>>{{"one_signal_key", state.userId}}));

  // The next start: the same user id, nothing new to report.
  restartApp();
  // Drops earlier lines so that the zero count below speaks of the second run alone.
  console().clear();
  startManager();
  deliver();
  EXPECT_EQ(push().subscriptionState(), state);
  EXPECT_EQ(storedUserId(), state.userId);
  // The client came back with its subscription intact, so there is no change to observe. The id
  // report checked next can therefore only come from the manager's start.
  EXPECT_EQ(console().count("OneSignal_stateChanges: "), 0u);
  ASSERT_TRUE(OneSignalManager::getInstance()->LastIdReport()) << "the stored id is reported at start";
  EXPECT_EQ(OneSignalManager::getInstance()->LastIdReport()->fields[0].second, state.userId);
}

TEST_F(OneSignalManagerTest, AChangeWithoutAPushTokenStoresTheUserIdButGivesAttributionNothing) {
  setPushSandbox(R"({"registration_delay_seconds": 30, "no_push_token": true})");
  startManager();
  deliver();
  const platform::PushSubscriptionState state = push().subscriptionState();
  ASSERT_FALSE(state.userId.empty());
  ASSERT_TRUE(state.pushToken.empty());
  EXPECT_EQ(storedUserId(), state.userId);
  EXPECT_FALSE(attribution().pushToken());
  EXPECT_EQ(readJson(attribution().stateFile())["push_token"], nullptr);
  // This message would show that an empty token had reached attribution, so its absence places the
  // check in the manager.
  EXPECT_FALSE(console().contains("an empty push token is ignored")) << "nothing is handed over at all";
  // The token line is logged even with nothing after the colon; only the hand-off depends on the
  // token.
  EXPECT_EQ(console().count("OneSignal push token: "), 1u);
  EXPECT_TRUE(console().contains("OneSignal_stateChanges.to.subscribed: False"));
}

TEST_F(OneSignalManagerTest, AChangeToAnEmptyUserIdReplacesTheStoredOne) {
  // The "change" entry makes the client report a second time after registering, now with an empty
  // user id.
  setPushSandbox(R"({"registration_delay_seconds": 30, "change": {"user_id": ""}})");
  OneSignalManager* manager = startManager();
  deliver();
  ASSERT_EQ(console().count("OneSignal_stateChanges: "), 2u) << "the registration, then the change";
  EXPECT_EQ(storedUserId(), "");
  // Reading the id gives an empty text both for a missing key and for a stored empty one, so only
  // hasKey tells them apart.
  EXPECT_TRUE(world().service<engine::PrefStore>()->hasKey(GamePlayerPrefs::PREF_ONE_SIGNAL_ID))
      << "stored as the empty text, not removed";
  EXPECT_EQ(manager->LastIdReport()->fields[0].second, "");
  EXPECT_EQ(attribution().pushToken(), push().subscriptionState().pushToken) << "the token still went over";
}

TEST_F(OneSignalManagerTest, InitAfterTheStartOnlyClearsTheFlag) {
  OneSignalManager* manager = startManager();
  ASSERT_TRUE(OneSignalManager::is_initialized);
  const std::string start = test::readFile(push().startFile());
  manager->Init();
  // Gives a start put off by Init several frames in which to show itself.
  runFrames(3);
  EXPECT_FALSE(OneSignalManager::is_initialized);
  EXPECT_FALSE(console().contains("has been started already")) << "nothing starts the client again";
  EXPECT_EQ(test::readFile(push().startFile()), start);

  // Nor does a second manager, which gives way to the first.
  world().createObject("another").addComponent<OneSignalManager>();
  // The second manager removes its whole object, not just the component, and needs frames to do
  // so.
  runFrames(2);
  EXPECT_EQ(OneSignalManager::getInstance(), manager);
  EXPECT_EQ(world().find("another"), nullptr);
  EXPECT_FALSE(console().contains("has been started already"));
}

TEST_F(OneSignalManagerTest, TheStoredIdIsReportedUnlessTheDataServiceHasIt) {
  // An id is reported only if it is not empty and not yet marked as saved: "kept-id" with 0 is
  // reported, "kept-id" with 1 is not, and an empty id with 0 is not.
  struct Case {
    const char* stored;
    int saved;
    bool reported;
  } cases[] = {{"kept-id", 0, true}, {"kept-id", 1, false}, {"", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " saved " + std::to_string(c.saved));
    // With registration off, nothing overwrites the stored id or adds a report of its own. The
    // call also makes a new push client, so each case starts one that has not run yet.
    setPushSandbox(R"({"never_register": true})");
    GamePlayerPrefs::SaveOneSignalUserID(c.stored);
    // Both preferences must be in place before startManager, because the start decides from them
    // whether to report.
    GamePlayerPrefs::SetIsSaveOneSignalID(c.saved > 0);
    OneSignalManager* manager = startManager();
    EXPECT_EQ(manager->LastIdReport().has_value(), c.reported) << "at start";
    // A new manager has no report yet and no frame is run for it, so the report checked next comes
    // from ReSendIdToServer and not from a start.
    world().destroyImmediate(manager->gameObject());

    manager = OneSignalManager::getInstance();
    manager->ReSendIdToServer();
    EXPECT_EQ(manager->LastIdReport().has_value(), c.reported) << "ReSendIdToServer";
    if (c.reported) {
      EXPECT_EQ(manager->LastIdReport()->fields[0].second, c.stored);
    }
    manager->ReInit();
    world().destroyImmediate(manager->gameObject());
  }
}

TEST_F(OneSignalManagerTest, TheHandlersRunOnTheMainThreadForADeliveredNotification) {
  ink::ScopedTestMode testMode(true);  // the handlers' trace goes through SimpleLog
  setPushSandbox(R"({"registration_delay_seconds": 30, "notification": {"title": "Puzzle", "opened": true}})");
  startManager();
  push().runScheduledNow();
  EXPECT_FALSE(console().contains("OneSignal notification received: Puzzle"));
  runFrames(1);
  EXPECT_TRUE(console().contains("OneSignal notification received: Puzzle"));
  EXPECT_TRUE(console().contains("OneSignal notification opened: Puzzle"));
  const auto lines = platform::test::readLines(push().notificationsFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["display"], "notification") << "shown as a system notification in the foreground";
}

TEST_F(OneSignalManagerTest, WithoutAPushClientRegistrationIsOff) {
  // Only the world's entry is emptied; services_ still owns its client. The manager looks the
  // client up through the world and so finds none.
  world().setService<platform::PushClient>(nullptr);
  startManager();
  EXPECT_FALSE(OneSignalManager::is_initialized);
  EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "push registration is off"));
}

}  // namespace
