#include "data/data_service_config.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace ink {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 127.x.y.z with four numbers 0..255.
bool IsLoopbackIPv4(std::string_view host) {
  int parts = 0;
  size_t start = 0;
  while (start <= host.size()) {
    const size_t dot = host.find('.', start);
    const std::string_view part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!AllDigits(part) || part.size() > 3 || std::atoi(std::string(part).c_str()) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

std::string UrlLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string Checked(std::string url, const char* what) {
  if (url.empty()) return url;
  if (DataServiceConfig::IsAllowedUrl(url)) return url;
  engine::console::warning(std::string("Data service: the ") + what +
                           " must be https:// (plain http only on the loopback host); refused: " + url);
  return {};
}

std::string Override(const char* variable, std::string value) {
  const char* env = std::getenv(variable);
  if (!env || !*env) return value;
  if (!DataServiceConfig::EnvironmentOverridesAllowed()) {
    engine::console::warning(std::string("Data service: ") + variable + " is ignored in a release build");
    return value;
  }
  return env;
}

}  // namespace

bool DataServiceConfig::EnvironmentOverridesAllowed() {
#ifdef INK_DEV_OVERRIDES
  return true;
#else
  return false;
#endif
}

bool DataServiceConfig::IsAllowedUrl(std::string_view url) {
  bool secure = false;
  if (StartsWithNoCase(url, "https://")) {
    secure = true;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else {
    return false;
  }
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
  }
  const std::string_view authority = url.substr(0, url.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  std::string_view port;
  if (host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  if (!port.empty() && (port.front() != ':' || !AllDigits(port.substr(1)))) return false;
  if (host.empty()) return false;
  if (secure) return true;
  const std::string lower = UrlLower(host);
  return lower == "localhost" || lower == "[::1]" || IsLoopbackIPv4(lower);
}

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
  config.countryUrl = Checked(Override(COUNTRY_URL_ENV, config.countryUrl), "CountryUrl");
  return config;
}

}  // namespace ink
