#pragma once
// SimpleLog: the game's one switchable logging facade. Silent unless
// Constants::TEST_MODE is set; then lines go to the engine console.
//
//   SimpleLog::Log("Reward success: ", true);   // "Reward success:  True "
//   SimpleLog::LogWarning(value);
//   SimpleLog::LogObject(record);               // compact JSON, "null" for none
//
// One argument writes that value as text; several write each value
// followed by one space (so the text ends with a space). Values print as
// the game's texts always have: bools as True/False, a missing value
// (nullptr, an empty optional, a dead handle) as null, floats in their
// shortest form, enumerations by name (EnumName or toString beside them).

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/base/console.h"
#include "engine/base/handle.h"
#include "utils/constants.h"

namespace ink {

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<engine::Handle<T>> : std::true_type {};

template <class T>
concept HasEnumName = requires(const T& v) { EnumName(v); };
template <class T>
concept HasToString = requires(const T& v) { toString(v); };

template <class T>
concept Streamable = requires(std::ostream& o, const T& v) { o << v; };

}  // namespace detail

// A value as the game's log writes it.
template <class T>
std::string ToLogText(const T& value) {
  using V = std::decay_t<T>;
  if constexpr (std::is_array_v<T>) {
    return std::string(value);
  } else if constexpr (std::is_same_v<V, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
    return "null";
  } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
    return value ? std::string(value) : "null";
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_floating_point_v<V>) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
  } else if constexpr (std::is_integral_v<V>) {
    return std::to_string(value);
  } else if constexpr (detail::IsOptional<V>::value) {
    return value ? ToLogText(*value) : "null";
  } else if constexpr (std::is_pointer_v<V>) {
    return value ? ToLogText(*value) : "null";
  } else if constexpr (detail::IsHandle<V>::value) {
    // A live object logs as its name when it has one, else by identity.
    if (!value) return "null";
    if constexpr (requires { value->name(); }) {
      return ToLogText(value->name());
    } else {
      return "#" + std::to_string(value->instanceId());
    }
  } else if constexpr (std::is_enum_v<V>) {
    // By name, as every log line writes an enumeration: EnumName(value) or
    // toString(value), declared beside the enumeration (found by ADL).
    if constexpr (detail::HasEnumName<V>) {
      return std::string(std::string_view(EnumName(value)));
    } else {
      static_assert(detail::HasToString<V>, "a logged enumeration needs EnumName(value) or toString(value) beside it");
      return std::string(std::string_view(toString(value)));
    }
  } else if constexpr (detail::Streamable<V>) {
    std::ostringstream o;
    o << value;
    return o.str();
  } else {
    return nlohmann::json(value).dump();
  }
}

class SimpleLog {
 public:
  template <class T>
  static void Log(const T& s) {
    if (!Constants::TEST_MODE) return;
    engine::console::info(ToLogText(s));
  }
  template <class A, class B, class... Rest>
  static void Log(const A& a, const B& b, const Rest&... rest) {
    if (!Constants::TEST_MODE) return;
    engine::console::info(Join(a, b, rest...));
  }
  template <class T>
  static void LogWarning(const T& s) {
    if (!Constants::TEST_MODE) return;
    engine::console::warning(ToLogText(s));
  }
  template <class A, class B, class... Rest>
  static void LogWarning(const A& a, const B& b, const Rest&... rest) {
    if (!Constants::TEST_MODE) return;
    engine::console::warning(Join(a, b, rest...));
  }
  template <class T>
  static void LogError(const T& s) {
    if (!Constants::TEST_MODE) return;
    engine::console::error(ToLogText(s));
  }
  template <class A, class B, class... Rest>
  static void LogError(const A& a, const B& b, const Rest&... rest) {
    if (!Constants::TEST_MODE) return;
    engine::console::error(Join(a, b, rest...));
  }
  // Compact JSON of a record with nlohmann to_json; "null" for none.
  template <class T>
  static void LogObject(const T& obj) {
    if (!Constants::TEST_MODE) return;
    if constexpr (std::is_pointer_v<T> || detail::IsOptional<T>::value) {
      engine::console::info(obj ? nlohmann::json(*obj).dump() : "null");
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
      engine::console::info("null");
    } else {
      engine::console::info(nlohmann::json(obj).dump());
    }
  }

  // The list form's text: every value followed by one space.
  template <class... Args>
  static std::string Join(const Args&... args) {
    std::string out;
    ((out += ToLogText(args), out += ' '), ...);
    return out;
  }
};

}  // namespace ink
