/*
 * Shows pictures fetched by URL on a UI Image or a sprite renderer and holds on to the decoded
 * texture while it is in use. RemoteImage tries the cache, else starts a download that reports to
 * Answer(); the counter m_Request and the map m_InFlight, from URL to request number, decide
 * whether a reply still matters. RemoteSprite runs one download as a coroutine from start() and
 * bypasses the cache. Both drop their interest in pending replies in onDestroy().
 */
#include "ui/remote_image.h"

#include <optional>
#include <utility>

#include "engine/base/console.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/net/http_client.h"
#include "engine/ui/image.h"
#include "ui/image_download.h"
#include "ui/image_service_config.h"

namespace ink {

// ----------------------------------------------------------------- RemoteImage

void RemoteImage::start() { TakeImage(); }

// The Image and its placeholder, once: when the component starts, or at the
// first request when that comes earlier (right after the component was added).
void RemoteImage::TakeImage() {
  // Once a picture is up, img->sprite is that picture; reading it again would lose the
  // placeholder.
  if (m_TookImage) return;
  m_TookImage = true;
  m_Img = engine::Handle<engine::Image>(gameObject().getComponent<engine::Image>());
  if (engine::Image* img = m_Img.get()) m_OriginSprite = img->sprite;
}

void RemoteImage::onDestroy() {
  // Downloads under way still land in the cache; they no longer find us.
  m_InFlight.clear();
  // The placeholder goes back only if the Image still shows our texture; a sprite set by other
  // code is left alone.
  if (engine::Image* img = m_Img.get(); img && m_Texture && img->sprite.path == m_Texture->name()) {
    img->sprite = m_OriginSprite;
  }
  m_Texture.reset();
}

void RemoteImage::LoadImageFromURL(const std::string& url, int minSize, std::function<void(bool)> onDone) {
  TakeImage();
  callback = std::move(onDone);
  ++m_Request;  // every earlier request is replaced: it shows nothing and calls nothing back
  // Without a placeholder the previous picture stays up until the next one arrives, so its texture
  // must be kept as well.
  if (!m_OriginSprite.path.empty()) {
    if (engine::Image* img = m_Img.get()) img->sprite = m_OriginSprite;
    m_Texture.reset();
  }
  if (url.empty()) {
    m_URL.clear();
    // Called through a copy, because the callback may start another load, which replaces
    // `callback` while it runs.
    if (auto done = callback) done(false);
    return;
  }
  m_URL = url;
  m_MinSize = minSize;
  if (LoadImageFromCache(url)) return;
  DownloadImage();
}

bool RemoteImage::LoadImageFromCache(const std::string& url) {
  TexturePtr texture = LoadCachedTexture(url);
  if (!texture) return false;
  ShowTexture(std::move(texture));
  return true;
}

void RemoteImage::DownloadImage() {
  const std::string url = m_URL;
  if (auto it = m_InFlight.find(url); it != m_InFlight.end()) {
    // Example: A is request 1, B is 2, then A again is 3. A's entry moves from 1 to 3, so its one
    // download is shown, while B's reply, still marked 2, is dropped.
    it->second = m_Request;  // the download under way answers this request
    return;
  }
  // Entered before the download starts, so even an immediate reply finds its entry.
  m_InFlight[url] = m_Request;
  const engine::Handle<RemoteImage> self(this);
  ImageDownloadRequest(url, [self](bool ok, const std::string& address, std::optional<std::string> bytes) {
    TexturePtr texture;
    if (ok && bytes) {
      std::string error;
      texture = Texture2D::Decode(*bytes, &error);
      if (!texture) {
        engine::console::warning("RemoteImage: the reply of " + address + " is refused: " + error);
      } else {
        CacheTexture(*texture, address);  // cached whether or not anyone still wants it
      }
    }
    if (RemoteImage* image = self.get()) image->Answer(address, std::move(texture));
  }).StartDownload();
}

void RemoteImage::Answer(const std::string& url, TexturePtr texture) {
  auto it = m_InFlight.find(url);
  if (it == m_InFlight.end()) return;
  const uint64_t request = it->second;
  // Erased before any callback runs, so a callback asking for the same URL again starts a new
  // download instead of joining this finished one.
  m_InFlight.erase(it);
  if (request != m_Request) return;  // replaced by a later request
  if (texture) {
    ShowTexture(std::move(texture));
  } else if (auto done = callback) {
    done(false);
  }
}

void RemoteImage::ShowTexture(TexturePtr texture) {
  engine::Image* img = m_Img.get();
  if (!texture || !img || destroyed()) return;
  const engine::Rect region{0, 0, static_cast<float>(texture->width() - 1), static_cast<float>(texture->height() - 1)};
  img->sprite = texture->Sprite(world(), region, {0.5f, 0.5f}, 100);
  // The previous texture is let go only now, when the Image already points at the new one.
  m_Texture = std::move(texture);
  if (auto done = callback) done(true);
}

// ---------------------------------------------------------------- RemoteSprite

void RemoteSprite::start() {
  std::string address = url.empty() ? ImageServiceConfig::Load(world()).SamplePictureUrl() : url;
  if (address.empty()) {
    engine::console::warning("RemoteSprite '" + gameObject().name() + "': no picture address");
    return;
  }
  startRoutine(Download(std::move(address)), "download");
}

void RemoteSprite::onDestroy() {
  // Here m_Request is the HTTP client's id, and 0 means no request is pending.
  if (m_Request != 0) {
    if (auto* http = world().service<engine::HttpClient>()) http->cancel(m_Request);
    m_Request = 0;
  }
  m_Texture.reset();
}

engine::Routine RemoteSprite::Download(std::string address) {
  auto* http = world().service<engine::HttpClient>();
  if (!http) {
    engine::console::warning("RemoteSprite: no HTTP client; cannot download " + address);
    co_return;
  }
  // Shared with the request's callback, which never touches the component.
  auto reply = std::make_shared<std::optional<engine::HttpResponse>>();
  engine::HttpRequest request;
  request.url = address;
  request.maxBodyBytes = ImageDownloadRequest::MaxReplyBytes();
  m_Request = http->send(std::move(request), [reply](engine::HttpResponse response) { *reply = std::move(response); });
  // A named awaitable: GCC 12 mishandles a temporary with non-trivial
  // captures inside a co_await expression (it is destroyed twice).
  engine::WaitUntil answered{[reply] { return reply->has_value(); }};
  co_await answered;
  m_Request = 0;  // released
  const engine::HttpResponse& response = **reply;
  std::string error = response.error;
  // A transport error takes precedence. Otherwise only 200 to 299 passes, so a 404 reads "HTTP
  // status 404" and its body is not decoded.
  if (error.empty() && (response.status < 200 || response.status >= 300)) {
    error = "HTTP status " + std::to_string(response.status);
  }
  TexturePtr texture;
  if (error.empty()) texture = Texture2D::Decode(response.body, &error);
  // Frees the downloaded bytes after decoding. `response` refers into this storage and must not be
  // used below; `error` is a copy and stays valid.
  reply->reset();
  if (!texture) {
    engine::console::warning("RemoteSprite: cannot show " + address + ": " + error);
    co_return;
  }
  if (auto* sprite = gameObject().getComponent<engine::SpriteRenderer>()) {
    sprite->sprite = texture->Sprite(world());
    // Kept only when a renderer uses it; otherwise the texture is released as the coroutine ends.
    m_Texture = std::move(texture);
  }
}

void RegisterRemoteImages(engine::ComponentRegistry& registry) {
  // No fields are registered, since the address arrives through LoadImageFromURL.
  registry.add<RemoteImage>("RemoteImage");
  registry.add<RemoteSprite>("RemoteSprite").field("url", &RemoteSprite::url);
}

}  // namespace ink
