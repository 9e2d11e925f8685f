#pragma once
// The game's own notification names, posted and observed through the
// NotificationCenter (utils/notification_center.h).

#include <string_view>

namespace ink {

struct NotificationKey {
  // Posted by the progression store after every change of the hint count
  // (the store is the sender); observed by the hint counter label.
  static constexpr std::string_view OnHintChange = "OnHintChange";
  // Defined for missions; nothing posts them yet.
  static constexpr std::string_view OnMissionStart = "OnMissionStart";
  static constexpr std::string_view OnMissionComplete = "OnMissionComplete";
};

}  // namespace ink
