#pragma once
// Preference keys of the user-acquisition reporter.

namespace ink {

struct UAConstants {
  static constexpr const char* UA_ADVERTISING_ID = "ua_advert_id";        // text, the device's advertising id
  static constexpr const char* UA_SAVED_GAME_USER = "ua_saved_game_user"; // text, the install record as JSON
  static constexpr const char* UA_SENT_TO_SERVER = "ua_sent_to_server";   // int, 1 once the server took it
};

}  // namespace ink
