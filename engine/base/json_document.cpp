/*
 * Turns JSON text into a tree within set limits, and reads single members of such a tree with
 * fall-backs. readJsonFile checks and loads a file, then hands its text to parseJson, which feeds
 * nlohmann's SAX events to BoundedDomBuilder. The builder stops a parse by answering false and
 * leaves a message, to which parseJson adds the source name. The member readers share member() for
 * the lookup and report() for the problem text.
 */
#include "engine/base/json_document.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

// nlohmann's messages quote the last token read, which can be a whole
// string literal: keep one short line.
std::string shortLine(std::string text, std::size_t max = 160) {
  // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
  if (text.rfind("[json.exception.", 0) == 0) {
    const auto close = text.find("] ");
    if (close != std::string::npos) text.erase(0, close + 2);
  }
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  // The limit counts bytes before the dots, so a cut line is 163 bytes long by default.
  if (text.size() > max) text = text.substr(0, max) + "...";
  return text;
}

std::string withSource(std::string_view source, const std::string& what) {
  std::string line(source.empty() ? std::string_view("JSON document") : source);
  line += ": ";
  line += what;
  return line;
}

const char* typeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    case Json::value_t::binary: return "binary";
    case Json::value_t::discarded: return "discarded";
  }
  return "value";
}

// The pointer leads into `object` and holds only while that value is alive and unchanged. A
// non-object looks like a missing key, but a member that is present with the value null is found,
// so the typed readers report it as a wrong type.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Replaces the caller's text and is called only on failure, so a `problem` string reused over
// several reads keeps the last failure. An integer read of "lives" that finds true gives: "lives"
// should be a whole number, not the boolean true.
void report(std::string* problem, std::string_view key, const std::string& what) {
  if (!problem) return;
  // Appended, not chained with +: GCC 12 takes the chain for an overflow (-Wstringop-overflow).
  problem->assign(1, '"');
  problem->append(key);
  problem->append("\" ");
  problem->append(what);
}

// Builds the tree from nlohmann's SAX events, refusing too deep nesting
// and (when asked) a key given twice as the events come. nlohmann's own
// callback parser is not used: it scans the whole parent at the end of
// every object, which makes a list of many objects quadratic to read.
class BoundedDomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit BoundedDomBuilder(const JsonLimits& limits) : limits_(limits) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return put(std::move(v)); }
  bool binary(binary_t& v) { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Creates the member at once, as null, and remembers its address for the value event that
  // follows. When duplicates are allowed, the second key finds the same member and its value
  // replaces the first.
  bool key(string_t& k) {
    Json& object = *stack_.back();
    if (limits_.rejectDuplicateKeys && object.contains(k)) {
      error_ = "key \"" + shortLine(k, 40) + "\" given twice in one object";
      return false;
    }
    member_ = &object[k];
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    error_ = shortLine(e.what());
    return false;
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  // Puts a value where the next one belongs: the root when nothing is open, the end of the top
  // array, or the member chosen by key(). The address returned lets open() push a new container on
  // the stack.
  template <class V>
  Json* place(V&& v) {
    if (stack_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      // Growing an array may move its items, but those are closed by now; the open containers on
      // the stack are this array and its ancestors, which stay where they are.
      top.emplace_back(std::forward<V>(v));
      return &top.back();
    }
    *member_ = Json(std::forward<V>(v));
    return member_;
  }
  template <class V>
  bool put(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(Json::value_t type) {
    // Checked before the container is made. With maxDepth 2, "[[" passes (1 + 1 is not above 2),
    // and a third bracket is refused because 2 + 1 is.
    if (static_cast<int>(stack_.size()) + 1 > limits_.maxDepth) {
      error_ = "nested deeper than " + std::to_string(limits_.maxDepth) + " levels";
      return false;
    }
    stack_.push_back(place(type));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  // Held by reference, so the limits must outlive the builder; in parseJson they are the caller's
  // argument.
  const JsonLimits& limits_;
  Json root_;
  std::vector<Json*> stack_;  // open arrays and objects; only the top one grows
  Json* member_ = nullptr;     // the member the next value of the top object goes to
  std::string error_;
};

}  // namespace

JsonReadResult parseJson(std::string_view text, std::string_view source, const JsonLimits& limits) {
  JsonReadResult result;
  if (text.size() > limits.maxBytes) {
    result.error = withSource(source, "document of " + std::to_string(text.size()) + " bytes is larger than the " +
                                          std::to_string(limits.maxBytes) + " allowed");
    return result;
  }
  try {
    BoundedDomBuilder builder(limits);
    // Strict mode also refuses anything but white space after the first complete value.
    if (Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, /*strict=*/true)) {
      // The tree is moved out only after a full parse, so a refused document leaves `value` empty
      // and never half filled.
      result.value = std::move(builder.root());
    } else {
      result.error = withSource(source, builder.error().empty() ? std::string("cannot be read") : builder.error());
    }
  } catch (const std::exception& e) {  // out of memory
    result.error = withSource(source, shortLine(e.what()));
  }
  return result;
}

JsonReadResult readJsonFile(const std::filesystem::path& file, const JsonLimits& limits) {
  JsonReadResult result;
  std::error_code ec;
  // Asked first, because on some platforms a folder opens as a stream and fails only when it is
  // read.
  if (std::filesystem::is_directory(file, ec)) {
    result.error = withSource(file.string(), "is a folder, not a file");
    return result;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.error = withSource(file.string(), "cannot be read");
    return result;
  }
  const auto size = std::filesystem::file_size(file, ec);
  // Refuses a large file before its bytes are loaded. When the size cannot be told, this test is
  // skipped and parseJson applies the same limit to the loaded text.
  if (!ec && size > limits.maxBytes) {
    result.error = withSource(file.string(), "file of " + std::to_string(size) + " bytes is larger than the " +
                                                 std::to_string(limits.maxBytes) + " allowed");
    return result;
  }
  std::string text;
  if (!ec) text.reserve(static_cast<std::size_t>(size));
  std::ostringstream buffer;
  // An empty file gives an empty text here, which parseJson then refuses as malformed.
  buffer << in.rdbuf();
  text = std::move(buffer).str();
  if (in.bad()) {
    result.error = withSource(file.string(), "read failed");
    return result;
  }
  return parseJson(text, file.string(), limits);
}

bool jsonBool(const Json& object, std::string_view key, bool fallback, std::string* problem) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  report(problem, key, std::string("should be true or false, not ") + describeJson(*v));
  return fallback;
}

std::optional<std::int64_t> jsonToInt(const Json& v, std::int64_t min, std::int64_t max) {
  std::optional<std::int64_t> n;
  if (v.is_number_unsigned()) {  // before is_number_integer, which is true for both
    const auto u = v.get<std::uint64_t>();
    // A value above the signed range, such as 9223372036854775808, leaves n empty instead of
    // wrapping to a negative number.
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) n = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    // The limits of 9.2e18 lie just inside the 64-bit range (about 9.223e18), so the cast is
    // defined. 5.0 gives 5, while 5.5 differs from its floor and gives none.
    const double d = v.get<double>();
    // A whole number written with a fraction part ("5.0") is still a whole number.
    if (std::isfinite(d) && d == std::floor(d) && d >= -9.2e18 && d <= 9.2e18) n = static_cast<std::int64_t>(d);
  }
  if (!n || *n < min || *n > max) return std::nullopt;
  return n;
}

std::optional<float> jsonToFloat(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // Compared as a double before narrowing: 1e39 is finite as a double but too large for a float,
  // so it gives none.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

std::int64_t jsonInt(const Json& object, std::string_view key, std::int64_t fallback, std::int64_t min,
                     std::int64_t max, std::string* problem) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  // Converted without the caller's bounds, so that a wrong type and a number out of range get
  // different messages. With bounds 0..10, a value of 12 passes here and is reported below as out
  // of range.
  const std::optional<std::int64_t> n = jsonToInt(*v);
  if (!n) {
    report(problem, key, std::string("should be a whole number, not ") + describeJson(*v));
    return fallback;
  }
  if (*n < min || *n > max) {
    report(problem, key,
           std::to_string(*n) + " is out of range " + std::to_string(min) + ".." + std::to_string(max));
    return fallback;
  }
  return *n;
}

double jsonNumber(const Json& object, std::string_view key, double fallback, std::string* problem) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  if (v->is_number()) {
    const double d = v->get<double>();
    if (std::isfinite(d)) return d;
  }
  report(problem, key, std::string("should be a number, not ") + describeJson(*v));
  return fallback;
}

std::string jsonString(const Json& object, std::string_view key, std::string fallback, std::string* problem) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  if (v->is_string()) return v->get<std::string>();
  report(problem, key, std::string("should be a text, not ") + describeJson(*v));
  return fallback;
}

// Objects and arrays are described by their size alone, so dump() sees only scalars. A string of
// 60 plain letters dumps to 62 characters with its quotes; by default the first 40 are kept and
// dots added.
std::string describeJson(const Json& value, std::size_t maxChars) {
  if (value.is_object()) return "an object of " + std::to_string(value.size()) + " members";
  if (value.is_array()) return "an array of " + std::to_string(value.size()) + " items";
  std::string text = value.dump();  // a scalar: no recursion
  if (text.size() > maxChars) text = text.substr(0, maxChars) + "...";
  return std::string("the ") + typeName(value) + " " + text;
}

}  // namespace engine
