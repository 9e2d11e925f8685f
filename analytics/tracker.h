#pragma once
// TrackerController and its static facade Tracker: log typed event records
// to the analytics service by reading their fields in declaration order.
//
// A record lists its fields the way utils/field_map.h describes:
//
//   struct Feature_LEVEL_STATUS {
//     EVENT_NAME eventName = EVENT_NAME::level_status;
//     ACTION_NAME action_name = ACTION_NAME::NONE;
//     std::optional<std::string> level;
//     static constexpr auto Fields() {
//       return std::make_tuple(ink::Field("eventName", &Feature_LEVEL_STATUS::eventName),
//                              ink::Field("action_name", &Feature_LEVEL_STATUS::action_name),
//                              ink::Field("level", &Feature_LEVEL_STATUS::level));
//     }
//   };
//   std::string_view EnumName(EVENT_NAME v);   // beside the enumeration, found by ADL
//   Tracker::LogEvent(Feature_LEVEL_STATUS{...});
//
// A field's text: a string as it is, an enumeration value by its name
// (EnumName), a bool as "True"/"False", a number in its shortest form; an
// empty optional (or a null text) is absent. Code that has no record type
// passes the fields itself as a list of RecordField.
//
// LogEvent: nothing until the dependency check has answered "available"
// (firebaseIsReady). The fields whose text is present and is not "NONE"
// are collected in order; the first collected text is the event name and
// every further (field name, text) pair one text parameter, in order. A
// record with no collected text has no event name: LogEvent throws
// std::invalid_argument (Tracker swallows it).
// SetUserProperties: when ready, sets the user property named by the first
// field's text to the second field's text.
// LogEventML: a parameterless event of that name, ready or not.
//
// Lifecycle. One instance, placed in a scene and found there, never made on
// demand: Instance() answers the registered one or one found in the loaded
// scenes, else none (Tracker calls then do nothing). When created, the
// first registers itself, sets the analytics user id to the device's
// unique id and survives scene loads; a later one destroys its own scene
// object. When it starts it asks for the dependency check and repair; the
// answer comes back on the main thread: available sets firebaseIsReady,
// anything else writes the console error "Could not resolve all Firebase
// dependencies: <status>" and the line "google rc failed".
//
// Threads: main thread only.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "platform/dependency_checker.h"
#include "utils/field_map.h"
#include "utils/simple_log.h"

namespace ink {

// One field of a record as the tracker reads it.
struct RecordField {
  std::string name;
  std::optional<std::string> text;  // none: the value is absent
};

namespace detail {

template <class V>
std::optional<std::string> RecordFieldText(const V& value) {
  using T = std::decay_t<V>;
  if constexpr (IsOptional<T>::value) {
    if (!value) return std::nullopt;
    return RecordFieldText(*value);
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    if (!value) return std::nullopt;
    return std::string(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(requires { EnumName(value); }, "an enumeration field needs EnumName(value) beside its type");
    return std::string(std::string_view(EnumName(value)));
  } else {
    return ToLogText(value);  // bools as True/False, numbers in their shortest form
  }
}

}  // namespace detail

// The fields of a record, in declaration order.
template <ListsFields R>
std::vector<RecordField> RecordFields(const R& record) {
  std::vector<RecordField> fields;
  std::apply(
      [&](const auto&... field) {
        (fields.push_back(RecordField{std::string(field.name), detail::RecordFieldText(record.*(field.member))}), ...);
      },
      R::Fields());
  return fields;
}

class TrackerController : public engine::Component {
 public:
  static inline engine::Handle<TrackerController> _instance;
  // The registered instance, else one in the loaded scenes, else nullptr.
  static TrackerController* Instance();

  bool enableLog = true;  // kept for the scenes that set it; not consulted
  std::vector<RecordField> propertyInfo;  // the fields of the record being logged
  std::vector<std::string> parameterName;
  std::vector<std::string> parameterValue;
  std::string stringCache;  // the field text being read
  bool firebaseIsReady = false;
  static constexpr std::string_view _null = "NONE";  // the skip marker

  void LogEvent(const std::vector<RecordField>& record);
  template <ListsFields R>
  void LogEvent(const R& record) {
    LogEvent(RecordFields(record));
  }
  void SetUserProperties(const std::vector<RecordField>& record);
  template <ListsFields R>
  void SetUserProperties(const R& record) {
    SetUserProperties(RecordFields(record));
  }
  void LogEventML(std::string_view eventName);

  std::string_view typeName() const override { return "TrackerController"; }

 protected:
  void awake() override;
  void start() override;

 private:
  void OnDependencies(platform::DependencyStatus status);
};

// Forwards to TrackerController::Instance() and swallows every failure
// (a SimpleLog warning tells it); nothing without an instance.
class Tracker {
 public:
  template <class Record>
  static void LogEvent(const Record& record) {
    Guard("LogEvent", [&](TrackerController& t) { t.LogEvent(record); });
  }
  template <class Record>
  static void SetUserProperties(const Record& record) {
    Guard("SetUserProperties", [&](TrackerController& t) { t.SetUserProperties(record); });
  }
  // An event type whose value's name is the event name (EnumName beside it).
  template <class E>
    requires std::is_enum_v<E>
  static void LogEventML(E type) {
    Guard("LogEventML", [&](TrackerController& t) { t.LogEventML(EnumName(type)); });
  }
  static void LogEventML(std::string_view eventName) {
    Guard("LogEventML", [&](TrackerController& t) { t.LogEventML(eventName); });
  }

 private:
  template <class F>
  static void Guard(std::string_view what, F&& call) {
    try {
      if (TrackerController* controller = TrackerController::Instance()) call(*controller);
    } catch (const std::exception& e) {
      SimpleLog::LogWarning("Tracker." + std::string(what) + " failed: " + e.what());
    } catch (...) {
      SimpleLog::LogWarning("Tracker." + std::string(what) + " failed");
    }
  }
};

}  // namespace ink
