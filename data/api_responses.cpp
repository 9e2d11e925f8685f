/*
 * Turns reply text into typed records, and records back into JSON. Each Parse takes the outer
 * object from Document, fills the shared fields with ReadEnvelope, then handles "data" in its own
 * way, giving none as soon as a step fails. APIService runs these parsers on its worker thread;
 * here they share one constant null value and nothing else. The problem pointer may be null.
 */
#include "data/api_responses.h"

#include <climits>

#include "engine/base/json_document.h"

namespace ink {

namespace {

// The reply's document, when it is a JSON object.
std::optional<nlohmann::json> Document(std::string_view body, std::string* problem) {
  engine::JsonReadResult parsed = engine::parseJson(body, "data-service reply");
  if (!parsed) {
    if (problem) *problem = parsed.error;
    return std::nullopt;
  }
  if (!parsed.value->is_object()) {
    if (problem) *problem = "data-service reply is " + engine::describeJson(*parsed.value) + ", not an object";
    return std::nullopt;
  }
  return std::move(parsed.value);
}

// "<what><middle><detail>" (built by appending: GCC 12 misreads a chain of + here).
void SetProblem(std::string* problem, const char* what, const char* middle, const std::string& detail) {
  if (!problem) return;
  std::string text = what;
  text.append(middle);
  text.append(detail);
  *problem = std::move(text);
}

// Reads one record per item and stops at the first bad one. Null counts as an empty list, which is
// how a missing key arrives from Member. After a failure, out still holds the records read so far,
// so callers drop it.
template <class Record>
bool ReadList(const nlohmann::json& value, const char* what, std::vector<Record>& out, std::string* problem) {
  if (value.is_null()) return true;
  if (!value.is_array()) {
    SetProblem(problem, what, " is not a list but ", engine::describeJson(value));
    return false;
  }
  out.reserve(value.size());
  for (const nlohmann::json& item : value) {
    std::optional<Record> record = Record::FromJson(item, problem);
    if (!record) {
      // Puts the list's name before whatever FromJson reported, as in "data.versions: <reason>".
      if (problem) SetProblem(problem, what, ": ", std::string(*problem));
      return false;
    }
    out.push_back(std::move(*record));
  }
  return true;
}

// A missing key gives a reference to one static null, as a reference to a local would dangle.
// Otherwise the result points into object, which has to outlive it. Calling this on a null value
// finds no key and gives the null as well.
const nlohmann::json& Member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

int Int(const nlohmann::json& object, const char* key) {
  return static_cast<int>(engine::jsonInt(object, key, 0, INT_MIN, INT_MAX));
}

// Starting from array() makes an empty input come out as [] and not as null.
nlohmann::json List(const auto& records) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& record : records) list.push_back(record.ToJson());
  return list;
}

}  // namespace

void BaseResponse::ReadEnvelope(const nlohmann::json& json) {
  success = Int(json, "success");
  error_code = Int(json, "error_code");
  requestPath = engine::jsonString(json, "requestPath", "");
  requestTime = static_cast<float>(engine::jsonNumber(json, "requestTime", 0));
  gold_need = Int(json, "gold_need");
  ruby_need = Int(json, "ruby_need");
}

nlohmann::json BaseResponse::EnvelopeJson() const {
  return {{"success", success},     {"error_code", error_code}, {"requestPath", requestPath},
          {"requestTime", requestTime}, {"gold_need", gold_need},   {"ruby_need", ruby_need}};
}

std::optional<RequestVersionResponse> RequestVersionResponse::Parse(std::string_view body, std::string* problem) {
  std::optional<nlohmann::json> doc = Document(body, problem);
  if (!doc) return std::nullopt;
  RequestVersionResponse response;
  response.ReadEnvelope(*doc);
  if (!ReadList(Member(*doc, "data"), "data", response.data, problem)) return std::nullopt;
  return response;
}

std::optional<UpdateVersionResponse> UpdateVersionResponse::Parse(std::string_view body, std::string* problem) {
  std::optional<nlohmann::json> doc = Document(body, problem);
  if (!doc) return std::nullopt;
  UpdateVersionResponse response;
  response.ReadEnvelope(*doc);
  const nlohmann::json& data = Member(*doc, "data");
  if (!data.is_null() && !data.is_object()) {
    if (problem) *problem = "data is " + engine::describeJson(data) + ", not an object";
    return std::nullopt;
  }
  if (data.is_object()) {
    if (!ReadList(Member(data, "versions"), "data.versions", response.data.versions, problem)) return std::nullopt;
    const nlohmann::json& languages = Member(data, "languages");
    // ReadList accepts null and leaves rows empty, so without this test a reply that omits
    // languages would look like one sending [], which clears the stored rows.
    if (!languages.is_null()) {
      std::vector<DBGameLanguage> rows;
      if (!ReadList(languages, "data.languages", rows, problem)) return std::nullopt;
      response.data.languages = std::move(rows);
    }
  }
  return response;
}

std::optional<FBLoginResponse> FBLoginResponse::Parse(std::string_view body, std::string* problem) {
  std::optional<nlohmann::json> doc = Document(body, problem);
  if (!doc) return std::nullopt;
  FBLoginResponse response;
  response.ReadEnvelope(*doc);
  // Each field falls back to "" or 0 on its own, so a login reply without a token still parses.
  const nlohmann::json& data = Member(*doc, "data");
  response.data.device_id = engine::jsonString(data, "device_id", "");
  response.data.player_id = engine::jsonString(data, "player_id", "");
  response.data.token = engine::jsonString(data, "token", "");
  response.data.update_type = Int(data, "update_type");
  response.data.slevel = Int(data, "slevel");
  response.data.sexp = Int(data, "sexp");
  response.data.sruby = Int(data, "sruby");
  return response;
}

// Reads the envelope alone; a "data" member of whatever shape is ignored and cannot fail the
// parse.
std::optional<ChangeNameResponse> ChangeNameResponse::Parse(std::string_view body, std::string* problem) {
  std::optional<nlohmann::json> doc = Document(body, problem);
  if (!doc) return std::nullopt;
  ChangeNameResponse response;
  response.ReadEnvelope(*doc);
  return response;
}

// Contains fb_token because it is a body to post, so it is not fit for the log.
nlohmann::json FBLoginInfo::ToJson() const {
  return {{"facebook_user_id", facebook_user_id}, {"fb_token", fb_token},   {"name", name},
          {"avatar", avatar},                     {"email", email},         {"country_code", country_code},
          {"client_version", client_version}};
}

// nlohmann::json finds these overloads through the argument's namespace, so they must stay in ink.
// The envelope goes first because assigning it replaces the whole value, including a "data" set
// earlier.
void to_json(nlohmann::json& json, const RequestVersionResponse& response) {
  json = response.EnvelopeJson();
  json["data"] = List(response.data);
}

void to_json(nlohmann::json& json, const UpdateVersionResponse& response) {
  json = response.EnvelopeJson();
  // With languages unset the key is left out, so the log tells "not sent" from "0 rows".
  nlohmann::json data{{"versions", List(response.data.versions)}};
  // Counted, not listed: the language table is long.
  if (response.data.languages) data["languages"] = std::to_string(response.data.languages->size()) + " rows";
  json["data"] = std::move(data);
}

// Fields are picked by hand: one added to FBLoginData stays out of the log until it is named here.
void to_json(nlohmann::json& json, const FBLoginResponse& response) {
  json = response.EnvelopeJson();
  json["data"] = {{"device_id", response.data.device_id}, {"player_id", response.data.player_id},
                  {"update_type", response.data.update_type}, {"slevel", response.data.slevel},
                  {"sexp", response.data.sexp}, {"sruby", response.data.sruby}};
}

void to_json(nlohmann::json& json, const ChangeNameResponse& response) {
  json = response.EnvelopeJson();
  json["data"] = nlohmann::json::object();
}

}  // namespace ink
