#pragma once
// GamePlayerPrefs: the preference keys shared by the framework (advert
// pacing, push, localisation, play time) and typed operations over the
// engine's preference store.
//
//   GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, now);
//   double last = GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, 0);
//
// Store. Every operation works on the preference store of the running World
// (World::current()->service<engine::PrefStore>()). Without a World or a
// store, setters do nothing and getters answer their default (GetDate none,
// GetLocalize "en").
//
// Durability. Every setter saves the store at once: when it returns, the
// value survives the process being killed. A save that fails (a full disk)
// keeps the value in memory, writes a warning through SimpleLog, and is
// retried by the store on the next save.
//
// Numbers with fractions are stored as decimal text in the shortest form
// that reads back as exactly the same double ("0.1", "1766449123.456789",
// "1e-300"), always with '.' as decimal point whatever the user's locale.
// Reading accepts surrounding blanks and a leading '+'; text that is not
// such a number (or is beyond the range of a double) reads as 0, not as the
// default. Infinities and NaN are stored as "inf", "-inf" and "nan".
//
// Dates are stored as the decimal text of their packed 64-bit form
// (DateTime::ToBinary, see analytics/date_time.h), which keeps ticks and kind.
//
// Threads: main thread only, like the store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/date_time.h"

namespace ink {

class GamePlayerPrefs {
 public:
  // ---- keys ----
  static constexpr const char* PREF_ONE_SIGNAL_ID = "one_signal_user_id";            // text, push user id
  static constexpr const char* PREF_IS_SAVE_ONE_SIGNAL_ID = "is_save_one_signal_user_id";  // int, flag when > 0
  static constexpr const char* PREF_ADS_CONFIG = "ads_config";                       // text, advert configuration
  static constexpr const char* PREF_CHECK_INTERS_FINISH = "check_inters_finish";     // int: 0 while a full-screen ad is pending, 1 after
  static constexpr const char* PREF_INTERS_LAST_CLOSE_TIME = "time_inters_last_close";  // number as text, seconds
  static constexpr const char* PREF_TIME_PAUSE_GAME = "time_pause_game";
  static constexpr const char* PREF_WATCH_REWARD_TIME = "time_watch_reward";         // number as text, seconds
  static constexpr const char* PREF_MY_LOCALIZE = "my_localize";                     // text, language code ("en" when absent)
  static constexpr const char* IS_FIRST_OPEN = "is_first_open";                      // int, 1 after the first launch
  static constexpr const char* FIRST_OPEN_TIME = "time_first_open";                  // number as text, seconds
  static constexpr const char* SESSION_START_TIME = "time_session_start";            // number as text, seconds
  static constexpr const char* ALL_TIME_PLAY = "all_time_play";                      // number as text, seconds
  static constexpr const char* APP_OPEN_COUNT = "app_open_count";                    // int

  static constexpr const char* FIRST_DAILY_GIFT_DATE = "first_daily_gift_date";
  static constexpr const char* LAST_DAILY_GIFT_DATE = "last_daily_gift_date";
  static constexpr const char* GIFT_RECEIVED = "gift_received";
  static constexpr const char* SPIN_STEP = "spin_step";
  static constexpr const char* PLAY_SPIN_COUNT = "play_spin_count";
  static constexpr const char* REDUCE_HINT = "reduce_hint";
  static constexpr const char* REDUCE_HINT_EXPIRE = "reduce_hint_expire";
  static constexpr const char* REDUCE_HELP = "reduce_help";
  static constexpr const char* REDUCE_HELP_EXPIRE = "reduce_help_expire";

  // The language code GetLocalize answers when none is stored.
  static constexpr const char* DEFAULT_LOCALIZE = "en";

  // ---- typed values ----
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);

  // The key's text (the default's own text when absent) read as a number;
  // 0 when it does not read as one.
  static double GetDouble(std::string_view key, double defaultValue = 0);
  static void SetDouble(std::string_view key, double value);

  // None when the key is absent or its text is not a packed date; a key
  // holding a value that is not text reads as "0" (ticks 0, Unspecified).
  static std::optional<DateTime> GetDate(std::string_view key);
  // A date whose ticks are out of range (!IsValid()) is not stored (a
  // warning goes through SimpleLog).
  static void SetDate(std::string_view key, const DateTime& dateTime);

  // ---- named values ----
  static void SaveOneSignalUserID(std::string_view user_id);
  static std::string GetOneSignalUserID();
  static bool IsSaveOneSignalID();
  static void SetIsSaveOneSignalID(bool isSave);
  static void SaveAdsConfig(std::string_view ads_config);
  static std::string GetAdsConfig();
  static void SaveLocalize(std::string_view local);
  static std::string GetLocalize();
  // Adds 1 to "app_open_count" (staying at the largest int) and saves.
  static void CheckAppOpenCount();

  // The text SetDouble stores for a value, and how GetDouble reads text.
  static std::string FormatDouble(double value);
  static double ParseDouble(std::string_view text);
};

}  // namespace ink
