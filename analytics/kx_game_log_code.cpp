/*
 * Resolves an event name to its attribution token through two gates, first the enabled list and
 * then the token map, both built on first use.
 */
#include "analytics/kx_game_log_code.h"

#include <algorithm>

namespace ink {

const std::map<std::string, std::string, std::less<>>& KXGameLogCode::AdjustEventToken() {
  // No event of this build is reported to the attribution service.
  static const std::map<std::string, std::string, std::less<>> tokens;
  return tokens;
}

const std::vector<std::string>& KXGameLogCode::enableAdjustEvent() {
  static const std::vector<std::string> events;
  return events;
}

std::string KXGameLogCode::GetAdjustToken(std::string_view eventName) {
  const std::vector<std::string>& enabled = enableAdjustEvent();
  // The enabled list is checked first, so a token alone is not enough to have an event forwarded.
  if (std::find(enabled.begin(), enabled.end(), eventName) == enabled.end()) return {};
  const auto& tokens = AdjustEventToken();
  auto it = tokens.find(eventName);
  return it == tokens.end() ? std::string() : it->second;
}

}  // namespace ink
