#pragma once
// The one way this code base reads a JSON document.
//
// Every reader of a file, a reply or a stored value goes through
// parseJson / readJsonFile. They never throw: a document that is too big,
// nested too deeply, malformed, holds a number out of range (1e400) or (when
// asked) gives a key twice in one object is refused with a one-line message
// that names its source, and the caller falls back on its defaults.
//
// The depth bound keeps every later walk of the tree (our readers, dump(),
// comparisons, copies), which recurse, far from the end of the stack.
//
// The typed accessors below read one member of an object with a fall-back:
// a missing member, a value of the wrong type or a number out of the
// target's range gives the fall-back and, when `problem` is given, a
// description of what was wrong; they never throw either.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonLimits {
  std::size_t maxBytes = 32u << 20;  // 32 MiB
  int maxDepth = 256;                // nesting of arrays and objects
  bool rejectDuplicateKeys = false;
};

struct JsonReadResult {
  std::optional<nlohmann::json> value;
  std::string error;  // one line naming the source; empty on success
  explicit operator bool() const { return value.has_value(); }
};

// Parses `text`; `source` names it in the error (a file path, "reply of …").
JsonReadResult parseJson(std::string_view text, std::string_view source, const JsonLimits& limits = {});
// Reads and parses a file; a missing or unreadable file is an error too.
JsonReadResult readJsonFile(const std::filesystem::path& file, const JsonLimits& limits = {});

// Typed member reads with a fall-back (see above). `object` may be any
// value: a non-object gives the fall-back for every key.
bool jsonBool(const nlohmann::json& object, std::string_view key, bool fallback, std::string* problem = nullptr);
std::int64_t jsonInt(const nlohmann::json& object, std::string_view key, std::int64_t fallback,
                     std::int64_t min = INT64_MIN, std::int64_t max = INT64_MAX, std::string* problem = nullptr);
double jsonNumber(const nlohmann::json& object, std::string_view key, double fallback, std::string* problem = nullptr);
std::string jsonString(const nlohmann::json& object, std::string_view key, std::string fallback,
                       std::string* problem = nullptr);

// Checked conversions of one value, for readers that report errors their
// own way (from_json, field codecs). None when `value` is not a number or
// does not fit: jsonToFloat wants a finite number within the float range,
// jsonToInt a whole number ("5.0" counts) within min..max. Converting
// outside data with a plain cast is undefined behaviour; use these.
std::optional<float> jsonToFloat(const nlohmann::json& value);
std::optional<std::int64_t> jsonToInt(const nlohmann::json& value, std::int64_t min = INT64_MIN,
                                      std::int64_t max = INT64_MAX);

// A short, bounded description of a value for messages: its type and, for
// scalars, the value cut to `maxChars`. Never dumps a whole tree.
std::string describeJson(const nlohmann::json& value, std::size_t maxChars = 40);

}  // namespace engine
