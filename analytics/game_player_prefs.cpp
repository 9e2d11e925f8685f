/*
 * Reads and writes typed preferences through the current World's PrefStore, with doubles and dates
 * stored as text. Without a store, reads give their default or none and writes do nothing. Every
 * write is followed at once by a save, and the named helpers at the end use the same getters and
 * setters.
 */
#include "analytics/game_player_prefs.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Looked up on every call, so no pointer is kept from one World to the next.
engine::PrefStore* store() {
  engine::World* world = engine::World::current();
  return world ? world->service<engine::PrefStore>() : nullptr;
}

// A failed save is only logged; the setter's caller isn't told.
void save(engine::PrefStore& prefs) {
  if (!prefs.save()) SimpleLog::LogWarning("GamePlayerPrefs: saving the preferences failed:", prefs.lastError());
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

int32_t GamePlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
  engine::PrefStore* prefs = store();
  return prefs ? prefs->getInt(key, defaultValue) : defaultValue;
}

void GamePlayerPrefs::SetInt(std::string_view key, int32_t value) {
  engine::PrefStore* prefs = store();
  if (!prefs) return;
  prefs->setInt(key, value);
  save(*prefs);
}

std::string GamePlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  engine::PrefStore* prefs = store();
  return prefs ? prefs->getString(key, defaultValue) : std::string(defaultValue);
}

void GamePlayerPrefs::SetString(std::string_view key, std::string_view value) {
  engine::PrefStore* prefs = store();
  if (!prefs) return;
  prefs->setString(key, value);
  save(*prefs);
}

std::string GamePlayerPrefs::FormatDouble(double value) {
  // to_chars is independent of the C and C++ locales; its shortest form
  // reads back as the same double.
  char buf[64];
  // The shortest form of any double fits well within 64 characters, so the error code needs no
  // check.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

double GamePlayerPrefs::ParseDouble(std::string_view text) {
  std::string_view s = trim(text);
  // from_chars rejects a leading plus, so one is dropped. "+-5" keeps its plus and therefore
  // parses as 0 rather than -5.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  double value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be a number in range: "12abc" and "1e999" both give 0.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
  return value;
}

double GamePlayerPrefs::GetDouble(std::string_view key, double defaultValue) {
  engine::PrefStore* prefs = store();
  if (!prefs) return defaultValue;
  // The default survives the trip through text unchanged. It covers a missing key only; stored
  // text that can't be parsed gives 0 instead.
  return ParseDouble(prefs->getString(key, FormatDouble(defaultValue)));
}

void GamePlayerPrefs::SetDouble(std::string_view key, double value) { SetString(key, FormatDouble(value)); }

std::optional<DateTime> GamePlayerPrefs::GetDate(std::string_view key) {
  engine::PrefStore* prefs = store();
  // A key never stored answers none without the warning that unreadable text gets below.
  if (!prefs || !prefs->hasKey(key)) return std::nullopt;
  const std::string text = prefs->getString(key, "0");
  const std::string_view s = trim(text);
  int64_t packed = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), packed);
  // Accepts a minus sign, which packed Local dates need, but refuses blank text, trailing
  // characters and numbers beyond int64_t.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    SimpleLog::LogWarning("GamePlayerPrefs: not a stored date under", key);
    return std::nullopt;
  }
  return DateTime::FromBinary(packed);
}

void GamePlayerPrefs::SetDate(std::string_view key, const DateTime& dateTime) {
  // ToBinary masks the ticks to 62 bits, so an invalid date would otherwise be stored as a
  // different one.
  if (!dateTime.IsValid()) {
    SimpleLog::LogWarning("GamePlayerPrefs: date out of range not stored under", key);
    return;
  }
  SetString(key, std::to_string(dateTime.ToBinary()));
}

void GamePlayerPrefs::SaveOneSignalUserID(std::string_view user_id) { SetString(PREF_ONE_SIGNAL_ID, user_id); }

std::string GamePlayerPrefs::GetOneSignalUserID() { return GetString(PREF_ONE_SIGNAL_ID); }

// Kept as an integer; a missing key reads as 0, hence false.
bool GamePlayerPrefs::IsSaveOneSignalID() { return GetInt(PREF_IS_SAVE_ONE_SIGNAL_ID, 0) > 0; }

void GamePlayerPrefs::SetIsSaveOneSignalID(bool isSave) { SetInt(PREF_IS_SAVE_ONE_SIGNAL_ID, isSave ? 1 : 0); }

void GamePlayerPrefs::SaveAdsConfig(std::string_view ads_config) { SetString(PREF_ADS_CONFIG, ads_config); }

std::string GamePlayerPrefs::GetAdsConfig() { return GetString(PREF_ADS_CONFIG); }

void GamePlayerPrefs::SaveLocalize(std::string_view local) { SetString(PREF_MY_LOCALIZE, local); }

std::string GamePlayerPrefs::GetLocalize() { return GetString(PREF_MY_LOCALIZE, DEFAULT_LOCALIZE); }

void GamePlayerPrefs::CheckAppOpenCount() {
  const int32_t count = GetInt(APP_OPEN_COUNT, 0);
  // The count stays at the int32_t maximum, since adding one there would be signed overflow.
  SetInt(APP_OPEN_COUNT, count < std::numeric_limits<int32_t>::max() ? count + 1 : count);
}

}  // namespace ink
