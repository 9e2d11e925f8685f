/*
 * Builds the picture service addresses from a JSON resource and, where allowed, environment
 * overrides. Load() reads the resource, lets overrides replace its values, then checks both bases
 * and decides last whether uploads are on. The URL methods join a checked base with a path and
 * give an empty string when there is no base.
 */
#include "ui/image_service_config.h"

#include <optional>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "utils/dev_overrides.h"
#include "utils/service_url.h"

namespace ink {

namespace {

std::string WithoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string CheckedBase(std::string url, const char* what) {
  url = WithoutTrailingSlashes(std::move(url));
  // An empty address passes without a warning, because it means not configured rather than
  // refused.
  if (url.empty() || IsAllowedServiceUrl(url)) return url;
  engine::console::warning(std::string("Image services: the ") + what +
                           " must be https:// (plain http only on the loopback host); refused: " + url);
  return {};
}

}  // namespace

std::string ImageServiceConfig::SamplePictureUrl() const {
  if (imageEndpoint.empty()) return {};
  if (samplePicturePath.empty() || samplePicturePath.front() != '/') return imageEndpoint + "/" + samplePicturePath;
  return imageEndpoint + samplePicturePath;
}

std::string ImageServiceConfig::UploadUrl() const {
  return uploadEndpoint.empty() ? std::string() : uploadEndpoint + UPLOAD_PATH;
}

ImageServiceConfig ImageServiceConfig::Load(engine::World& world) { return Load(world, DevOverrides::ALLOWED); }

ImageServiceConfig ImageServiceConfig::Load(engine::World& world, bool overridesAllowed) {
  ImageServiceConfig config;
  bool enabledSetting = false;
  std::optional<nlohmann::json> doc = world.resources().loadJson(RESOURCE_PATH);
  if (!doc || !doc->is_object()) {
    engine::console::warning(std::string("Image services: the setting '") + RESOURCE_PATH +
                             "' is missing or malformed");
  } else {
    config.imageEndpoint = engine::jsonString(*doc, "ImageEndpoint", "");
    config.samplePicturePath = engine::jsonString(*doc, "SamplePicturePath", "");
    config.uploadEndpoint = engine::jsonString(*doc, "UploadEndpoint", "");
    enabledSetting = engine::jsonBool(*doc, "UploadEnabled", false);
  }
  if (auto url = DevOverrides::Get(IMAGES_BASE_URL_ENV, overridesAllowed)) config.imageEndpoint = *url;
  std::optional<std::string> upload = DevOverrides::Get(UPLOAD_BASE_URL_ENV, overridesAllowed);
  if (upload) config.uploadEndpoint = *upload;
  // Checked after the overrides, so an address from the environment must meet the same rule as one
  // from the resource.
  config.imageEndpoint = CheckedBase(config.imageEndpoint, "ImageEndpoint");
  config.uploadEndpoint = CheckedBase(config.uploadEndpoint, "UploadEndpoint");
  // Must follow the check above: a refused upload address is empty by now and so keeps uploads
  // off. Naming an address in the environment counts as switching uploads on, even with
  // UploadEnabled false.
  config.uploadEnabled = overridesAllowed && (enabledSetting || upload.has_value()) && !config.uploadEndpoint.empty();
  return config;
}

}  // namespace ink
