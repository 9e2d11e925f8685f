/*
 * Links the attribution client with the game's event logging in both directions. Going out, an
 * event from KXGameLog's leg or a direct caller is mapped to a token and tracked by the client.
 * Coming in, an attribution change is copied to the main thread's queue and turned into two
 * analytics events, four user properties and an OrlenGameUA record. The client pointer is held by
 * the registered leg, so the leg must not outlive the client.
 */
#include "analytics/my_adjust.h"

#include <memory>
#include <string>

#include "analytics/build_configs.h"
#include "analytics/kx_game_log_code.h"
#include "analytics/orlen_game_ua.h"
#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/world.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {

bool MyAdjust::StartAdjust() {
  engine::World* world = engine::World::current();
  auto* client = world ? world->service<platform::AttributionClient>() : nullptr;
  std::shared_ptr<const BuildConfigs> build = BuildConfigs::NullableInstance();
  if (!client || !build) {
    engine::console::warning("MyAdjust: no attribution client or build configuration; attribution is off");
    return false;
  }
  platform::AttributionConfig config(build->AdjustKey, platform::AttributionEnvironment::Production, true);
  config.setLogLevel(platform::AttributionLogLevel::Debug);
  config.setEventBufferingEnabled(true);
  config.setDelayStart(DELAY_START);
  // The handler holds the queue weakly: if the queue has gone when an attribution arrives, lock()
  // gives null and the attribution is dropped. The attribution is captured by value because the
  // reference ends with the call.
  std::weak_ptr<engine::MainThreadQueue> queue = world->mainThreadQueue();
  config.setAttributionChangedHandler([queue](const platform::Attribution& attribution) {
    if (auto q = queue.lock()) q->post([attribution] { AttributionChangedCallback(attribution); });
  });
  const auto& s = build->AdjustSecrets;
  config.setAppSecret(s[0], s[1], s[2], s[3], s[4]);
  // The leg is set only after a successful start, so a refusal leaves KXGameLog's leg as it was.
  if (!client->start(config)) return false;
  KXGameLog::SetAttributionLeg([client](std::string_view name, const std::optional<EventData>& data) {
    LogEvent(*client, name, data);
  });
  return true;
}

void MyAdjust::StopAdjust() { KXGameLog::SetAttributionLeg({}); }

void MyAdjust::LogEvent(std::string_view eventName, const std::optional<EventData>& eventData) {
  engine::World* world = engine::World::current();
  auto* client = world ? world->service<platform::AttributionClient>() : nullptr;
  if (client) LogEvent(*client, eventName, eventData);
}

void MyAdjust::LogEvent(platform::AttributionClient& client, std::string_view eventName,
                        const std::optional<EventData>& eventData) {
  if (!Constants::ENABLE_ADJUST) return;
  std::string token = KXGameLogCode::GetAdjustToken(eventName);
  // The token table acts as a filter: an event without a token is dropped here and does not reach
  // the client.
  if (token.empty()) return;
  SimpleLog::Log("Adjust log event ", std::string(eventName), " ", token);
  platform::AttributionEvent event(token);
  if (eventData) {
    for (const auto& entry : *eventData) {
      // A value without a text form is sent as empty text, so its key still appears in both
      // parameter lists.
      std::string text = entry.value.text().value_or("");
      event.addCallbackParameter(entry.key, text);
      event.addPartnerParameter(entry.key, text);
    }
  }
  client.trackEvent(event);
}

void MyAdjust::AttributionChangedCallback(const std::optional<platform::Attribution>& attribution) {
  SimpleLog::Log("Attribution changed!");
  if (!attribution) return;
  const platform::Attribution& a = *attribution;
  // Absent fields become empty text, so both events carry all five parameters whatever the
  // attribution lacks.
  auto text = [](const std::optional<std::string>& v) { return v.value_or(std::string()); };
  TextEventData data = {{PARAM_MEDIUM, text(a.trackerName)},
                        {PARAM_SOURCE, text(a.network)},
                        {PARAM_CAMPAIGN, text(a.campaign)},
                        {PARAM_GROUP_ID, text(a.adgroup)},
                        {PARAM_CREATIVE_NAME, text(a.creative)}};
  KXGameLog::FirebaseLogEvent(EVENT_CAMPAIGN_DETAILS, data);
  KXGameLog::FirebaseLogEvent(EVENT_APP_OPEN, data);
  KXGameLog::LogUserProperty("network", text(a.network));
  KXGameLog::LogUserProperty("campaign", text(a.campaign));
  KXGameLog::LogUserProperty("adgroup", text(a.adgroup));
  KXGameLog::LogUserProperty("creative", text(a.creative));
  if (OrlenGameUA* ua = OrlenGameUA::getInstance()) ua->RecordUA(a);
}

}  // namespace ink
