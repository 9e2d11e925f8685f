#pragma once
// The data service's endpoints, answered from a content folder
// (--content-dir DIR):
//
//   GET /api/request_version?config_set_name=NAME
//       {"success":1,...,"data":[the version records of that config set]}
//   GET /api/update_version?config_set_name=NAME&client_version=N&<set>_version=V...
//       {"success":1,...,"data":{"versions":[...],"languages":[...]}}: only the
//       sets whose version is above the client's (a set not in the query
//       counts as 0); "languages" (every language row) only when the
//       "language" set is among them, so an up-to-date client gets nothing.
//   GET /ip/country
//       {"status":"success","countryCode":"US",...}, or DIR/country.json.
//
// The two data-service routes want the headers "_kx_platform" (android or
// ios) and "_kx_version" (a whole number above 0), each once, and one
// non-empty config_set_name; a request without them is answered 400.
//
// The folder holds versions.json (a list of {"id","name","version",
// "config_set_name"}) and languages.json (a list of {"id","version",
// "name_code","languages":{code: text}}, or a game-texts source document
// whose "texts" are such rows). They are read for every request, so a
// test or a developer can change them while the server runs. A file that
// is missing or malformed is answered 500 with the reason; without a
// content folder the routes answer 503.

#include <filesystem>
#include <optional>

#include "tools/devserver/route_table.h"

namespace ink::devserver {

class DataServiceEndpoint {
 public:
  static constexpr const char* REQUEST_VERSION_PATH = "/api/request_version";
  static constexpr const char* UPDATE_VERSION_PATH = "/api/update_version";
  static constexpr const char* COUNTRY_PATH = "/ip/country";

  explicit DataServiceEndpoint(std::optional<std::filesystem::path> contentDir);
  void addRoutes(RouteTable& routes);

 private:
  void handleRequestVersion(const httplib::Request& req, httplib::Response& res) const;
  void handleUpdateVersion(const httplib::Request& req, httplib::Response& res) const;
  void handleCountry(const httplib::Request& req, httplib::Response& res) const;

  std::optional<std::filesystem::path> contentDir_;
};

}  // namespace ink::devserver
