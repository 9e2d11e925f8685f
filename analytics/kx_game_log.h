#pragma once
// KXGameLog: the one entry through which game and advert code log analytics
// events and user properties.
//
//   KXGameLog::LogEvent("draw_fail", {{"lv_cur", 12}, {"time_in_level", 8.5}});
//   KXGameLog::LogAdEvent(KXGameLogCode::ad_interstitial_show, "level_complete");
//   KXGameLog::LogUserProperty("lv_cur", "12");
//
// Each event (LogEvent, LogAdEvent, LogAdRetry, ShowAdNetwork, BaseLog) is
// handed to a small pool of worker threads and the call returns at once.
// A worker then, in this order:
//   1. appends the event name to the trail store, unless it is "lt" or
//      "asset_change";
//   2. builds the trail text from the store's last MAX_LAST_EVENT names
//      (BuildLastEventTrail), writes "last event: <trail>" through SimpleLog
//      and sets the user property "last_event" to it;
//   3. sends the event to the analytics service with one typed parameter per
//      entry, in entry order (32/64-bit integers as integers, float/double
//      as floating point, texts as text; a missing map: no parameters);
//   4. hands the event to the attribution leg (SetAttributionLeg), when one
//      is set and the call asked for it (every form above does).
// A failure in 2 to 4 - an entry whose value is absent, or a leg that
// throws - drops the rest of that event's steps and writes the SimpleLog
// line "KXGameLog: remove failed": an event with an absent value is never
// sent. The next event is logged as usual.
// Then, back on the main thread (the World's main-thread queue, drained in
// a later frame), the event is copied, with the same typed parameters and
// no value to sum, to the social network's app-event log when the World
// offers one (a platform::SocialClient service), the remote integer
// "log_facebook" (fall-back 0) is above 0 and the client reports itself
// initialised; an event with an absent value is not copied either.
//
// Trail. Steps 1 and 2 run under one lock, so the trail store, the trail
// texts and the "last_event" values set all follow the same order, and the
// property always ends with the trail of the newest name in the store. With
// several workers, two events logged close together may reach the store in
// either order (their analytics events too); log one at a time and Flush()
// in between when the order matters (tests). The store keeps only the names
// the trail can read and starts empty at each launch.
//
// Threads.
// - The event forms may be called from any thread while the World is up:
//   they read the running World (its analytics services and main-thread
//   queue) and take the logger's queue lock for a moment, nothing else; the
//   analytics client is reached only by the workers. The World's analytics
//   services are made on demand by the first call from the main thread
//   (or by AnalyticsServices::Current()); make sure they exist before other
//   threads log. Without a World an event still passes the trail, but its
//   analytics call goes nowhere.
// - LogUserProperty, LogRawEvent and FirebaseLogEvent reach the analytics
//   client directly on the caller's thread (they wait for it): main thread,
//   or any thread under the rule above.
// - Flush() blocks until the queue is empty and no worker is busy (events
//   logged meanwhile by other threads extend the wait). Not from a worker.
// - The event's data is moved into the logger; the caller keeps nothing.
// The workers are started by the first event and live until the program
// ends, finishing what is queued first. The trail store and the pool are
// the process's own (one per program, not per World).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "utils/simple_log.h"

namespace ink {

// One parameter value of an event: a 32-bit or 64-bit integer, a float, a
// double, a text, or absent. Other values are kept as their text: a bool
// as "True"/"False", an enumeration as its EnumName (found beside its type)
// or else its number, a char as that character, anything else as
// ToLogText writes it. Integer types take the nearest form that holds them
// (short -> 32 bits, unsigned -> 64 bits, a 64-bit unsigned beyond the
// signed range -> its text). nullptr, std::nullopt, an empty optional and a
// null char pointer are absent.
class EventValue {
 public:
  using Storage = std::variant<std::monostate, int32_t, int64_t, float, double, std::string>;

  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, EventValue>)
  EventValue(const T& value) : value_(From(value)) {}  // NOLINT: implicit by design

  bool absent() const { return std::holds_alternative<std::monostate>(value_); }
  const Storage& storage() const { return value_; }
  // The value's text (numbers in their shortest form); none when absent.
  std::optional<std::string> text() const;

  friend bool operator==(const EventValue&, const EventValue&) = default;

 private:
  template <class T>
  static Storage From(const T& value);

  Storage value_;
};

// An event's parameters in insertion order. A key given again replaces the
// earlier value in its place (the map keeps one entry per key).
class EventData {
 public:
  struct Entry {
    std::string key;
    EventValue value;
  };

  EventData() = default;
  EventData(std::initializer_list<Entry> entries);

  void Set(std::string key, EventValue value);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The entry's value; nullptr when the key is not there.
  const EventValue* Find(std::string_view key) const;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// Text parameters in order, each sent as text (FirebaseLogEvent).
using TextEventData = std::vector<std::pair<std::string, std::string>>;

class KXGameLog {
 public:
  static constexpr int MAX_LAST_EVENT = 5;         // names the trail considers
  static constexpr int MAX_PROPERTY_LENGTH = 36;   // the trail stays shorter than this (characters)
  static constexpr int WORKER_THREADS = 2;
  static constexpr std::string_view LAST_EVENT_PROPERTY = "last_event";
  static constexpr std::string_view FAILURE_LINE = "KXGameLog: remove failed";

  // ---- events (returns at once; see above) ----
  static void LogEvent(std::string_view eventName, std::optional<EventData> customData = std::nullopt);
  // So that LogEvent("draw_fail", {{"lv_cur", 3}, {"use_hint", 0}}) reads as a map.
  static void LogEvent(std::string_view eventName, EventData customData) {
    LogEvent(eventName, std::optional<EventData>(std::move(customData)));
  }
  // "button_name" -> buttonName first, then customData's entries in order
  // (an entry of its own named "button_name" is dropped with a SimpleLog
  // warning).
  static void LogAdEvent(std::string_view eventName, std::string_view buttonName,
                         std::optional<EventData> customData = std::nullopt);
  static void LogAdEvent(std::string_view eventName, std::string_view buttonName, EventData customData) {
    LogAdEvent(eventName, buttonName, std::optional<EventData>(std::move(customData)));
  }
  // retry_ad with "retry_time" -> time (attempt number from 1).
  static void LogAdRetry(int time);
  // show_ad_network with "network" -> network.
  static void ShowAdNetwork(std::string_view network);
  // The routine behind the forms above; sendToAdjust: hand the event to the
  // attribution leg after the analytics event.
  static void BaseLog(std::string_view eventName, std::optional<EventData> data, bool sendToAdjust);

  // ---- straight to the analytics service, on the caller's thread ----
  // Sets the user property `key` to `value`.
  static void LogUserProperty(std::string_view key, std::string_view value);
  // The analytics event only: no trail, no attribution, no social log. An
  // absent value drops the event with the failure line, as on the workers.
  static void LogRawEvent(std::string_view event_name, const std::optional<EventData>& data);
  static void FirebaseLogEvent(std::string_view name, const EventData& data);
  static void FirebaseLogEvent(std::string_view name, const TextEventData& data);

  // ---- trail ----
  // The trail text of a store's names (oldest first): walking its last
  // MAX_LAST_EVENT names from the newest, each is put in front of the trail
  // ("name|trail", or just the name while it is empty) until one whose
  // length plus the trail's length plus 1 is MAX_PROPERTY_LENGTH or more.
  // So the trail lists the kept names oldest to newest, is at most 35
  // characters, and is empty when the newest name alone has 35 or more.
  // Lengths count characters (UTF-8 code points).
  static std::string BuildLastEventTrail(const std::vector<std::string>& names);
  // The trail store's names, oldest first (at most MAX_LAST_EVENT).
  static std::vector<std::string> lastEvents();
  // Empties the trail store, as at a new launch (tests; Flush() first).
  static void ClearLastEvents();

  // Waits until every queued event has been through its worker steps (see
  // the threads above). The main-thread copy to the social log comes in the
  // frame after.
  static void Flush();

  // ---- attribution leg ----
  // Called by a worker after the analytics event of each event that asks
  // for it, with the event's name and data; MyAdjust::LogEvent registers
  // here (it checks the enable switch and the token). An empty function
  // removes it. Any thread; an event takes the leg set when it was logged.
  using AttributionLeg = std::function<void(std::string_view eventName, const std::optional<EventData>& data)>;
  static void SetAttributionLeg(AttributionLeg leg);
};

// ---------------------------------------------------------------- details

template <class T>
EventValue::Storage EventValue::From(const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, std::nullopt_t> || std::is_same_v<V, std::nullptr_t> ||
                std::is_same_v<V, std::monostate>) {
    return std::monostate{};
  } else if constexpr (detail::IsOptional<V>::value) {
    if (!value) return std::monostate{};
    return From(*value);
  } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
    if (!value) return std::monostate{};
    return std::string(value);
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<V, bool>) {
    return std::string(value ? "True" : "False");
  } else if constexpr (std::is_same_v<V, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
    if constexpr (sizeof(V) <= sizeof(int32_t)) {
      return static_cast<int32_t>(value);
    } else {
      return static_cast<int64_t>(value);
    }
  } else if constexpr (std::is_integral_v<V>) {
    if constexpr (sizeof(V) < sizeof(int32_t)) {
      return static_cast<int32_t>(value);
    } else if constexpr (sizeof(V) == sizeof(int32_t)) {
      return static_cast<int64_t>(value);
    } else {
      if (value <= static_cast<V>(INT64_MAX)) return static_cast<int64_t>(value);
      return std::to_string(value);
    }
  } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
    return value;
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_enum_v<V> && detail::HasEnumName<V>) {
    return std::string(std::string_view(EnumName(value)));
  } else {
    return ToLogText(value);
  }
}

}  // namespace ink
