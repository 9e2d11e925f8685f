#pragma once
// Push-notification stand-in: a start with an app id and the notification
// handlers, the foreground display choice, a subscription observer and the
// current subscription, as the game's push registration uses them:
//
//   client.startInit(appId)
//       .handleNotificationReceived(onReceived)
//       .handleNotificationOpened(onOpened)
//       .endInit();
//   client.setInFocusDisplaying(PushDisplayOption::Notification);
//   client.addSubscriptionObserver(onSubscriptionChanged);
//   std::string token = client.subscriptionState().pushToken;
//
// Registration. Some time after the start (the sandbox's
// registration_delay_seconds, 1 s by default) the "service" registers the
// device: it gets a user id (made once per install and kept) and a push
// token (also kept; a fresh one when the sandbox says new_push_token, none
// when it says no_push_token), and is subscribed when it has a token. The
// subscription state is kept in "<data>/push/state.json" across runs, like
// the real service's ids on a device.
//
// Observers. A change is reported to the observers as the previous and the
// new state. The client remembers the state it last reported (also across
// runs): after the registration, and after each change the sandbox asks
// for ("change", change_delay_seconds after the registration), the
// observers hear of it when the state differs from the last reported one.
// So a fresh install reports once, some time after start, and a restart
// with nothing new reports nothing. A change that finds no observer waits
// for the first one added.
//
// Notifications. The sandbox's "notification" arrives
// notification_delay_seconds after the registration, on a subscribed device
// only. In the foreground it is shown as the display choice says (none, an
// in-app alert or a system notification; before any choice: an in-app
// alert, as the real client's default); in the background always as a
// system notification. The received handler runs for it; when the sandbox
// says "opened", the player then opens it and the opened handler runs.
//
// Records, under "<data>/push/":
// - state.json: what the client keeps on the device,
//     {"app_id": "...", "user_id": "...", "push_token": "...",
//      "subscribed": true, "observed": {the last reported state}}
//   A file that does not read (not JSON, not such an object) is reported
//   once on the console, set aside as "state.damaged.json" (or
//   "state.damaged.2.json", ..., never over an earlier one) and replaced
//   by a fresh install's state. A kept state of another app id is dropped:
//   user ids belong to one app.
// - start.json: the latest start: app id, sender number (null when none),
//   which handlers are set, the display choice, the number of observers.
//   Rewritten when the choice or the observers change.
// - subscription_changes.jsonl: one line per reported change,
//     {"t": 1.0, "from": {state}, "to": {state}}
// - notifications.jsonl: one line per notification event,
//     {"t": 2.0, "kind": "received"|"opened"|"not_delivered",
//      "notification_id": "...", "title": "...", "body": "...",
//      "data": {...}, "in_focus": true, "display": "notification",
//      "action_id": "..." (opened only), "handler": true}
//   "handler" tells whether a handler ran for it.
// "t" is real seconds since the start from the injected clock. The .jsonl
// files hold one run: a new client moves the previous run's aside to
// "<name>.previous.jsonl".
//
// Console lines start with "Push: ".
//
// Threads. Every operation may be called from any thread; one lock
// serialises them. Observers and handlers run on the client's worker
// thread, never inside the call that added them, and without the lock, so
// they may call back into the client; a game queues their work to its main
// thread. Destroying the client drops what has not been delivered yet;
// never destroy it from one of its callbacks. An injected clock must be
// thread-safe.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace platform {

class Worker;

// One subscription as the service sees it.
struct PushSubscriptionState {
  std::string userId;     // the service's id of this device; empty until registered
  std::string pushToken;  // the device's push token; empty while there is none
  bool subscribed = false;

  // {"user_id": "...", "push_token": "...", "subscribed": false}
  nlohmann::ordered_json toJson() const;
  bool operator==(const PushSubscriptionState&) const = default;
};

// What an observer receives.
struct PushSubscriptionStateChanges {
  PushSubscriptionState from;
  PushSubscriptionState to;

  // {"from": {...}, "to": {...}} on one line.
  std::string toString() const;
};

// How a notification arriving while the app is in the foreground shows.
enum class PushDisplayOption { None, InAppAlert, Notification };
// "none", "in_app_alert", "notification"
std::string_view toString(PushDisplayOption option);

struct PushNotification {
  std::string notificationId;
  std::string title;
  std::string body;
  nlohmann::json additionalData = nlohmann::json::object();
  bool isAppInFocus = true;
  // How it was shown: None when it was not shown at all.
  PushDisplayOption displayType = PushDisplayOption::Notification;
};

struct PushNotificationOpenResult {
  PushNotification notification;
  std::string actionId;  // the button the player pressed; empty: the notification itself
};

// A notification the sandbox sends to the device.
struct PushSandboxNotification {
  std::string title = "Ink Trail";
  std::string body = "A new puzzle is waiting for you";
  nlohmann::json data = nlohmann::json::object();
  bool inBackground = false;  // arrives while the app is in the background
  bool opened = false;        // the player opens it
  std::string actionId;       // ... with this button (empty: the notification itself)

  static constexpr std::array<std::string_view, 6> FIELDS = {"title",         "body",   "data",
                                                             "in_background", "opened", "action_id"};
};

// A subscription change the sandbox asks for; absent fields keep their value.
struct PushSandboxChange {
  std::optional<std::string> userId;
  std::optional<std::string> pushToken;
  std::optional<bool> subscribed;

  static constexpr std::array<std::string_view, 3> FIELDS = {"user_id", "push_token", "subscribed"};
};

// The "push" section of the sandbox.
struct PushSettings {
  // Real seconds from the start until the service registers the device.
  double registrationDelaySeconds = 1;
  // The service never answers: no registration, no report, no notification.
  bool neverRegister = false;
  // The device gets no push token (no platform push service): registered
  // with a user id, but not subscribed.
  bool noPushToken = false;
  // The platform issues a fresh push token at this start.
  bool newPushToken = false;
  std::optional<PushSandboxChange> change;
  double changeDelaySeconds = 0;  // after the registration
  std::optional<PushSandboxNotification> notification;
  double notificationDelaySeconds = 0;  // after the registration

  static constexpr std::array<std::string_view, 8> KEYS = {
      "registration_delay_seconds", "never_register", "no_push_token", "new_push_token",
      "change",                     "change_delay_seconds", "notification", "notification_delay_seconds"};
  // Throws SandboxError on a value of the wrong type or out of range, and
  // on an object field that is not one of FIELDS.
  static PushSettings fromSection(const SandboxSection& section);
};

struct PushOptions {
  std::filesystem::path dataFolder;  // the persistent data folder
  PushSettings settings;
  RealClock clock;  // empty: real seconds since the client was made
};

class PushClient {
 public:
  using NotificationReceivedHandler = std::function<void(const PushNotification&)>;
  using NotificationOpenedHandler = std::function<void(const PushNotificationOpenResult&)>;
  using SubscriptionObserver = std::function<void(const PushSubscriptionStateChanges&)>;

  // The start in progress: handlers, then endInit().
  class Builder {
   public:
    Builder& handleNotificationReceived(NotificationReceivedHandler handler);
    Builder& handleNotificationOpened(NotificationOpenedHandler handler);
    // Starts the client. Answers false, with a console line, when it was
    // started already or the app id is empty.
    bool endInit();

   private:
    friend class PushClient;
    Builder(PushClient& client, std::string appId, std::string senderNumber)
        : client_(&client), appId_(std::move(appId)), senderNumber_(std::move(senderNumber)) {}

    PushClient* client_;
    std::string appId_;
    std::string senderNumber_;
    NotificationReceivedHandler received_;
    NotificationOpenedHandler opened_;
  };

  explicit PushClient(PushOptions options);
  ~PushClient();
  PushClient(const PushClient&) = delete;
  PushClient& operator=(const PushClient&) = delete;

  // `senderNumber`: the platform push service's project number; empty when
  // the service's own is used.
  Builder startInit(std::string appId, std::string senderNumber = {});
  bool started() const;

  void setInFocusDisplaying(PushDisplayOption option);
  PushDisplayOption inFocusDisplaying() const;

  // Observers stay for the client's life. An empty one is ignored.
  void addSubscriptionObserver(SubscriptionObserver observer);

  // The current subscription (the kept one until the service registers
  // the device in this run).
  PushSubscriptionState subscriptionState() const;

  // Blocks until the worker has run everything due by now (a delayed
  // registration is not waited for). Not from a callback.
  void waitUntilIdle();
  // Runs everything scheduled (registration, sandbox changes and
  // notifications) at once, in order, and waits for it. For tests, which
  // keep the default delays so that the app's start step always comes first.
  void runScheduledNow();

  std::filesystem::path stateFile() const;
  std::filesystem::path startFile() const;
  std::filesystem::path subscriptionChangesFile() const;
  std::filesystem::path notificationsFile() const;

 private:
  bool finishStart(Builder& builder);
  void registerDevice();
  void applyChange(const PushSandboxChange& change);
  void deliverNotification(const PushSandboxNotification& sent);
  // Reports the current state when it differs from the observed one and
  // there is an observer; call without the lock.
  void reportPending();
  void loadState();
  void saveState();      // with the lock
  void writeStartFile();  // with the lock
  double secondsSinceStart() const;

  const std::filesystem::path folder_;
  const PushSettings settings_;
  RealClock clock_;

  mutable std::mutex mutex_;
  JsonLinesFile changes_;
  JsonLinesFile notifications_;
  bool started_ = false;
  double startedAt_ = 0;
  std::string appId_;
  std::string senderNumber_;
  NotificationReceivedHandler received_;
  NotificationOpenedHandler opened_;
  std::optional<PushDisplayOption> display_;
  std::vector<SubscriptionObserver> observers_;
  std::string keptAppId_;
  PushSubscriptionState current_;
  PushSubscriptionState observed_;
  bool warnedSave_ = false;

  std::unique_ptr<Worker> worker_;
};

}  // namespace platform
