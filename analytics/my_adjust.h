#pragma once
// MyAdjust: starts the install-attribution client and turns each
// attribution it reports into analytics campaign data and an install
// record (OrlenGameUA).
//
// StartAdjust() once on the main thread, with the World's
// platform::AttributionClient service in place; it also registers LogEvent
// as KXGameLog's attribution leg. The client calls its handler on its
// worker thread; the attribution is queued to the main thread, where
// AttributionChangedCallback runs. LogEvent may run on any thread (the
// event logger's workers) and touches only the token table and the client.
// StopAdjust() removes the leg; call it, then KXGameLog::Flush(), before
// the attribution client goes.

#include <optional>
#include <string_view>

#include "analytics/kx_game_log.h"
#include "platform/attribution_client.h"

namespace ink {

class MyAdjust {
 public:
  // The analytics service's predefined names used for campaign data.
  static constexpr const char* EVENT_CAMPAIGN_DETAILS = "campaign_details";
  static constexpr const char* EVENT_APP_OPEN = "app_open";
  static constexpr const char* PARAM_MEDIUM = "medium";
  static constexpr const char* PARAM_SOURCE = "source";
  static constexpr const char* PARAM_CAMPAIGN = "campaign";
  static constexpr const char* PARAM_GROUP_ID = "group_id";
  static constexpr const char* PARAM_CREATIVE_NAME = "creative_name";

  static constexpr double DELAY_START = 3.5;  // seconds

  // Answers false (with a console warning) without a client, build
  // configuration or when the client refuses to start.
  static bool StartAdjust();
  static void StopAdjust();
  static void LogEvent(std::string_view eventName, const std::optional<EventData>& eventData);
  static void AttributionChangedCallback(const std::optional<platform::Attribution>& attribution);

  // LogEvent on an explicit client (the registered leg calls this).
  static void LogEvent(platform::AttributionClient& client, std::string_view eventName,
                       const std::optional<EventData>& eventData);
};

}  // namespace ink
