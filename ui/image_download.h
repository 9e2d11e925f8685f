#pragma once
// Pictures from the network and the picture cache under
// "<persistent data folder>/CachedImages/" (MyUtils::CacheImage and
// LoadImageCache: one PNG per URL, named by the MD5 digest of the URL's
// text, never by the text itself).
//
//   ImageDownloadRequest("https://.../a.png", [](bool ok, const std::string& url, std::optional<std::string> bytes) {
//     ...
//   }).StartDownload();
//
//   ImageCacheLoader::CheckCacheOrDownload(url, [](ImageCacheStatus s) { ... });   // Loaded, LoadOk or LoadFail
//
// Downloaded bytes are outside data: every reply is taken only up to
// ImageLimits::maxFileBytes (a longer one fails), and goes through the
// image guard before anything decodes it (Texture2D::Decode), so a reply
// that is not a PNG or JPEG, is cut short or declares a huge size is
// refused as a failed download, never decoded, cached or shown.
//
// A cache file that the guard refuses or that does not decode is stored
// state gone bad: it is set aside (engine::setAsideStoredFile, one console
// warning) and counts as missing, so the picture is downloaded again.
//
// Callbacks run on the main thread, later (the HTTP client's completion),
// except the immediate answers (empty URL, cache hit), which run inside the
// call. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/texture2d.h"

namespace engine {
class World;
}

namespace ink {

// The cache file of `url`: P/CachedImages/<MD5 of url>. Needs a running World.
std::filesystem::path ImageCacheFile(std::string_view url);

// The cached picture of `url`, or none when there is none. A file that is
// there but does not read as a picture is set aside (see above) and
// answers none too. Writes MyUtils::LoadImageCache's console line.
TexturePtr LoadCachedTexture(std::string_view url);

// Writes `texture` into the cache as the picture of `url` (PNG). False,
// with a console warning, when the file cannot be written.
bool CacheTexture(const Texture2D& texture, std::string_view url);

class ImageDownloadRequest {
 public:
  // (success, the URL, the response body on success)
  using DataCallback = std::function<void(bool, const std::string&, std::optional<std::string>)>;

  std::string url;
  DataCallback dataCallback;

  ImageDownloadRequest(std::string url, DataCallback callback);

  // An empty URL calls back (false, url, none) at once. Otherwise an HTTP
  // GET through the World's HttpClient; when it ends the callback gets
  // (true, url, body) for a 2xx reply and (false, url, none) for a failed
  // transfer, another status, a reply above the size bound, or no HTTP
  // client. Answers the request id (0 when it ended at once), which
  // engine::HttpClient::cancel drops. The request object need not outlive
  // the call.
  uint64_t StartDownload();

  // The body bound of every picture download.
  static size_t MaxReplyBytes();
};

enum class ImageCacheStatus {
  Loaded = 0,  // the picture was already cached
  LoadOk = 1,  // downloaded and cached now
  LoadFail = 2,
};

// "Loaded", "LoadOk", "LoadFail".
const char* ToString(ImageCacheStatus status);

class ImageCacheLoader {
 public:
  // An empty URL answers LoadFail at once; a URL whose cache file is there
  // (and passes the image guard) answers Loaded at once, without a request.
  // Otherwise the URL is downloaded; a reply that decodes is cached (PNG)
  // and answered LoadOk; a failed request, a reply that is not an image and
  // a cache file that cannot be written answer LoadFail. A missing
  // callback is skipped.
  static void CheckCacheOrDownload(const std::string& url, std::function<void(ImageCacheStatus)> callback);
};

}  // namespace ink
