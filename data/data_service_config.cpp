/*
 * Builds the data service's addresses in one pass: Load reads the JSON resource, lets the
 * environment override two of the three values, and puts each result through the URL rule. The
 * check comes last, so an overriding address meets the same rule as a configured one. An address
 * that fails ends up empty while the others are kept.
 */
#include "data/data_service_config.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "utils/dev_overrides.h"
#include "utils/service_url.h"

namespace ink {

namespace {

std::string TrimSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string Checked(std::string url, const char* what) {
  // An empty address means not configured, so it passes without the refusal warning.
  if (url.empty()) return url;
  if (DataServiceConfig::IsAllowedUrl(url)) return url;
  engine::console::warning(std::string("Data service: the ") + what +
                           " must be https:// (plain http only on the loopback host); refused: " + url);
  return {};
}

std::string Override(const char* variable, std::string value) {
  if (std::optional<std::string> url = DevOverrides::Get(variable)) return *url;
  return value;
}

}  // namespace

bool DataServiceConfig::EnvironmentOverridesAllowed() { return DevOverrides::ALLOWED; }

bool DataServiceConfig::IsAllowedUrl(std::string_view url) { return IsAllowedServiceUrl(url); }

DataServiceConfig DataServiceConfig::Load(engine::World& world) {
  DataServiceConfig config;
  std::optional<nlohmann::json> doc = world.resources().loadJson(RESOURCE_PATH);
  if (!doc || !doc->is_object()) {
    engine::console::warning(std::string("Data service: the setting '") + RESOURCE_PATH + "' is missing or malformed");
  } else {
    config.apiEndpoint = engine::jsonString(*doc, "ApiEndpoint", "");
    config.assetsEndpoint = engine::jsonString(*doc, "AssetsEndpoint", "");
    config.countryUrl = engine::jsonString(*doc, "CountryUrl", "");
  }
  config.apiEndpoint = Checked(TrimSlashes(Override(API_BASE_URL_ENV, config.apiEndpoint)), "ApiEndpoint");
  config.assetsEndpoint = Checked(TrimSlashes(config.assetsEndpoint), "AssetsEndpoint");
  // Not trimmed: this is a complete address, not a base.
  config.countryUrl = Checked(Override(COUNTRY_URL_ENV, config.countryUrl), "CountryUrl");
  return config;
}

}  // namespace ink
