#pragma once
// GameLog: the game's analytics vocabulary - event, parameter and user
// property names - and the operations that build the level events and set
// the level and session properties. Everything goes through KXGameLog.
//
//   KXGameLog::LogEvent(EnumName(GameLog::Events::draw_fail), data);
//   GameLog::LogEvent_LevelStart(12);
//   GameLog::LogProperty_SessionCount(3);
//
// A name is the enumeration value's name exactly as sent (EnumName, found
// beside the type). The typed records of the tracker are in
// analytics/game_log_records.h; the advert event names in
// analytics/kx_game_log_code.h.
//
// Level events read the unlocked level from the progression store's
// preference "unlock_lv" (default 1), the way the progression store itself
// reads it, and report it as the user property lv_unlock as that read does.
//
// Threads: main thread (the preference store and the user-property setter
// are reached on the caller's thread).

#include <string_view>

namespace ink {

class GameLog {
 public:
  enum class Events {
    init_app_finish = 0,       // not sent
    splash_to_home = 1,        // the start-up scene leaves for the game (loading_time)
    inter_splash_success = 2,  // start-up finished; again when the opening interstitial showed
    inter_splash_fail = 3,     // the opening interstitial did not show
    lv_start = 4,              // LogEvent_LevelStart
    lv_complete = 5,           // LogEvent_LevelComplete
    tut_play_start = 6,
    tut_play_show = 7,
    tut_play_end = 8,
    tut_hint_start = 9,
    tut_hint_show = 10,
    tut_hint_click = 11,
    tut_hint_end = 12,
    hint_click = 13,
    hint_success = 14,
    hint_fail = 15,
    hint_fail_no_video = 16,
    draw_fail = 17,
    random_lv = 18,
    next_click = 19,
  };

  enum class Params {
    lv_cur = 0,         // integer: current level
    lv_max = 1,         // integer: Constants::MAX_LEVEL
    lv_unlock = 2,      // integer: highest unlocked level
    time_played = 3,    // declared; not sent as a parameter
    time_in_level = 4,  // floating point: seconds in the level
    count_draw = 5,     // integer: strokes drawn in the level
    use_hint = 6,       // integer: 1 when a hint was used, else 0
    loading_time = 7,   // floating point: real seconds of the start-up
  };

  // User properties; values are sent as text.
  enum class Properties {
    lv_cur = 0,
    lv_max = 1,  // not set
    lv_unlock = 2,
    time_played = 3,  // total play time in seconds
    session_count = 4,
  };

  friend constexpr std::string_view EnumName(Events v) {
    switch (v) {
      case Events::init_app_finish: return "init_app_finish";
      case Events::splash_to_home: return "splash_to_home";
      case Events::inter_splash_success: return "inter_splash_success";
      case Events::inter_splash_fail: return "inter_splash_fail";
      case Events::lv_start: return "lv_start";
      case Events::lv_complete: return "lv_complete";
      case Events::tut_play_start: return "tut_play_start";
      case Events::tut_play_show: return "tut_play_show";
      case Events::tut_play_end: return "tut_play_end";
      case Events::tut_hint_start: return "tut_hint_start";
      case Events::tut_hint_show: return "tut_hint_show";
      case Events::tut_hint_click: return "tut_hint_click";
      case Events::tut_hint_end: return "tut_hint_end";
      case Events::hint_click: return "hint_click";
      case Events::hint_success: return "hint_success";
      case Events::hint_fail: return "hint_fail";
      case Events::hint_fail_no_video: return "hint_fail_no_video";
      case Events::draw_fail: return "draw_fail";
      case Events::random_lv: return "random_lv";
      case Events::next_click: return "next_click";
    }
    return {};
  }
  friend constexpr std::string_view EnumName(Params v) {
    switch (v) {
      case Params::lv_cur: return "lv_cur";
      case Params::lv_max: return "lv_max";
      case Params::lv_unlock: return "lv_unlock";
      case Params::time_played: return "time_played";
      case Params::time_in_level: return "time_in_level";
      case Params::count_draw: return "count_draw";
      case Params::use_hint: return "use_hint";
      case Params::loading_time: return "loading_time";
    }
    return {};
  }
  friend constexpr std::string_view EnumName(Properties v) {
    switch (v) {
      case Properties::lv_cur: return "lv_cur";
      case Properties::lv_max: return "lv_max";
      case Properties::lv_unlock: return "lv_unlock";
      case Properties::time_played: return "time_played";
      case Properties::session_count: return "session_count";
    }
    return {};
  }

  // lv_start with lv_cur, lv_max, lv_unlock (in that order).
  static void LogEvent_LevelStart(int curLevel);
  // lv_complete with lv_cur, lv_max, lv_unlock, use_hint (1/0),
  // time_in_level and count_draw (in that order), then the SimpleLog line
  // "lv_complete - time_in_level:<time>". The time is RoundTimeInLevel's.
  // The caller saves the new unlocked level first, so lv_unlock has it.
  static void LogEvent_LevelComplete(int curLevel, bool useHint, float timeInGame, int countDraw);

  // The user property of the same meaning, set to the number's text.
  static void LogProperty_CurLevel(int curLevel);
  static void LogProperty_UnlockLevel(int unlockLevel);
  static void LogProperty_SessionCount(int sessionCount);
  // time_played, set to the float's shortest text ("125.5").
  static void LogProperty_TimePlayed(float timePlayed);

  // Seconds widened to double and rounded to one decimal by their exact
  // value, a midpoint going to the even digit: 12.25 -> 12.2, while 2.35f
  // (a hair below 2.35) -> 2.3, 9.95f -> 9.9 and 1.45f (a hair above) ->
  // 1.5. The result is the double nearest the rounded decimal.
  static double RoundTimeInLevel(float timeInGame);
};

}  // namespace ink
