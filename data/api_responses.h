#pragma once
// The data service's replies: a common envelope (BaseResponse) and, per
// request, a `data` field.
//
//   {"success": 1, "error_code": 0, "requestPath": "/api/request_version",
//    "requestTime": 0.01, "gold_need": 0, "ruby_need": 0, "data": [...]}
//
// Parse(body) answers none when the body is not a JSON object, or when its
// `data` holds a malformed record (a reply is taken whole or not at all,
// so a bad record can never half-replace stored rows); `problem` says why.
// The envelope's own fields are read with fall-backs (a missing "success"
// reads as 0, a failure). A missing `data` reads as empty.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/db_records.h"

namespace ink {

struct BaseResponse {
  int success = 0;      // 1 when the request succeeded
  int error_code = 0;   // the server's code when it did not
  std::string requestPath;
  float requestTime = 0;
  int gold_need = 0;
  int ruby_need = 0;

  // Reads the envelope fields of `json` (an object).
  void ReadEnvelope(const nlohmann::json& json);
  nlohmann::json EnvelopeJson() const;
};

struct RequestVersionResponse : BaseResponse {
  std::vector<DBConfigVersion> data;
  static std::optional<RequestVersionResponse> Parse(std::string_view body, std::string* problem = nullptr);
};

struct UpdateData {
  std::vector<DBConfigVersion> versions;
  // None when the reply carries no "languages" (or null): the stored rows
  // then stay; an empty list replaces them with none.
  std::optional<std::vector<DBGameLanguage>> languages;
};

struct UpdateVersionResponse : BaseResponse {
  UpdateData data;
  static std::optional<UpdateVersionResponse> Parse(std::string_view body, std::string* problem = nullptr);
};

struct FBLoginData {
  std::string device_id;
  std::string player_id;
  std::string token;
  int update_type = 0;
  int slevel = 0;
  int sexp = 0;
  int sruby = 0;
};

struct FBLoginResponse : BaseResponse {
  FBLoginData data;
  static std::optional<FBLoginResponse> Parse(std::string_view body, std::string* problem = nullptr);
};

struct ChangeNameData {};

struct ChangeNameResponse : BaseResponse {
  ChangeNameData data;
  static std::optional<ChangeNameResponse> Parse(std::string_view body, std::string* problem = nullptr);
};

// The body of a login post (no request of this game sends one).
struct FBLoginInfo {
  std::string facebook_user_id;
  std::string fb_token;
  std::string name;
  std::string avatar;
  std::string email;
  std::string country_code;
  int client_version = 0;
  nlohmann::json ToJson() const;
};

// Log text of replies (SimpleLog writes records as compact JSON). The login
// reply leaves its token out.
void to_json(nlohmann::json& json, const RequestVersionResponse& response);
void to_json(nlohmann::json& json, const UpdateVersionResponse& response);
void to_json(nlohmann::json& json, const FBLoginResponse& response);
void to_json(nlohmann::json& json, const ChangeNameResponse& response);

}  // namespace ink
