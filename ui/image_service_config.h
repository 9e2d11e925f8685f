#pragma once
// ImageServiceConfig: the addresses of the UI kit's picture components,
// read from the resource "BuildConfig/ImageServiceConfig" (beside the data
// service's "BuildConfig/DataServiceConfig"):
//
//   {"ImageEndpoint": "http://127.0.0.1:3000",     base of RemoteSprite's sample picture
//    "SamplePicturePath": "/images/sample.png",    the sample picture on it
//    "UploadEndpoint": "http://127.0.0.1:3000",    base of ImageUploader's form post
//    "UploadEnabled": false}                       ImageUploader may send (development builds only)
//
// Both bases point at the development server (tools/devserver) on the
// loopback host. In development builds and tests (DevOverrides::ALLOWED)
// the environment variables INKTRAIL_IMAGES_BASE_URL and
// INKTRAIL_UPLOAD_BASE_URL override them; a Release build ignores them
// with a console warning. Every address must be https://, or plain http://
// on the loopback host (IsAllowedServiceUrl); one that is not is refused
// with a console warning and left empty.
//
// Uploads: ImageUploader posts screenshots only when the build takes
// development overrides AND either "UploadEnabled" is true or
// INKTRAIL_UPLOAD_BASE_URL names the address; never in a Release build,
// never by default.

#include <string>

namespace engine {
class World;
}

namespace ink {

struct ImageServiceConfig {
  static constexpr const char* RESOURCE_PATH = "BuildConfig/ImageServiceConfig";
  static constexpr const char* IMAGES_BASE_URL_ENV = "INKTRAIL_IMAGES_BASE_URL";
  static constexpr const char* UPLOAD_BASE_URL_ENV = "INKTRAIL_UPLOAD_BASE_URL";
  // The development endpoint's path and query (the form post of ImageUploader).
  static constexpr const char* UPLOAD_PATH = "/cgi-bin/env.cgi?post";

  std::string imageEndpoint;
  std::string samplePicturePath;
  std::string uploadEndpoint;
  bool uploadEnabled = false;  // ImageUploader may send: the build and a setting allow it

  // The sample picture's full address, empty when there is no endpoint.
  std::string SamplePictureUrl() const;
  // The upload address, empty when there is no endpoint.
  std::string UploadUrl() const;

  // Reads the setting (and, where allowed, the environment). A missing or
  // malformed resource gives empty addresses and a console warning.
  static ImageServiceConfig Load(engine::World& world);
  // The same with the build's switch given (tests of both kinds of build).
  static ImageServiceConfig Load(engine::World& world, bool overridesAllowed);
};

}  // namespace ink
