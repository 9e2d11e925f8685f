/*
 * Checks analytics calls against limits on names, lengths and values, and writes what passes to
 * disk. logEvent appends accepted events to one JSON-lines file, while broken limits go through
 * recordError to a second one and to the console. The setters change the state in memory and call
 * saveUserState only when something really changed; the constructor reads that state back at the
 * next start. Logging, setters and state getters hold mutex_ for their whole run, and the private
 * helpers count on the caller holding it already.
 */
#include "platform/analytics_client.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/base/console.h"
#include "engine/base/stored_file.h"

namespace platform {

namespace {

// Compared case-sensitively and with the underscore, so "ga_x" is refused while "gax" and "GA_x"
// pass this rule.
constexpr std::array<std::string_view, 3> kReservedPrefixes = {"firebase_", "google_", "ga_"};

// Event names the service logs itself and refuses from an app.
const std::set<std::string_view, std::less<>>& reservedEventNames() {
  // Built once, on the first call, which C++ makes thread-safe for a local static. The views point
  // at string literals, so they stay valid for the whole run.
  static const std::set<std::string_view, std::less<>> names = {
      "ad_activeview",
      "ad_click",
      "ad_exposure",
      "ad_query",
      "ad_reward",
      "adunit_exposure",
      "app_background",
      "app_clear_data",
      "app_exception",
      "app_remove",
      "app_store_refund",
      "app_store_subscription_cancel",
      "app_store_subscription_convert",
      "app_store_subscription_renew",
      "app_update",
      "app_upgrade",
      "dynamic_link_app_open",
      "dynamic_link_app_update",
      "dynamic_link_first_open",
      "error",
      "first_open",
      "first_visit",
      "in_app_purchase",
      "notification_dismiss",
      "notification_foreground",
      "notification_open",
      "notification_receive",
      "os_update",
      "session_start",
      "session_start_with_rollout",
      "user_engagement",
  };
  return names;
}

// As "user_id" is in this list, the id can be set only through setUserId and never as an ordinary
// property.
const std::set<std::string_view, std::less<>>& reservedUserPropertyNames() {
  static const std::set<std::string_view, std::less<>> names = {
      "first_open_after_install", "first_open_time", "first_visit_time", "last_deep_link_referrer", "user_id",
  };
  return names;
}

// Plain range checks instead of std::isalpha: the result does not depend on the locale, and a
// negative char from a non-ASCII byte is no problem.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The first rule `name` breaks, empty when none. `what` opens the text
// ("event name", "parameter name", "user property name").
std::string checkName(std::string_view what, std::string_view name, size_t maxLength,
                      const std::set<std::string_view, std::less<>>* reserved) {
  // Has to come first, because name.front() below needs at least one character.
  if (name.empty()) return std::string(what) + " is empty";
  // The character rules have not run yet, so the name may still hold multi-byte text; the length
  // is therefore counted in code points. A 41-letter event name gives "is longer than 40
  // characters (41)".
  const size_t length = utf8Length(name);
  if (length > maxLength) {
    return std::string(what) + " " + inQuotes(name) + " is longer than " + std::to_string(maxLength) +
           " characters (" + std::to_string(length) + ")";
  }
  if (!isAsciiLetter(name.front())) return std::string(what) + " " + inQuotes(name) + " must start with a letter";
  if (!std::all_of(name.begin(), name.end(), isNameChar)) {
    return std::string(what) + " " + inQuotes(name) + " may hold only letters, digits and underscores";
  }
  for (std::string_view prefix : kReservedPrefixes) {
    if (name.starts_with(prefix)) {
      return std::string(what) + " " + inQuotes(name) + " uses the reserved prefix " + inQuotes(prefix);
    }
  }
  // A null list means no names are reserved; parameter names are checked that way. The match is on
  // the whole name.
  if (reserved && reserved->count(name)) return std::string(what) + " " + inQuotes(name) + " is reserved";
  return {};
}

// Returns only the end of a sentence, such as "is longer than 100 characters (120)" for 120
// letters against a limit of 100, and the caller puts the subject in front. Validity is tested
// first because a code point count means little for broken bytes. Empty text passes.
std::string checkText(std::string_view text, size_t maxLength) {
  if (!isValidUtf8(text)) return "is not valid UTF-8 text";
  const size_t length = utf8Length(text);
  if (length > maxLength) {
    return "is longer than " + std::to_string(maxLength) + " characters (" + std::to_string(length) + ")";
  }
  return {};
}

void appendLine(std::string& to, const std::string& line) {
  if (!to.empty()) to += '\n';
  to += line;
}

}  // namespace

AnalyticsSettings AnalyticsSettings::fromSection(const SandboxSection& section) {
  AnalyticsSettings s;
  s.collectionEnabled = section.getBool("collection_enabled", s.collectionEnabled);
  return s;
}

// An empty clock is replaced by one that starts now. No lock is taken in here, since no other
// thread can have the object yet.
AnalyticsClient::AnalyticsClient(std::filesystem::path dataFolder, AnalyticsSettings settings, RealClock clock)
    : folder_(std::move(dataFolder) / "analytics"),
      clock_(clock ? std::move(clock) : steadyClockFromNow()),
      collectionEnabled_(settings.collectionEnabled) {
  // A file that cannot be opened costs only a warning; the client is still built.
  for (JsonLinesFile* file : {&events_, &errors_}) {
    const std::string error = file->open(folder_ / (file == &events_ ? "events.jsonl" : "errors.jsonl"));
    if (!error.empty()) engine::console::warning("Analytics: " + error);
  }
  // There are three cases: nothing could be read, so the settings passed in stand; an object,
  // whose fields are taken one by one; or valid JSON of another shape, such as an array, which
  // goes to the set-aside branch below.
  if (auto stored = engine::readStoredJson(userPropertiesFile(), "Analytics"); stored && stored->is_object()) {
    // A field of the wrong type is skipped; the rest still counts.
    if (auto id = stored->find("user_id"); id != stored->end() && id->is_string()) userId_ = id->get<std::string>();
    // Overrides the value the initialiser list took from the settings, so the switch stored by an
    // earlier run wins.
    if (auto on = stored->find("collection_enabled"); on != stored->end() && on->is_boolean()) {
      collectionEnabled_ = on->get<bool>();
    }
    if (auto props = stored->find("properties"); props != stored->end() && props->is_object()) {
      for (const auto& [name, value] : props->items()) {
        if (value.is_string()) properties_[name] = value.get<std::string>();
      }
    }
  } else if (stored) {
    engine::setAsideStoredFile(userPropertiesFile(), "Analytics", "is not a JSON object");
  }
}

// The path getters take no lock, because folder_ is const and never changes after construction.
std::filesystem::path AnalyticsClient::eventsFile() const { return folder_ / "events.jsonl"; }
std::filesystem::path AnalyticsClient::errorsFile() const { return folder_ / "errors.jsonl"; }
std::filesystem::path AnalyticsClient::userPropertiesFile() const { return folder_ / "user_properties.json"; }

// Call with mutex_ held. The time comes in as t so that a dropped parameter carries the same stamp
// as its event. An empty event leaves that field out of the line.
void AnalyticsClient::recordError(std::string_view kind, std::string_view name, std::string_view event,
                                  const std::string& error, double t) {
  nlohmann::ordered_json line;
  line["t"] = t;
  line["kind"] = kind;
  line["name"] = name;
  if (!event.empty()) line["event"] = event;
  line["error"] = error;
  errors_.append(line);
  engine::console::warning("Analytics: " + error);
}

LogResult AnalyticsClient::logEvent(std::string_view name, const std::vector<EventParameter>& parameters) {
  std::lock_guard lock(mutex_);
  LogResult result;
  if (!collectionEnabled_) {
    result.outcome = LogOutcome::CollectionDisabled;
    return result;
  }
  // Read once for the whole call and under the lock, so the event and its parameter errors share
  // one time.
  const double t = clock_();
  if (std::string error = checkName("event name", name, MAX_EVENT_NAME, &reservedEventNames()); !error.empty()) {
    recordError("event", name, {}, error, t);
    result.outcome = LogOutcome::Rejected;
    result.error = error;
    return result;
  }

  nlohmann::ordered_json params = nlohmann::ordered_json::array();
  // Holds views into the caller's parameters, which outlive this set.
  std::set<std::string_view, std::less<>> seen;
  for (const EventParameter& p : parameters) {
    const std::string of = "event " + inQuotes(name) + ": parameter " + inQuotes(p.name);
    // Each later check runs only while error is still empty, so a parameter reports just the first
    // rule it breaks.
    std::string error = checkName("parameter name", p.name, MAX_PARAMETER_NAME, nullptr);
    if (!error.empty()) error = "event " + inQuotes(name) + ": " + error;
    if (error.empty() && seen.count(p.name)) error = of + " appears twice; the later one is dropped";
    // Counts accepted parameters, not the position in the list. With 27 parameters of which the
    // second is broken, the first, and the third to the 26th, fill the 25 places and the 27th is
    // dropped.
    if (error.empty() && params.size() >= MAX_PARAMETERS) {
      error = of + " is dropped: an event holds at most " + std::to_string(MAX_PARAMETERS) + " parameters";
    }
    nlohmann::ordered_json entry;
    entry["name"] = p.name;
    if (error.empty()) {
      if (const auto* i = std::get_if<int64_t>(&p.value)) {
        entry["type"] = "int";
        entry["value"] = *i;
      } else if (const auto* d = std::get_if<double>(&p.value)) {
        // JSON has no form for NaN or infinity, and the library would write them as null.
        if (std::isfinite(*d)) {
          entry["type"] = "float";
          entry["value"] = *d;
        } else {
          error = of + ": the value is not a finite number";
        }
      } else {
        // The other two alternatives are ruled out by now, so this std::get cannot throw.
        const std::string& text = std::get<std::string>(p.value);
        if (std::string problem = checkText(text, MAX_TEXT_VALUE); !problem.empty()) {
          error = of + ": the text value " + problem;
        } else {
          entry["type"] = "text";
          entry["value"] = text;
        }
      }
    }
    if (!error.empty()) {
      // Losing a parameter does not reject the event: outcome stays Recorded and the reason is
      // added to result.error. Three parameters with one broken give a line with two.
      recordError("parameter", p.name, name, error, t);
      appendLine(result.error, error);
      continue;
    }
    // Only accepted names are remembered, so a parameter dropped for its value leaves its name
    // free: "lv" with NaN followed by "lv" with 3 records the second.
    seen.insert(p.name);
    params.push_back(std::move(entry));
  }

  nlohmann::ordered_json line;
  line["t"] = t;
  line["name"] = name;
  line["params"] = std::move(params);
  events_.append(line);
  return result;
}

LogResult AnalyticsClient::setUserProperty(std::string_view name, std::optional<std::string_view> value) {
  std::lock_guard lock(mutex_);
  LogResult result;
  if (!collectionEnabled_) {
    result.outcome = LogOutcome::CollectionDisabled;
    return result;
  }
  std::string error =
      checkName("user property name", name, MAX_USER_PROPERTY_NAME, &reservedUserPropertyNames());
  if (error.empty() && value) {
    if (std::string problem = checkText(*value, MAX_USER_PROPERTY_VALUE); !problem.empty()) {
      error = "user property " + inQuotes(name) + ": the value " + problem;
    }
  }
  if (!error.empty()) {
    recordError("user_property", name, {}, error, clock_());
    result.outcome = LogOutcome::Rejected;
    result.error = error;
    return result;
  }
  const std::string key(name);
  if (value) {
    // try_emplace leaves an existing entry alone, so it->second is still the old value and can be
    // compared. Setting "3" over "3" returns here without touching the file.
    auto [it, added] = properties_.try_emplace(key, *value);
    if (!added && it->second == *value) return result;
    it->second = std::string(*value);
  } else if (properties_.erase(key) == 0) {
    // Removing a property that was not set changes nothing, so there is nothing to save.
    return result;
  }
  saveUserState();
  return result;
}

// Does not look at collectionEnabled_, so the id is checked, and a broken limit recorded, even
// with collection off.
LogResult AnalyticsClient::setUserId(std::optional<std::string_view> id) {
  std::lock_guard lock(mutex_);
  LogResult result;
  // Turns empty text into nullopt, so that clearing has a single form for the comparison with
  // userId_ below.
  if (id && id->empty()) id.reset();
  if (id) {
    if (std::string problem = checkText(*id, MAX_USER_ID); !problem.empty()) {
      result.outcome = LogOutcome::Rejected;
      result.error = "user id " + problem;
      recordError("user_id", utf8Length(*id) > 40 ? std::string(id->substr(0, 40)) + "..." : std::string(*id), {},
                  result.error, clock_());
      return result;
    }
  }
  std::optional<std::string> next = id ? std::optional<std::string>(std::string(*id)) : std::nullopt;
  if (next == userId_) return result;
  userId_ = std::move(next);
  saveUserState();
  return result;
}

void AnalyticsClient::setAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (collectionEnabled_ == enabled) return;
  collectionEnabled_ = enabled;
  // Saved at once, so the choice also holds for the next client that starts on this folder.
  saveUserState();
}

bool AnalyticsClient::analyticsCollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return collectionEnabled_;
}

// Returns a copy made under the lock, so the caller can go through it while other threads change
// the properties.
std::map<std::string, std::string> AnalyticsClient::userProperties() const {
  std::lock_guard lock(mutex_);
  return properties_;
}

std::optional<std::string> AnalyticsClient::userId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

// Call with mutex_ held. Writes the whole state each time, not just the change, so a later
// successful save also covers an earlier failed one.
void AnalyticsClient::saveUserState() {
  nlohmann::ordered_json doc;
  // A missing id is written as null, which fails the constructor's is_string test and so loads as
  // no id.
  doc["user_id"] = userId_ ? nlohmann::ordered_json(*userId_) : nlohmann::ordered_json(nullptr);
  doc["collection_enabled"] = collectionEnabled_;
  doc["properties"] = nlohmann::ordered_json::object();
  for (const auto& [name, value] : properties_) doc["properties"][name] = value;
  const std::string error = writeFileAtomically(userPropertiesFile(), doc.dump(2) + "\n");
  // Warns once per client, so a folder that stays unwritable does not fill the console. The change
  // stays in memory, and the setter's result does not show the failure.
  if (!error.empty() && !warnedSave_) {
    warnedSave_ = true;
    engine::console::warning("Analytics: cannot save the user properties: " + error);
  }
}

}  // namespace platform
