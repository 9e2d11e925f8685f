/*
 * Runs PushClient on sandbox settings in a temporary folder and checks what reaches observers,
 * handlers and the files the client writes. A test builds a client from a JSON section, starts it
 * with startInit() and endInit(), then calls runScheduledNow() so that the registration and the
 * notifications arrive without the real delay. The callbacks come on the client's own thread and
 * fill a PushInbox, which the test thread then compares with the expected states. Clients made in
 * one test share the folder, so a second client stands for the next start of the app and finds the
 * state the first one kept.
 */
#include "platform/push_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/base/console.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

using test::readJson;
using test::readLines;

// Everything the observer and the handlers received, with their threads.
class PushInbox {
 public:
  // The returned callback keeps a pointer to this inbox, so the inbox must live as long as the
  // client can still report. With a client given, the state is asked from inside the callback;
  // without one, the report's own "to" stands in for it.
  PushClient::SubscriptionObserver observer(PushClient* client = nullptr) {
    return [this, client](const PushSubscriptionStateChanges& c) {
      // Calling back into the client from the observer is allowed.
      const PushSubscriptionState now = client ? client->subscriptionState() : c.to;
      // Locked only after the client has answered, so the inbox never holds its mutex while
      // calling into the client.
      std::lock_guard lock(mutex_);
      changes.push_back(c);
      currentAtReport.push_back(now);
      threads.push_back(std::this_thread::get_id());
    };
  }
  // Shares the threads list with observer(), so threads[0] belongs to whichever callback ran
  // first. A test that checks a handler's thread must not have an observer registered as well.
  PushClient::NotificationReceivedHandler received() {
    return [this](const PushNotification& n) {
      std::lock_guard lock(mutex_);
      receivedNotifications.push_back(n);
      threads.push_back(std::this_thread::get_id());
    };
  }
  PushClient::NotificationOpenedHandler opened() {
    return [this](const PushNotificationOpenResult& r) {
      std::lock_guard lock(mutex_);
      openedNotifications.push_back(r);
    };
  }

  // Read after runScheduledNow(), which orders them after the worker's writes.
  std::vector<PushSubscriptionStateChanges> changes;
  // Filled in step with changes: entry i is the state the client gave while changes[i] was being
  // reported.
  std::vector<PushSubscriptionState> currentAtReport;
  std::vector<PushNotification> receivedNotifications;
  std::vector<PushNotificationOpenResult> openedNotifications;
  std::vector<std::thread::id> threads;

 private:
  std::mutex mutex_;
};

// The section is pasted into the text before parsing, so it must be a complete JSON value such as
// {"never_register": true}.
PushSettings pushSettingsOf(const std::string& section) {
  return PushSettings::fromSection(Sandbox::parse("{\"push\": " + section + "}").section("push"));
}

class PushClientTest : public ::testing::Test {
 protected:
  // With a delay of 30 seconds the registration does not fall due by itself during a quick test,
  // so a test can look at the state before it and then force it with runScheduledNow().
  std::unique_ptr<PushClient> make(const std::string& section = R"({"registration_delay_seconds": 30})") {
    PushOptions options;
    options.dataFolder = dir_.path();
    options.settings = pushSettingsOf(section);
    return std::make_unique<PushClient>(std::move(options));
  }

  // Starts as the game does: handlers, system notifications, an observer.
  void startLikeTheGame(PushClient& client, PushInbox& inbox, const std::string& appId = "app-1") {
    // A fatal assertion in a helper leaves the helper, not the test that called it. After a failed
    // start the display option and the observer are therefore not set, and the test goes on to its
    // own checks.
    ASSERT_TRUE(client.startInit(appId)
                    .handleNotificationReceived(inbox.received())
                    .handleNotificationOpened(inbox.opened())
                    .endInit());
    client.setInFocusDisplaying(PushDisplayOption::Notification);
    client.addSubscriptionObserver(inbox.observer(&client));
  }

  // One run: a client with `section`, started like the game, everything due
  // delivered.
  std::vector<PushSubscriptionStateChanges> run(const std::string& section, const std::string& appId = "app-1") {
    // Declared before the client, so it is destroyed after it: the handlers hold pointers into the
    // inbox until the client is gone.
    PushInbox inbox;
    auto client = make(section);
    startLikeTheGame(*client, inbox, appId);
    // Must come before the changes are read; without it the registration would still be waiting
    // for its delay and the result would be empty. The client ends with this function, which
    // leaves its kept state in the folder for the next run() of the same test.
    client->runScheduledNow();
    return inbox.changes;
  }

  std::filesystem::path pushDir() const { return dir_.path() / "push"; }

  ::test::TempDir dir_{"ink-push"};
};

// ------------------------------------------------------------ registration

TEST_F(PushClientTest, AFreshInstallIsReportedOnceOnTheWorkerAndKeptForLaterRuns) {
  PushInbox inbox;
  auto client = make();
  EXPECT_EQ(client->subscriptionState(), PushSubscriptionState{}) << "nothing before the registration";
  startLikeTheGame(*client, inbox);
  client->runScheduledNow();

  ASSERT_EQ(inbox.changes.size(), 1u);
  const PushSubscriptionStateChanges& c = inbox.changes[0];
  EXPECT_EQ(c.from, PushSubscriptionState{});
  EXPECT_EQ(c.to.userId.size(), 36u) << c.to.userId;
  // Groups of 8 and 4 digits, each with a hyphen after it, take up positions 0 to 13, so position
  // 14 is the first digit of the third group, where a UUID carries its version.
  EXPECT_EQ(c.to.userId[14], '4') << "a version-4 UUID";
  EXPECT_FALSE(c.to.pushToken.empty());
  EXPECT_TRUE(c.to.subscribed);
  EXPECT_EQ(inbox.currentAtReport[0], c.to) << "the current state is the new one when observers hear of it";
  EXPECT_NE(inbox.threads[0], std::this_thread::get_id()) << "observers run on the client's thread";
  EXPECT_EQ(client->subscriptionState(), c.to);
  EXPECT_EQ(nlohmann::json::parse(c.toString()),
            nlohmann::json({{"from", {{"user_id", ""}, {"push_token", ""}, {"subscribed", false}}},
                            {"to", {{"user_id", c.to.userId}, {"push_token", c.to.pushToken}, {"subscribed", true}}}}));

  // Going through text and back gives a plain parsed value, the same kind that readJson() and
  // readLines() return, so the two can be compared directly.
  const nlohmann::json to = nlohmann::json::parse(dumpLine(c.to.toJson()));
  // Besides the current state the file keeps "observed", the state last reported. The two are
  // equal here, which is why the second start below has nothing to report.
  EXPECT_EQ(readJson(client->stateFile()),
            nlohmann::json({{"app_id", "app-1"},
                            {"user_id", c.to.userId},
                            {"push_token", c.to.pushToken},
                            {"subscribed", true},
                            {"observed", to}}));
  // The display option and the observer were set after endInit(), yet both appear, so the start
  // file has to reflect calls made after the start too.
  EXPECT_EQ(readJson(client->startFile()), nlohmann::json::parse(R"({
      "app_id": "app-1", "sender_number": null, "notification_received_handler": true,
      "notification_opened_handler": true, "in_focus_displaying": "notification",
      "subscription_observers": 1})"));
  const auto lines = readLines(client->subscriptionChangesFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["to"], to);
  EXPECT_EQ(lines[0]["from"]["user_id"], "");

  // The next start of the app: same ids at once, and nothing to report.
  const PushSubscriptionState kept = c.to;
  // Ends the first client before another one opens the same folder.
  client.reset();
  auto again = make();
  EXPECT_EQ(again->subscriptionState(), kept) << "the kept state answers before the registration";
  PushInbox second;
  startLikeTheGame(*again, second);
  again->runScheduledNow();
  EXPECT_TRUE(second.changes.empty()) << "nothing changed since the last report";
  EXPECT_EQ(again->subscriptionState(), kept);
  // The changes file covers one run. The line of the first run has moved to the "previous" file,
  // so the new file is empty instead of repeating the old report.
  EXPECT_TRUE(readLines(again->subscriptionChangesFile()).empty());
  EXPECT_EQ(readLines(pushDir() / "subscription_changes.previous.jsonl").size(), 1u);
}

// Three runs on one folder: the first registers, the second gets a new token, the third uses
// another app id. Each result depends on the state the run before it left behind.
TEST_F(PushClientTest, ANewTokenOrAnotherAppIdIsReportedAtTheNextStart) {
  const auto first = run(R"({"registration_delay_seconds": 30})");
  ASSERT_EQ(first.size(), 1u);
  const PushSubscriptionState kept = first[0].to;

  // The report starts from the kept state, not from an empty one, because the install has already
  // been reported once under this app id.
  const auto rotated = run(R"({"registration_delay_seconds": 30, "new_push_token": true})");
  ASSERT_EQ(rotated.size(), 1u);
  EXPECT_EQ(rotated[0].from, kept);
  EXPECT_EQ(rotated[0].to.userId, kept.userId) << "the user id stays with the install";
  EXPECT_NE(rotated[0].to.pushToken, kept.pushToken);

  engine::ConsoleCapture console;
  // The kept state belongs to app-1, so it is dropped as a whole: the report starts from the empty
  // state, not from the rotated token of the second run.
  const auto other = run(R"({"registration_delay_seconds": 30})", "app-2");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].from, PushSubscriptionState{}) << "user ids belong to one app";
  EXPECT_NE(other[0].to.userId, kept.userId);
  EXPECT_TRUE(console.contains("the kept registration belongs to the app app-1"));
}

// The base of a report is the state last observed, not the state last held. Registering without an
// observer changes the current state but leaves that base empty, so the first observer still hears
// of the whole step from nothing to subscribed.
TEST_F(PushClientTest, AChangeWithoutAnObserverWaitsForTheFirstOne) {
  PushInbox inbox;
  auto client = make();
  ASSERT_TRUE(client->startInit("app-1").endInit());
  client->runScheduledNow();
  EXPECT_TRUE(client->subscriptionState().subscribed) << "registered";
  EXPECT_TRUE(readLines(client->subscriptionChangesFile()).empty()) << "no one to report to yet";

  client->addSubscriptionObserver(inbox.observer());
  // A null observer must neither be called nor keep the report from the real one.
  client->addSubscriptionObserver(nullptr);
  client->runScheduledNow();
  ASSERT_EQ(inbox.changes.size(), 1u);
  EXPECT_EQ(inbox.changes[0].from, PushSubscriptionState{});
  EXPECT_EQ(inbox.changes[0].to, client->subscriptionState());
}

TEST_F(PushClientTest, SandboxFaultsAndChangesShapeTheReports) {
  // A case lists the reports expected from a fresh install, in order. A sandbox "change" applies
  // after the registration, so "token withdrawn" gives two: subscribed with a token, then
  // unsubscribed without one. A change that sets subscribed to true when it is true already gives
  // no second report, and a device that never registers gives none even with a change configured.
  // Without a token the device has a user id but is not subscribed.
  struct Case {
    const char* what;
    const char* section;
    // The reported "to" states: user id set?, token set?, subscribed.
    std::vector<std::tuple<bool, bool, bool>> reports;
  } cases[] = {
      {"never registers", R"({"registration_delay_seconds": 30, "never_register": true,
                              "change": {"push_token": "t"}})",
       {}},
      {"no push token", R"({"registration_delay_seconds": 30, "no_push_token": true})", {{true, false, false}}},
      {"token withdrawn", R"({"registration_delay_seconds": 30, "change": {"push_token": "", "subscribed": false}})",
       {{true, true, true}, {true, false, false}}},
      {"user id emptied", R"({"registration_delay_seconds": 30, "change": {"user_id": ""}})",
       {{true, true, true}, {false, true, true}}},
      {"a change to the same state", R"({"registration_delay_seconds": 30, "change": {"subscribed": true}})",
       {{true, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder. Without this, a case would start from the state kept by the one
    // before it and its first report would be missing or different.
    std::filesystem::remove_all(pushDir());
    const auto changes = run(c.section);
    // Fatal on purpose: the loop below uses the index of changes for c.reports as well, so the
    // sizes must agree first.
    ASSERT_EQ(changes.size(), c.reports.size());
    for (size_t i = 0; i < changes.size(); ++i) {
      const auto& [user, token, subscribed] = c.reports[i];
      EXPECT_EQ(!changes[i].to.userId.empty(), user) << i;
      EXPECT_EQ(!changes[i].to.pushToken.empty(), token) << i;
      EXPECT_EQ(changes[i].to.subscribed, subscribed) << i;
      if (i > 0) {
        EXPECT_EQ(changes[i].from, changes[i - 1].to) << "each report starts where the last ended";
      }
    }
  }
}

// A refused start leaves no trace and does not use up the client: after the empty app id the same
// client still starts with a proper one. The start that succeeds is final.
TEST_F(PushClientTest, StartsOnceAndOnlyWithAnAppId) {
  auto client = make();
  engine::ConsoleCapture console;
  EXPECT_FALSE(client->startInit("").endInit());
  EXPECT_TRUE(console.contains(engine::LogLevel::Error, "Push: the app id is missing"));
  EXPECT_FALSE(client->started());
  EXPECT_FALSE(std::filesystem::exists(client->startFile()));

  EXPECT_TRUE(client->startInit("app-1", "123456").endInit());
  // This call gives no sender number, so finding "123456" in the start file below shows that the
  // refused call did not overwrite the first one's values.
  EXPECT_FALSE(client->startInit("app-1").endInit());
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "has been started already"));
  const nlohmann::json start = readJson(client->startFile());
  EXPECT_EQ(start["sender_number"], "123456");
  EXPECT_EQ(start["notification_received_handler"], false);
  EXPECT_EQ(start["in_focus_displaying"], "in_app_alert") << "the default until the app chooses";
  EXPECT_EQ(client->inFocusDisplaying(), PushDisplayOption::InAppAlert);
}

// ----------------------------------------------------------- notifications

TEST_F(PushClientTest, ANotificationRunsTheHandlersAndShowsAsTheAppChose) {
  // The choice governs the foreground alone: the background case asks for None and still expects
  // "notification". Leaving the choice empty means setInFocusDisplaying() is not called, which
  // gives the in-app alert.
  struct Case {
    const char* what;
    std::optional<PushDisplayOption> choice;
    const char* notification;
    const char* display;
    bool opened;
  } cases[] = {
      {"foreground, system notification", PushDisplayOption::Notification, R"({"title": "Hi"})", "notification", false},
      {"foreground, not shown", PushDisplayOption::None, R"({"title": "Hi"})", "none", false},
      {"foreground, no choice", std::nullopt, R"({"title": "Hi"})", "in_app_alert", false},
      {"background", PushDisplayOption::None, R"({"title": "Hi", "in_background": true})", "notification", false},
      {"opened with a button", PushDisplayOption::Notification,
       R"({"title": "Hi", "body": "b", "data": {"level": 3}, "opened": true, "action_id": "play"})", "notification",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PushInbox inbox;
    // The notification is part of the sandbox settings, so the client delivers it to itself once
    // it is registered. The last brace closes the section opened at the start of the text.
    auto client = make(std::string(R"({"registration_delay_seconds": 30, "notification": )") + c.notification + "}");
    // No observer is added, so the first entry of inbox.threads is certain to come from the
    // received handler.
    ASSERT_TRUE(client->startInit("app-1")
                    .handleNotificationReceived(inbox.received())
                    .handleNotificationOpened(inbox.opened())
                    .endInit());
    if (c.choice) client->setInFocusDisplaying(*c.choice);
    client->runScheduledNow();

    ASSERT_EQ(inbox.receivedNotifications.size(), 1u);
    const PushNotification& n = inbox.receivedNotifications[0];
    EXPECT_EQ(n.title, "Hi");
    EXPECT_EQ(toString(n.displayType), c.display);
    EXPECT_NE(inbox.threads[0], std::this_thread::get_id());
    const auto lines = readLines(client->notificationsFile());
    // Opening adds a second line and does not replace the first: a notification is logged as
    // received, then as opened.
    ASSERT_EQ(lines.size(), c.opened ? 2u : 1u);
    EXPECT_EQ(lines[0]["kind"], "received");
    EXPECT_EQ(lines[0]["display"], c.display);
    EXPECT_EQ(lines[0]["handler"], true);
    EXPECT_EQ(lines[0]["notification_id"], n.notificationId);
    ASSERT_EQ(inbox.openedNotifications.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(inbox.openedNotifications[0].actionId, "play");
      EXPECT_EQ(inbox.openedNotifications[0].notification.additionalData, nlohmann::json({{"level", 3}}));
      // The time is copied from the line itself because it cannot be known beforehand. The other
      // fields are compared exactly, so an extra or missing field fails the test too.
      EXPECT_EQ(lines[1], nlohmann::json({{"t", lines[1]["t"]},
                                          {"kind", "opened"},
                                          {"notification_id", n.notificationId},
                                          {"title", "Hi"},
                                          {"action_id", "play"},
                                          {"handler", true}}));
    }
  }
}

// Without a push token the registration ends unsubscribed. The notification is then dropped before
// the handler, but it still leaves a warning and a line in the notifications file.
TEST_F(PushClientTest, ANotificationReachesOnlyASubscribedDevice) {
  PushInbox inbox;
  auto client = make(R"({"registration_delay_seconds": 30, "no_push_token": true, "notification": {"title": "Hi"}})");
  engine::ConsoleCapture console;
  ASSERT_TRUE(client->startInit("app-1").handleNotificationReceived(inbox.received()).endInit());
  client->runScheduledNow();
  EXPECT_TRUE(inbox.receivedNotifications.empty());
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "\"Hi\" is not delivered: the device is not subscribed"));
  const auto lines = readLines(client->notificationsFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["kind"], "not_delivered");
}

// ------------------------------------------------------------- kept state

TEST_F(PushClientTest, ADamagedStateIsSetAsideAndTheDeviceRegistersAnew) {
  // One text for each way the state can be wrong: broken syntax, a root that is no object, a user
  // id that is no text, and an "observed" that is no object.
  const char* damaged[] = {"{not json", "[1, 2]", R"({"user_id": 5})", R"({"user_id": "u", "observed": "x"})"};
  // Counts the files set aside so far, since the folder is kept between the texts. The first
  // becomes state.damaged.json, the second state.damaged.2.json, the third state.damaged.3.json.
  int n = 0;
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    ++n;
    ::test::writeFile(pushDir() / "state.json", text);
    // Has to exist before make(), because the state is read, and the complaint printed, while the
    // client is being constructed.
    engine::ConsoleCapture console;
    PushInbox inbox;
    auto client = make();
    EXPECT_EQ(console.count("Push: the kept state does not read"), 1u);
    EXPECT_EQ(client->subscriptionState(), PushSubscriptionState{}) << "a fresh install's state";
    EXPECT_TRUE(readJson(client->stateFile()).is_object()) << "replaced by defaults at once";
    const std::string aside = n == 1 ? "state.damaged.json" : "state.damaged." + std::to_string(n) + ".json";
    EXPECT_TRUE(console.contains(aside));
    EXPECT_EQ(::test::readFile(pushDir() / aside), text) << "set aside as it was, never over an earlier one";

    // The damaged file must not block the client: it registers, and the report starts from the
    // empty state even where the old text held a user id.
    startLikeTheGame(*client, inbox);
    client->runScheduledNow();
    ASSERT_EQ(inbox.changes.size(), 1u) << "registers as a fresh install";
    EXPECT_EQ(inbox.changes[0].from, PushSubscriptionState{});
  }
}

// ---------------------------------------------------------------- sandbox

TEST_F(PushClientTest, SandboxValuesOfTheWrongShapeAreRefusedWithTheirKey) {
  struct Case {
    const char* section;
    const char* error;
  } cases[] = {
      {R"({"registration_delay_seconds": -1})", "push.registration_delay_seconds must be 0 or more seconds"},
      {R"({"no_push_token": "yes"})", "push.no_push_token must be true or false"},
      {R"({"change": 3})", "push.change must be an object with any of the fields user_id, push_token, subscribed"},
      {R"({"change": {"token": "x"}})", "push.change has the field \"token\""},
      {R"({"change": {"subscribed": 1}})", "push.change field subscribed must be true or false"},
      {R"({"notification": {"title": 2}})", "push.notification field title must be a text"},
      {R"({"notification": {"data": []}})", "push.notification field data must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // The result is the error text, empty when the settings are accepted. Only a part is searched
    // for, so the message may say more than the key and the rule.
    const std::string error = validateSandbox(Sandbox::parse(std::string("{\"push\": ") + c.section + "}"));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  engine::ConsoleCapture console;
  // An unknown setting directly under "push" is a warning and the sandbox stays valid, while an
  // unknown field inside "change", as in the table above, is an error.
  EXPECT_EQ(validateSandbox(Sandbox::parse(R"({"push": {"registration_delay": 1}})")), "");
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "push.registration_delay is not a setting"));
}

}  // namespace
}  // namespace platform
