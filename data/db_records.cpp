/*
 * Converts records to and from the service's JSON, and the language table to and from its stored
 * text. Each FromJson fills a local record through the Read helpers and returns it only when every
 * check has passed; the first failed check stops the reading and leaves its reason in problem. For
 * a language row, db_data and set_db_data form the matching pair for the database column.
 */
#include "data/db_records.h"

#include <climits>

#include "engine/base/json_document.h"

namespace ink {

namespace {

// Returns false so that a check can record its reason and fail in one return statement; problem
// may be null.
bool RecordFail(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
  return false;
}

// A required whole number in the int range.
bool ReadInt(const nlohmann::json& json, const char* key, int& out, std::string* problem) {
  if (!json.contains(key)) return RecordFail(problem, std::string("no \"") + key + "\"");
  std::string why;
  // The default 0 is not a signal: why alone tells a failure from a real 0. The int limits passed
  // here make the cast below lossless.
  const int64_t value = engine::jsonInt(json, key, 0, INT_MIN, INT_MAX, &why);
  if (!why.empty()) return RecordFail(problem, why);
  out = static_cast<int>(value);
  return true;
}

// Missing and null are treated alike: a required text fails, an optional one succeeds and leaves
// out as the caller set it.
bool ReadText(const nlohmann::json& json, const char* key, bool required, std::string& out, std::string* problem) {
  if (!json.contains(key) || json[key].is_null()) {
    if (required) return RecordFail(problem, std::string("no \"") + key + "\"");
    return true;
  }
  std::string why;
  out = engine::jsonString(json, key, "", &why);
  if (!why.empty()) return RecordFail(problem, why);
  return true;
}

// An object from language code to text; none for a missing member or null.
bool ReadLanguages(const nlohmann::json& value, std::optional<LanguageTable>& out, std::string* problem) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  if (!value.is_object()) return RecordFail(problem, "\"languages\" is " + engine::describeJson(value) + ", not an object");
  // Filled apart from out, so a bad entry halfway leaves the caller's table untouched.
  LanguageTable table;
  for (const auto& [code, text] : value.items()) {
    if (!text.is_string()) {
      return RecordFail(problem, "\"languages\".\"" + code + "\" is " + engine::describeJson(text) + ", not a text");
    }
    table[code] = text.get<std::string>();
  }
  out = std::move(table);
  return true;
}

}  // namespace

// ------------------------------------------------------ DBConfigVersion

nlohmann::json DBConfigVersion::ToJson() const {
  return {{"id", id}, {"name", name}, {"version", version}, {"config_set_name", config_set_name}};
}

std::optional<DBConfigVersion> DBConfigVersion::FromJson(const nlohmann::json& json, std::string* problem) {
  if (!json.is_object()) {
    RecordFail(problem, "a version record is " + engine::describeJson(json) + ", not an object");
    return std::nullopt;
  }
  DBConfigVersion record;
  // The chain stops at the first failure, so problem names the first bad member in the order id,
  // name, version, config_set_name.
  if (!ReadInt(json, "id", record.id, problem) || !ReadText(json, "name", true, record.name, problem) ||
      !ReadInt(json, "version", record.version, problem) ||
      !ReadText(json, "config_set_name", false, record.config_set_name, problem)) {
    return std::nullopt;
  }
  if (record.name.empty()) {
    RecordFail(problem, "a version record has an empty \"name\"");
    return std::nullopt;
  }
  return record;
}

// ------------------------------------------------------- DBGameLanguage

std::optional<std::string> DBGameLanguage::db_data() const {
  if (!languages) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [code, text] : *languages) object[code] = text;
  return object.dump();
}

bool DBGameLanguage::set_db_data(const std::optional<std::string>& text) {
  if (!text) return true;
  // name_code goes into the parse label, so it should be set before this call, as
  // Table<DBGameLanguage>::Read does.
  engine::JsonReadResult parsed = engine::parseJson(*text, "db_data of " + name_code);
  std::optional<LanguageTable> table;
  // The stored text null parses and passes ReadLanguages but gives no table; !table makes it count
  // as malformed.
  if (!parsed || !ReadLanguages(*parsed.value, table, nullptr) || !table) {
    languages.reset();
    return false;
  }
  languages = std::move(table);
  return true;
}

nlohmann::json DBGameLanguage::ToJson() const {
  nlohmann::json json{{"id", id}, {"version", version}, {"name_code", name_code}};
  if (languages) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [code, text] : *languages) object[code] = text;
    json["languages"] = std::move(object);
  } else {
    // Written as null rather than left out; FromJson turns it back into no languages.
    json["languages"] = nullptr;
  }
  return json;
}

std::optional<DBGameLanguage> DBGameLanguage::FromJson(const nlohmann::json& json, std::string* problem) {
  if (!json.is_object()) {
    RecordFail(problem, "a language record is " + engine::describeJson(json) + ", not an object");
    return std::nullopt;
  }
  DBGameLanguage record;
  if (!ReadInt(json, "id", record.id, problem) || !ReadText(json, "name_code", true, record.name_code, problem)) {
    return std::nullopt;
  }
  // version may be absent and then stays 0, but when present it must pass the same check as id.
  if (json.contains("version") && !ReadInt(json, "version", record.version, problem)) return std::nullopt;
  if (record.name_code.empty()) {
    RecordFail(problem, "a language record has an empty \"name_code\"");
    return std::nullopt;
  }
  if (json.contains("languages") && !ReadLanguages(json["languages"], record.languages, problem)) {
    // The prefix tells which record of a list failed, as in: lv_3_hint: "languages" is ..., not an
    // object.
    if (problem) *problem = record.name_code + ": " + *problem;
    return std::nullopt;
  }
  return record;
}

// ------------------------------------------------------------ DataUtils

std::vector<std::string> DataUtils::GetKeys(const std::map<std::string, float>& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// nlohmann::json finds these overloads by argument-dependent lookup, so they must stay in the
// records' namespace.
void to_json(nlohmann::json& json, const DBConfigVersion& record) { json = record.ToJson(); }
void to_json(nlohmann::json& json, const DBGameLanguage& record) { json = record.ToJson(); }

}  // namespace ink
