#pragma once
// DataServiceConfig: the addresses of the data service, read from the
// resource "BuildConfig/DataServiceConfig" (beside the user-acquisition
// setting "BuildConfig/UAConfig"):
//
//   {"ApiEndpoint": "http://127.0.0.1:3000",          base of /api/... (no trailing "/")
//    "AssetsEndpoint": "https://assets.inktrail.dev", the asset server (no request uses it)
//    "CountryUrl": "http://127.0.0.1:3000/ip/country"} the IP-to-country look-up
//
// In development builds and tests (every build type but Release) the
// environment variables INKTRAIL_DATA_BASE_URL and INKTRAIL_COUNTRY_URL
// override ApiEndpoint and CountryUrl; a Release build ignores them with a
// console warning. Every address must be https://, or plain http:// on the
// loopback host (127.0.0.1 and the rest of 127/8, localhost, [::1]); one
// that is not (or that names a user, "http://127.0.0.1@elsewhere") is
// refused with a console warning and left empty, and requests to an empty
// address fail at once.

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace ink {

struct DataServiceConfig {
  static constexpr const char* RESOURCE_PATH = "BuildConfig/DataServiceConfig";
  static constexpr const char* API_BASE_URL_ENV = "INKTRAIL_DATA_BASE_URL";
  static constexpr const char* COUNTRY_URL_ENV = "INKTRAIL_COUNTRY_URL";

  std::string apiEndpoint;
  std::string assetsEndpoint;
  std::string countryUrl;

  // Reads the setting (and, where allowed, the environment). A missing or
  // malformed resource gives empty addresses and a console warning.
  static DataServiceConfig Load(engine::World& world);

  // https://HOST..., or http:// on the loopback host; no user part.
  static bool IsAllowedUrl(std::string_view url);
  // True in the builds that honour the environment overrides.
  static bool EnvironmentOverridesAllowed();
};

}  // namespace ink
