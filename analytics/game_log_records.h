#pragma once
// The typed event records the tracker accepts (analytics/tracker.h), with
// their nested enumerations. The tracker reads the fields in declaration
// order: the first present text that is not "NONE" is the event name, every
// further one a text parameter. An enumeration value is sent by its name
// (EnumName, beside the type); a string field left empty (none) is skipped,
// an empty text is sent as an empty parameter.
//
//   Feature_AD_STATUS record;
//   record.status_Ad_position = "hint_by_ads";
//   record.status_result = Feature_AD_STATUS::STATUS_RESULT::_succeed;
//   Tracker::LogEvent(record);   // "ad_status" with status_Ad_position, status_result
//
// No part of the game sends these in this build; they are the vocabulary of
// the tracker.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "utils/field_map.h"

namespace ink {

struct Feature_AD_STATUS {
  enum class EVENT_NAME { ad_status = 0 };
  enum class ACTION_NAME { NONE = 0, _ads_reward = 1, _force_ads = 2, _ = 3 };
  enum class STATUS_RESULT { NONE = 0, _fail = 1, _succeed = 2 };
  enum class STATUS_INTERNET { NONE = 0, _yes = 1, _no = 2 };

  EVENT_NAME eventName = EVENT_NAME::ad_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  std::optional<std::string> status_Ad_position;  // the advert place
  STATUS_RESULT status_result = STATUS_RESULT::NONE;
  STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;
  std::optional<std::string> level_playing;  // the level being played

  static constexpr auto Fields() {
    return std::make_tuple(Field("eventName", &Feature_AD_STATUS::eventName),
                           Field("action_name", &Feature_AD_STATUS::action_name),
                           Field("status_Ad_position", &Feature_AD_STATUS::status_Ad_position),
                           Field("status_result", &Feature_AD_STATUS::status_result),
                           Field("status_internet", &Feature_AD_STATUS::status_internet),
                           Field("level_playing", &Feature_AD_STATUS::level_playing));
  }

  friend constexpr std::string_view EnumName(EVENT_NAME) { return "ad_status"; }
  friend constexpr std::string_view EnumName(ACTION_NAME v) {
    switch (v) {
      case ACTION_NAME::NONE: return "NONE";
      case ACTION_NAME::_ads_reward: return "_ads_reward";
      case ACTION_NAME::_force_ads: return "_force_ads";
      case ACTION_NAME::_: return "_";
    }
    return {};
  }
  friend constexpr std::string_view EnumName(STATUS_RESULT v) {
    switch (v) {
      case STATUS_RESULT::NONE: return "NONE";
      case STATUS_RESULT::_fail: return "_fail";
      case STATUS_RESULT::_succeed: return "_succeed";
    }
    return {};
  }
  friend constexpr std::string_view EnumName(STATUS_INTERNET v) {
    switch (v) {
      case STATUS_INTERNET::NONE: return "NONE";
      case STATUS_INTERNET::_yes: return "_yes";
      case STATUS_INTERNET::_no: return "_no";
    }
    return {};
  }
};

struct Feature_LEVEL_STATUS {
  enum class EVENT_NAME { level_status = 0 };
  enum class ACTION_NAME { NONE = 0, _start = 1, _finish = 2 };
  enum class USE_HELP { NONE = 0, _yes = 1, _no = 2 };

  EVENT_NAME eventName = EVENT_NAME::level_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  USE_HELP use_help = USE_HELP::NONE;
  std::optional<std::string> level;
  std::optional<std::string> duration;
  std::optional<std::string> count_draw;

  static constexpr auto Fields() {
    return std::make_tuple(Field("eventName", &Feature_LEVEL_STATUS::eventName),
                           Field("action_name", &Feature_LEVEL_STATUS::action_name),
                           Field("use_help", &Feature_LEVEL_STATUS::use_help),
                           Field("level", &Feature_LEVEL_STATUS::level),
                           Field("duration", &Feature_LEVEL_STATUS::duration),
                           Field("count_draw", &Feature_LEVEL_STATUS::count_draw));
  }

  friend constexpr std::string_view EnumName(EVENT_NAME) { return "level_status"; }
  friend constexpr std::string_view EnumName(ACTION_NAME v) {
    switch (v) {
      case ACTION_NAME::NONE: return "NONE";
      case ACTION_NAME::_start: return "_start";
      case ACTION_NAME::_finish: return "_finish";
    }
    return {};
  }
  friend constexpr std::string_view EnumName(USE_HELP v) {
    switch (v) {
      case USE_HELP::NONE: return "NONE";
      case USE_HELP::_yes: return "_yes";
      case USE_HELP::_no: return "_no";
    }
    return {};
  }
};

struct Feature_APP_REMOVE {
  enum class EVENT_NAME { app_remove = 0 };
  EVENT_NAME eventName = EVENT_NAME::app_remove;
  static constexpr auto Fields() { return std::make_tuple(Field("eventName", &Feature_APP_REMOVE::eventName)); }
  friend constexpr std::string_view EnumName(EVENT_NAME) { return "app_remove"; }
};

struct Feature_SESSION_START {
  enum class EVENT_NAME { session_start = 0 };
  EVENT_NAME eventName = EVENT_NAME::session_start;
  static constexpr auto Fields() { return std::make_tuple(Field("eventName", &Feature_SESSION_START::eventName)); }
  friend constexpr std::string_view EnumName(EVENT_NAME) { return "session_start"; }
};

// For Tracker::SetUserProperties: the property named by user_properties is
// set to value.
struct USER_PROPERTIES {
  enum class USER_PROPERTIES_TYPE { unlock_level = 0, hard_currency_current = 1, durable_count_hint = 2, time_play = 3 };

  USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
  std::optional<std::string> value;

  static constexpr auto Fields() {
    return std::make_tuple(Field("user_properties", &USER_PROPERTIES::user_properties),
                           Field("value", &USER_PROPERTIES::value));
  }

  friend constexpr std::string_view EnumName(USER_PROPERTIES_TYPE v) {
    switch (v) {
      case USER_PROPERTIES_TYPE::unlock_level: return "unlock_level";
      case USER_PROPERTIES_TYPE::hard_currency_current: return "hard_currency_current";
      case USER_PROPERTIES_TYPE::durable_count_hint: return "durable_count_hint";
      case USER_PROPERTIES_TYPE::time_play: return "time_play";
    }
    return {};
  }
};

// For Tracker::LogEventML: the value's name is sent as an event without
// parameters.
enum class ML_EVENT_TYPE {
  feature_selected_lost_coin_01 = 0,
  feature_selecterd_play_normal_01 = 1,
  feature_selecterd_level_fail_01 = 2,
};

constexpr std::string_view EnumName(ML_EVENT_TYPE v) {
  switch (v) {
    case ML_EVENT_TYPE::feature_selected_lost_coin_01: return "feature_selected_lost_coin_01";
    case ML_EVENT_TYPE::feature_selecterd_play_normal_01: return "feature_selecterd_play_normal_01";
    case ML_EVENT_TYPE::feature_selecterd_level_fail_01: return "feature_selecterd_level_fail_01";
  }
  return {};
}

}  // namespace ink
