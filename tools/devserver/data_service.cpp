/*
 * Answers version and country queries from JSON files that are loaded and checked anew for each
 * request. The version handlers check the request first, then load the content, pick the records
 * of the asked config set and wrap them in a common envelope. Helpers that take the response have
 * already written the error when they report failure, so a handler then just returns. The loading
 * helpers pass their reason up through an error string, which the handler sends with a 500.
 */
#include "tools/devserver/data_service.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <string>

#include "engine/base/json_document.h"

namespace ink::devserver {
namespace {

// Seconds since the epoch with their fraction, as the envelope's requestTime carries them.
double serverSecondsNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Accepts a leading minus, so callers check the range themselves. Empty text, 12a, a leading space
// or plus, and numbers too large for long long all give none.
std::optional<long long> wholeNumber(const std::string& text) {
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// One header given exactly once; none otherwise.
std::optional<std::string> singleHeader(const httplib::Request& req, const char* name) {
  // A repeated header is refused rather than one of its values being picked.
  if (req.get_header_value_count(name) != 1) return std::nullopt;
  return req.get_header_value(name);
}

// The identifying headers of the game's requests: false (answered 400) when
// one is missing, repeated or not a value the game sends.
bool checkIdentity(const httplib::Request& req, httplib::Response& res) {
  auto platform = singleHeader(req, "_kx_platform");
  if (!platform || (*platform != "android" && *platform != "ios")) {
    SendError(res, 400, "one _kx_platform header (android or ios) is required");
    return false;
  }
  auto version = singleHeader(req, "_kx_version");
  // A missing header and an unreadable number both end as none, so one test below covers them.
  auto number = version ? wholeNumber(*version) : std::nullopt;
  if (!number || *number < 1) {
    SendError(res, 400, "one _kx_version header (a whole number above 0) is required");
    return false;
  }
  return true;
}

std::optional<std::string> configSetName(const httplib::Request& req, httplib::Response& res) {
  auto names = FieldValues(req, "config_set_name");
  // Both a missing and a repeated field fail the count, and an empty name is refused too, because
  // records are matched by exact name.
  if (names.size() != 1 || names.front().empty()) {
    SendError(res, 400, "one non-empty config_set_name is required");
    return std::nullopt;
  }
  return names.front();
}

// The fields around data are the same for both version routes; only path, time and data differ.
nlohmann::json envelope(const char* path, nlohmann::json data) {
  return {{"success", 1}, {"error_code", 0}, {"requestPath", path}, {"requestTime", serverSecondsNow()},
          {"gold_need", 0}, {"ruby_need", 0}, {"data", std::move(data)}};
}

// What one load of the folder yields. It belongs to a single request, so a handler may move parts
// out of it.
struct Content {
  nlohmann::json versions;   // list of version records
  nlohmann::json languages;  // list of language rows
};

// Always returns false, so a check can store its reason and fail in one expression.
bool fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

// Checks a record without changing it: the values read are dropped and only the problem text
// matters. The version handlers later read these fields without a problem string, relying on this
// check having passed.
bool checkVersion(const nlohmann::json& row, std::string* error) {
  std::string problem;
  if (!row.is_object()) return fail(error, "a version record is " + engine::describeJson(row));
  if (!row.contains("id") || !row.contains("version")) return fail(error, "a version record lacks id or version");
  engine::jsonInt(row, "id", 0, INT_MIN, INT_MAX, &problem);
  engine::jsonInt(row, "version", 0, 0, INT_MAX, &problem);
  if (engine::jsonString(row, "name", "", &problem).empty()) return fail(error, "a version record has no name");
  engine::jsonString(row, "config_set_name", "", &problem);
  // The right side runs only when a problem was noted, and its false becomes the result.
  return problem.empty() || fail(error, "a version record: " + problem);
}

// A language row in the exchange form (a source row's "note" left out).
std::optional<nlohmann::json> languageRow(const nlohmann::json& row, std::string* error) {
  std::string problem;
  if (!row.is_object()) {
    fail(error, "a language row is " + engine::describeJson(row));
    return std::nullopt;
  }
  const int64_t id = engine::jsonInt(row, "id", 0, INT_MIN, INT_MAX, &problem);
  // No problem string is passed here, unlike for id and name_code: a version is not demanded of a
  // row, and 1 is the fallback.
  const int64_t version = engine::jsonInt(row, "version", 1, 0, INT_MAX);
  const std::string nameCode = engine::jsonString(row, "name_code", "", &problem);
  auto texts = row.find("languages");
  if (!problem.empty() || nameCode.empty() || texts == row.end() || !texts->is_object()) {
    fail(error, "a language row needs id, name_code and languages" + (problem.empty() ? "" : ": " + problem));
    return std::nullopt;
  }
  // The first value that is not a string rejects the row, and the message names it as
  // name_code.code.
  for (const auto& [code, text] : texts->items()) {
    if (!text.is_string()) {
      fail(error, nameCode + "." + code + " is not a text");
      return std::nullopt;
    }
  }
  // Built field by field, so any other field of the source row is left behind.
  return nlohmann::json{{"id", id}, {"version", version}, {"name_code", nameCode}, {"languages", *texts}};
}

// Loads all or nothing: the first bad record in either file stops the load with its reason. Both
// files are needed, even for a request that uses only the versions.
std::optional<Content> loadContent(const std::filesystem::path& dir, std::string* error) {
  engine::JsonReadResult versions = engine::readJsonFile(dir / "versions.json");
  if (!versions) {
    fail(error, versions.error);
    return std::nullopt;
  }
  if (!versions.value->is_array()) {
    fail(error, "versions.json is not a list");
    return std::nullopt;
  }
  for (const nlohmann::json& row : *versions.value) {
    if (!checkVersion(row, error)) return std::nullopt;
  }
  engine::JsonReadResult languages = engine::readJsonFile(dir / "languages.json");
  if (!languages) {
    fail(error, languages.error);
    return std::nullopt;
  }
  const nlohmann::json* rows = &*languages.value;
  // Accepts a document holding the rows under texts as well as a bare list. The pointer leads into
  // the parsed document, which must stay alive and unmoved until the loop below has copied the
  // rows.
  if (rows->is_object() && rows->contains("texts")) rows = &(*rows)["texts"];
  if (!rows->is_array()) {
    fail(error, "languages.json is not a list of rows (nor a document with \"texts\")");
    return std::nullopt;
  }
  Content content{std::move(*versions.value), nlohmann::json::array()};
  for (const nlohmann::json& row : *rows) {
    std::optional<nlohmann::json> exchanged = languageRow(row, error);
    if (!exchanged) return std::nullopt;
    content.languages.push_back(std::move(*exchanged));
  }
  return content;
}

}  // namespace

DataServiceEndpoint::DataServiceEndpoint(std::optional<std::filesystem::path> contentDir)
    : contentDir_(std::move(contentDir)) {}

void DataServiceEndpoint::addRoutes(RouteTable& routes) {
  // The handlers capture this, so the endpoint must live as long as the routes can be called.
  routes.add({Method::Get, REQUEST_VERSION_PATH, "the content versions of a config set (config_set_name)",
              [this](const httplib::Request& req, httplib::Response& res) { handleRequestVersion(req, res); }});
  routes.add({Method::Get, UPDATE_VERSION_PATH, "what is newer than the client's <set>_version values",
              [this](const httplib::Request& req, httplib::Response& res) { handleUpdateVersion(req, res); }});
  routes.add({Method::Get, COUNTRY_PATH, "the caller's country as {\"countryCode\":...}",
              [this](const httplib::Request& req, httplib::Response& res) { handleCountry(req, res); }});
}

// Request faults are answered before the folder is looked at, so a bad request gets 400 even on a
// server without content.
void DataServiceEndpoint::handleRequestVersion(const httplib::Request& req, httplib::Response& res) const {
  if (!checkIdentity(req, res)) return;
  auto setName = configSetName(req, res);
  if (!setName) return;
  if (!contentDir_) {
    SendError(res, 503, "no content folder (start the server with --content-dir DIR)");
    return;
  }
  std::string error;
  auto content = loadContent(*contentDir_, &error);
  if (!content) {
    SendError(res, 500, "content: " + error);
    return;
  }
  nlohmann::json data = nlohmann::json::array();
  for (const nlohmann::json& row : content->versions) {
    // An exact match; a set name that no record has gives an empty list with status 200, not an
    // error.
    if (engine::jsonString(row, "config_set_name", "") == *setName) data.push_back(row);
  }
  SendJson(res, 200, envelope(REQUEST_VERSION_PATH, std::move(data)));
}

// Compares each record of the set with the version the client reports for that record's name. With
// language_version=3, a language record of version 4 is sent and one of version 3 is not.
void DataServiceEndpoint::handleUpdateVersion(const httplib::Request& req, httplib::Response& res) const {
  if (!checkIdentity(req, res)) return;
  auto setName = configSetName(req, res);
  if (!setName) return;
  auto clientVersions = FieldValues(req, "client_version");
  // client_version must be present and not negative, but the selection below does not use it.
  if (clientVersions.size() != 1 || !wholeNumber(clientVersions.front()) || *wholeNumber(clientVersions.front()) < 0) {
    SendError(res, 400, "one client_version (a whole number) is required");
    return;
  }
  if (!contentDir_) {
    SendError(res, 503, "no content folder (start the server with --content-dir DIR)");
    return;
  }
  std::string error;
  auto content = loadContent(*contentDir_, &error);
  if (!content) {
    SendError(res, 500, "content: " + error);
    return;
  }
  nlohmann::json versions = nlohmann::json::array();
  bool languageNewer = false;
  for (const nlohmann::json& row : content->versions) {
    // Skipping other sets first means that a malformed version field for one of their records
    // cannot fail this request.
    if (engine::jsonString(row, "config_set_name", "") != *setName) continue;
    const std::string name = engine::jsonString(row, "name", "");
    // The field to look for is built from the record's own name, so a new record in versions.json
    // needs no change here.
    auto held = FieldValues(req, name + "_version");
    long long clientVersion = 0;
    // Absent is fine and counts as 0; repeated, unreadable or negative ends the request with 400,
    // dropping the records gathered so far.
    if (held.size() > 1 || (held.size() == 1 && (!wholeNumber(held.front()) || *wholeNumber(held.front()) < 0))) {
      SendError(res, 400, name + "_version must be one whole number");
      return;
    }
    if (held.size() == 1) clientVersion = *wholeNumber(held.front());
    // Equal versions count as up to date, so a record of version 0 is never sent, not even to a
    // client that holds nothing.
    if (engine::jsonInt(row, "version", 0) <= clientVersion) continue;
    versions.push_back(row);
    if (name == "language") languageNewer = true;
  }
  nlohmann::json data{{"versions", std::move(versions)}};
  // The rows can be moved out because content was loaded for this request alone.
  if (languageNewer) data["languages"] = std::move(content->languages);
  SendJson(res, 200, envelope(UPDATE_VERSION_PATH, std::move(data)));
}

void DataServiceEndpoint::handleCountry(const httplib::Request& req, httplib::Response& res) const {
  // This route asks for no identity headers and works without a content folder; country.json only
  // overrides the fixed answer below.
  if (contentDir_ && std::filesystem::exists(*contentDir_ / "country.json")) {
    engine::JsonReadResult country = engine::readJsonFile(*contentDir_ / "country.json");
    if (!country || !country.value->is_object()) {
      SendError(res, 500, "content: " + (country ? std::string("country.json is not an object") : country.error));
      return;
    }
    // The file's object is sent as it is, without the envelope of the version routes.
    SendJson(res, 200, *country.value);
    return;
  }
  // The caller's address comes from remote_addr, and the country is the same for everyone.
  SendJson(res, 200, {{"status", "success"}, {"countryCode", "US"}, {"query", req.remote_addr}});
}

}  // namespace ink::devserver
