#pragma once
// Analytics stand-in: events with typed parameters, user properties, the
// user id and the collection switch, checked against the limits of the real
// service and recorded the way its debug view shows them.
//
// Records, under "<data>/analytics/":
// - events.jsonl: one line per accepted event, in call order,
//     {"t": 12.5, "name": "lv_start",
//      "params": [{"name": "lv_cur", "type": "int", "value": 3}, ...]}
//   "t" is real seconds from the injected clock (default: since the client
//   was made); parameters keep the caller's order; "type" is "int",
//   "float" or "text".
// - errors.jsonl: one line per broken limit,
//     {"t": 12.5, "kind": "event"|"parameter"|"user_property"|"user_id",
//      "name": "...", "event": "..." (parameter errors only), "error": "..."}
//   and the same text as an engine console warning "Analytics: <error>".
// - user_properties.json: {"user_id": "..."|null, "collection_enabled": true,
//     "properties": {"name": "value", ...}}, replaced atomically (temporary
//   file and rename) on each change. It is read back when a client starts,
//   so properties, the user id and the collection switch persist across
//   runs, as the real service keeps them on the device.
// The two .jsonl files hold one run: a new client moves the previous run's
// file aside to "<name>.previous.jsonl".
//
// Limits (as the real service): an event name has 1 to 40 characters, ASCII
// letters, digits and underscores, starts with a letter, does not start with
// "firebase_", "google_" or "ga_" and is not one of the names the service
// reserves for itself (session_start, app_remove, first_open, ...). A
// broken event name drops the whole event. Parameter names follow the same
// rules; a parameter that breaks a rule (name, a text value over 100
// characters or not UTF-8, a float that is not finite, a repeated name, or
// beyond the 25th accepted parameter) is dropped and the event is recorded
// with the rest. User-property names: 1 to 24 characters, same character
// and prefix rules, not a reserved name (user_id, first_open_time, ...);
// values up to 36 characters; a broken property is not set. The user id
// has at most 256 characters. Lengths count characters (code points).
//
// With collection off, events and user properties are dropped without a
// record or an error; the user id is still kept.
//
// Threads: every operation may be called from any thread (the event logger
// calls from its workers). One lock serialises the calls, so the lines of
// events.jsonl are in the order the calls took the lock and "t" never goes
// back within the file. The clock is called under that lock.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace platform {

// The "analytics" section of the sandbox.
struct AnalyticsSettings {
  // Collection at the first start on a device, before the game switches it
  // (a stored choice wins).
  bool collectionEnabled = true;

  static constexpr std::array<std::string_view, 1> KEYS = {"collection_enabled"};
  // Throws SandboxError on a value of the wrong type or out of range.
  static AnalyticsSettings fromSection(const SandboxSection& section);
};

struct EventParameter {
  using Value = std::variant<int64_t, double, std::string>;

  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  EventParameter(std::string name_, T value_) : name(std::move(name_)), value(static_cast<int64_t>(value_)) {}
  template <typename T>
    requires std::is_floating_point_v<T>
  EventParameter(std::string name_, T value_) : name(std::move(name_)), value(static_cast<double>(value_)) {}
  EventParameter(std::string name_, std::string value_) : name(std::move(name_)), value(std::move(value_)) {}
  EventParameter(std::string name_, const char* value_) : name(std::move(name_)), value(std::string(value_)) {}
  EventParameter(std::string name_, bool) = delete;  // the service has no boolean parameters

  std::string name;
  Value value;
};

enum class LogOutcome {
  Recorded,            // accepted (an event may have lost parameters: see error)
  Rejected,            // broke a limit; nothing recorded
  CollectionDisabled,  // dropped quietly
};

struct LogResult {
  LogOutcome outcome = LogOutcome::Recorded;
  // Every broken limit of the call, one per line; empty when none.
  std::string error;
  bool recorded() const { return outcome == LogOutcome::Recorded; }
};

class AnalyticsClient {
 public:
  static constexpr size_t MAX_EVENT_NAME = 40;
  static constexpr size_t MAX_PARAMETERS = 25;
  static constexpr size_t MAX_PARAMETER_NAME = 40;
  static constexpr size_t MAX_TEXT_VALUE = 100;
  static constexpr size_t MAX_USER_PROPERTY_NAME = 24;
  static constexpr size_t MAX_USER_PROPERTY_VALUE = 36;
  static constexpr size_t MAX_USER_ID = 256;

  // `dataFolder` is the persistent data folder; `clock` stamps the lines
  // (default: real seconds since now).
  explicit AnalyticsClient(std::filesystem::path dataFolder, AnalyticsSettings settings = {}, RealClock clock = {});
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  LogResult logEvent(std::string_view name, const std::vector<EventParameter>& parameters = {});

  // nullopt removes the property; an empty text is a value.
  LogResult setUserProperty(std::string_view name, std::optional<std::string_view> value);
  // nullopt or an empty text clears the user id.
  LogResult setUserId(std::optional<std::string_view> id);

  void setAnalyticsCollectionEnabled(bool enabled);
  bool analyticsCollectionEnabled() const;

  std::map<std::string, std::string> userProperties() const;
  std::optional<std::string> userId() const;

  std::filesystem::path eventsFile() const;
  std::filesystem::path errorsFile() const;
  std::filesystem::path userPropertiesFile() const;

 private:
  void recordError(std::string_view kind, std::string_view name, std::string_view event, const std::string& error,
                   double t);
  void saveUserState();

  const std::filesystem::path folder_;
  RealClock clock_;
  mutable std::mutex mutex_;
  JsonLinesFile events_;
  JsonLinesFile errors_;
  bool collectionEnabled_ = true;
  std::optional<std::string> userId_;
  std::map<std::string, std::string> properties_;
  bool warnedSave_ = false;
};

}  // namespace platform
