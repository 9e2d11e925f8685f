/*
 * Connects the push client to the game: start() registers the callbacks, and each one moves to the
 * main thread before touching the manager. A subscription change passes the push token to
 * attribution, then stores the user id and prepares a report of it. The same report is prepared
 * from the stored id at start-up and in ReSendIdToServer(), as long as the preferences do not mark
 * the id as saved. The is_initialized flag is static and so shared by all instances, which is why
 * a duplicate must leave it alone.
 */
#include "analytics/one_signal_manager.h"

#include <memory>

#include "analytics/build_configs.h"
#include "analytics/game_player_prefs.h"
#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "platform/attribution_client.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Runs `work` on the manager on the main thread, if both are still there.
template <class Work>
void PushWorkOnMainThread(const std::weak_ptr<engine::MainThreadQueue>& queue, engine::Handle<OneSignalManager> self,
                  Work work) {
  // The weak reference lets the queue be destroyed while the client still holds the callbacks;
  // work that arrives after that is dropped.
  if (auto q = queue.lock()) {
    q->post([self, work = std::move(work)] {
      // The handle is resolved when the task runs, because the manager may be destroyed between
      // posting and running.
      if (OneSignalManager* manager = self.get()) work(*manager);
    });
  }
}

}  // namespace

void OneSignalManager::awake() {
  SingletonObject::awake();
  if (!isInstance()) return;  // a duplicate: its object is going away
  is_initialized = false;
}

void OneSignalManager::onDestroy() {
  // A duplicate is destroyed too, and without this check it would clear the flag of the live
  // manager.
  if (isInstance()) is_initialized = false;
}

void OneSignalManager::Init() { is_initialized = false; }

void OneSignalManager::start() {
  if (!isInstance()) return;
  auto* client = world().service<platform::PushClient>();
  std::shared_ptr<const BuildConfigs> build = BuildConfigs::NullableInstance();
  if (!client || !build) {
    engine::console::warning("OneSignalManager: no push client or build configuration; push registration is off");
    return;
  }
  std::weak_ptr<engine::MainThreadQueue> queue = world().mainThreadQueue();
  engine::Handle<OneSignalManager> self(this);
  // Both handlers are set before endInit(). Each copies its argument into the task, which may run
  // after the reference passed to the handler has expired.
  const bool started =
      client->startInit(build->OneSignalKey)
          .handleNotificationReceived([queue, self](const platform::PushNotification& notification) {
            PushWorkOnMainThread(queue, self, [notification](OneSignalManager& m) { m.OnNotificationReceived(notification); });
          })
          .handleNotificationOpened([queue, self](const platform::PushNotificationOpenResult& result) {
            PushWorkOnMainThread(queue, self, [result](OneSignalManager& m) { m.OnNotificationOpened(result); });
          })
          .endInit();
  // Returning here leaves is_initialized false and adds no subscription observer.
  if (!started) return;  // the client said why
  client->setInFocusDisplaying(platform::PushDisplayOption::Notification);
  client->addSubscriptionObserver([queue, self](const platform::PushSubscriptionStateChanges& changes) {
    PushWorkOnMainThread(queue, self, [changes](OneSignalManager& m) { m.OnSubscriptionChanged(changes); });
  });
  // An id stored earlier but not marked as saved is reported without waiting for a subscription
  // change.
  if (!GamePlayerPrefs::IsSaveOneSignalID()) {
    const std::string stored = GamePlayerPrefs::GetOneSignalUserID();
    if (!stored.empty()) SendIdToServer(stored);
  }
  is_initialized = true;
}

void OneSignalManager::OnSubscriptionChanged(const platform::PushSubscriptionStateChanges& changes) {
  engine::console::info("OneSignal_stateChanges: " + changes.toString());
  engine::console::info("OneSignal_stateChanges.to.userId: " + changes.to.userId);
  engine::console::info("OneSignal_stateChanges.to.pushToken: " + changes.to.pushToken);
  engine::console::info("OneSignal_stateChanges.to.subscribed: " + ToLogText(changes.to.subscribed));

  auto* client = world().service<platform::PushClient>();
  // The token comes from the client's current state, not from the change, so it can differ from
  // the one logged above. Without a client it is empty, and an empty token is not passed on.
  const std::string token = client ? client->subscriptionState().pushToken : std::string();
  if (Constants::ENABLE_ADJUST && !token.empty()) {
    if (auto* attribution = world().service<platform::AttributionClient>()) {
      attribution->setPushToken(token);
    } else {
      engine::console::warning("OneSignalManager: no attribution client for the push token");
    }
  }
  engine::console::info("OneSignal push token: " + token);

  GamePlayerPrefs::SaveOneSignalUserID(changes.to.userId);
  SendIdToServer(changes.to.userId);
}

void OneSignalManager::OnNotificationReceived(const platform::PushNotification& notification) {
  SimpleLog::Log("OneSignal notification received:", notification.title);
}

void OneSignalManager::OnNotificationOpened(const platform::PushNotificationOpenResult& result) {
  SimpleLog::Log("OneSignal notification opened:", result.notification.title);
}

void OneSignalManager::ReSendIdToServer() {
  if (GamePlayerPrefs::IsSaveOneSignalID()) return;
  const std::string stored = GamePlayerPrefs::GetOneSignalUserID();
  if (!stored.empty()) SendIdToServer(stored);
}

void OneSignalManager::SendIdToServer(const std::string& push_id) {
  PushIdReport report;
  report.fields.emplace_back(PushIdReport::FIELD_ONE_SIGNAL_KEY, push_id);
  // Only the latest report is kept; each call replaces the one before.
  m_LastIdReport = std::move(report);
  SimpleLog::Log("OneSignal id report prepared:", push_id);
}

}  // namespace ink
