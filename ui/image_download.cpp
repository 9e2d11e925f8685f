/*
 * Fetches pictures over HTTP and keeps them as files looked up by URL. ImageCacheLoader joins the
 * two halves: it answers from a good cache file, or else sends an ImageDownloadRequest, decodes
 * the reply and stores it through CacheTexture(). The file path and the HTTP client both come from
 * the current World, and results reach the caller through callbacks.
 */
#include "ui/image_download.h"

#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/base/console.h"
#include "engine/base/stored_file.h"
#include "engine/core/world.h"
#include "engine/net/http_client.h"
#include "engine/render/image_guard.h"
#include "utils/my_utils.h"

namespace ink {

namespace {

// Throws rather than returning null, so callers of ImageCacheFile() get an exception when no World
// is running.
engine::World& RunningWorld() {
  engine::World* world = engine::World::current();
  if (!world) throw std::logic_error("picture cache: no World is running (no persistent data folder)");
  return *world;
}

}  // namespace

// The digest gives a file name of fixed form, so slashes, question marks or great length in a URL
// never reach the file system.
std::filesystem::path ImageCacheFile(std::string_view url) {
  return RunningWorld().device().persistentDataPath() / "CachedImages" / MyUtils::Md5Sum(url);
}

// Tells a missing file from a bad one before loading, because LoadImageCache() gives no image in
// both cases and only a bad file has to be set aside.
TexturePtr LoadCachedTexture(std::string_view url) {
  const std::filesystem::path file = ImageCacheFile(url);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    MyUtils::LoadImageCache(url);  // its console line, and none
    return nullptr;
  }
  std::optional<engine::RgbaImage> image = MyUtils::LoadImageCache(url);  // guarded; warns when it cannot decode
  if (!image) {
    engine::setAsideStoredFile(file, "Picture cache", "is not a picture that decodes");
    return nullptr;
  }
  return Texture2D::Create(std::move(*image));
}

// Turns any standard exception from the write into false, so a full disk, for example, costs the
// caller the cached copy and not the running routine or callback.
bool CacheTexture(const Texture2D& texture, std::string_view url) {
  try {
    MyUtils::CacheImage(texture.pixels(), url);
    return true;
  } catch (const std::exception& e) {
    engine::console::warning(std::string("Picture cache: cannot keep the picture of ") + std::string(url) + ": " +
                             e.what());
    return false;
  }
}

// ---------------------------------------------------------------- download

ImageDownloadRequest::ImageDownloadRequest(std::string address, DataCallback callback)
    : url(std::move(address)), dataCallback(std::move(callback)) {}

size_t ImageDownloadRequest::MaxReplyBytes() { return static_cast<size_t>(engine::ImageLimits{}.maxFileBytes); }

uint64_t ImageDownloadRequest::StartDownload() {
  // The callback and the URL are copied into the completion handler, which does not touch this
  // object. That lets callers start a download on a temporary, as CheckCacheOrDownload() does.
  DataCallback done = dataCallback;
  if (url.empty()) {
    if (done) done(false, url, std::nullopt);
    return 0;
  }
  engine::World* world = engine::World::current();
  engine::HttpClient* http = world ? world->service<engine::HttpClient>() : nullptr;
  if (!http) {
    engine::console::warning("ImageDownloadRequest: no HTTP client; cannot download " + url);
    if (done) done(false, url, std::nullopt);
    return 0;
  }
  engine::HttpRequest request;
  request.url = url;
  // Limits the reply while it is received; the decoder's own checks come only after the body is in
  // memory.
  request.maxBodyBytes = MaxReplyBytes();
  return http->send(std::move(request), [address = url, done = std::move(done)](engine::HttpResponse response) {
    if (!done) return;
    if (response.ok() && response.status >= 200 && response.status < 300) {
      done(true, address, std::move(response.body));
    } else {
      done(false, address, std::nullopt);
    }
  });
}

// ------------------------------------------------------------- cache loader

const char* ToString(ImageCacheStatus status) {
  switch (status) {
    case ImageCacheStatus::Loaded: return "Loaded";
    case ImageCacheStatus::LoadOk: return "LoadOk";
    case ImageCacheStatus::LoadFail: return "LoadFail";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "LoadFail";
}

void ImageCacheLoader::CheckCacheOrDownload(const std::string& url, std::function<void(ImageCacheStatus)> callback) {
  // Holds its own copy of the callback, since it is copied again into the download handler and may
  // run after this function has returned.
  auto answer = [callback](ImageCacheStatus status) {
    if (callback) callback(status);
  };
  if (url.empty()) {
    answer(ImageCacheStatus::LoadFail);
    return;
  }
  const std::filesystem::path file = ImageCacheFile(url);
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    const engine::ImageCheck check = engine::checkImageFile(file);
    if (check) {
      answer(ImageCacheStatus::Loaded);
      return;
    }
    // No return here: once the bad file is out of the way, control goes on to the download as if
    // nothing had been cached.
    engine::setAsideStoredFile(file, "Picture cache", check.error);
  }
  ImageDownloadRequest(url, [answer](bool ok, const std::string& address, std::optional<std::string> bytes) {
    if (!ok || !bytes) {
      answer(ImageCacheStatus::LoadFail);
      return;
    }
    std::string error;
    TexturePtr texture = Texture2D::Decode(*bytes, &error);
    if (!texture) {
      engine::console::warning("ImageCacheLoader: the reply of " + address + " is refused: " + error);
      answer(ImageCacheStatus::LoadFail);
      return;
    }
    // The decoded pixels are stored, not the bytes received, so a JPEG reply also ends up as a
    // PNG. A picture that decodes but cannot be written still answers LoadFail, because LoadOk
    // promises a cache file.
    answer(CacheTexture(*texture, address) ? ImageCacheStatus::LoadOk : ImageCacheStatus::LoadFail);
  }).StartDownload();
}

}  // namespace ink
