#pragma once
// OneSignalManager: registers the device with the push service, keeps the
// push user id the service assigns ("one_signal_user_id") and hands the
// device's push token to the attribution client.
//
// Start-up (the start-up scene's service step, on the main thread):
//
//   OneSignalManager::getInstance()->Init();
//
// getInstance() makes the scene object "OneSignalManager" with the
// component when none is registered; it survives scene loads. Init() only
// clears is_initialized: the push client is started by the component's
// start(), before its first frame update, after the creating call has
// returned. Starting needs the World's platform::PushClient service and the
// build configuration (BuildConfigs::OneSignalKey); without them a console
// warning says push is off.
//
// Threads. The client calls the observer and the notification handlers on
// its worker thread; they only queue the work to the World's main-thread
// queue (holding a handle of the manager, so nothing runs once it is gone).
// OnSubscriptionChanged and the handlers below run on the main thread.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/push_client.h"
#include "utils/singleton_object.h"

namespace ink {

// The report of the push user id to the data service, as prepared: its
// fields in order. No request is made for it in this build.
struct PushIdReport {
  static constexpr const char* FIELD_ONE_SIGNAL_KEY = "one_signal_key";
  std::vector<std::pair<std::string, std::string>> fields;
};

class OneSignalManager : public SingletonObject<OneSignalManager> {
 public:
  // False until the push client has been started; Init sets it back.
  static inline bool is_initialized = false;

  static OneSignalManager* getInstance() { return SingletonObject::getInstance("OneSignalManager"); }

  void Init();
  void ReInit() {}
  // Reports the stored push user id when it has not been saved on the data
  // service yet.
  void ReSendIdToServer();
  void SendIdToServer(const std::string& push_id);
  // The report SendIdToServer prepared last; none before the first.
  const std::optional<PushIdReport>& LastIdReport() const { return m_LastIdReport; }

  // The subscription observer's work (main thread): console lines, the push
  // token to attribution, the user id stored and reported.
  void OnSubscriptionChanged(const platform::PushSubscriptionStateChanges& changes);
  // The game takes no action on a notification (main thread).
  void OnNotificationReceived(const platform::PushNotification& notification);
  void OnNotificationOpened(const platform::PushNotificationOpenResult& result);

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  std::optional<PushIdReport> m_LastIdReport;
};

}  // namespace ink
