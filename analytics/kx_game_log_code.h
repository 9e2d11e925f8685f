#pragma once
// KXGameLogCode: the event names of the advert events and the attribution
// service's event tokens.
//
//   KXGameLog::LogAdEvent(KXGameLogCode::ad_interstitial_show, "level_complete");
//   std::string token = KXGameLogCode::GetAdjustToken(eventName);   // "" when none
//
// Tokens. An event is forwarded to the attribution service only when it is
// listed in enableAdjustEvent() and AdjustEventToken() gives it a token.
// Both tables are filled once, on first use, and never change after; in
// this build no event has a token, so nothing is forwarded.
//
// Threads: every member may be used from any thread (the event logger's
// workers ask for tokens).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

class KXGameLogCode {
 public:
  // ---- advert events (name constant -> event name as sent) ----
  static constexpr std::string_view ad_button_click = "ad_reward_click";      // a rewarded video is requested
  static constexpr std::string_view ad_reward_fail = "ad_reward_failed";      // no rewarded video after all retries
  static constexpr std::string_view ad_got_reward = "ad_got_reward";          // the reward was granted
  static constexpr std::string_view ad_reward_skip = "ad_reward_skip";        // closed without reward
  static constexpr std::string_view log_time = "lt";                          // not sent in this build; no trail
  static constexpr std::string_view ad_interstitial_show = "inter_show";      // an interstitial is about to be asked for
  static constexpr std::string_view ad_interstitial_fail = "inter_fail";      // no interstitial could be shown
  static constexpr std::string_view ad_interstitial_success = "inter_success";
  static constexpr std::string_view ad_banner_show = "ad_banner_show";
  static constexpr std::string_view retry_ad = "retry_ad";                    // before each retry of an advert show
  static constexpr std::string_view show_ad_network = "show_ad_network";      // the in-house mediation picked a network
  static constexpr std::string_view asset_change = "asset_change";            // not sent in this build; no trail
  static constexpr std::string_view splash_to_home = "splash_to_home";        // the start-up scene leaves for the game

  // Event name -> the attribution service's event token.
  static const std::map<std::string, std::string, std::less<>>& AdjustEventToken();
  // The event names that may be forwarded to the attribution service.
  static const std::vector<std::string>& enableAdjustEvent();

  // The token of an event that may be forwarded; "" when it may not, or
  // when it has no token.
  static std::string GetAdjustToken(std::string_view eventName);
};

}  // namespace ink
