#pragma once
// Pictures from a URL on screen.
//
// RemoteImage shows a picture from a URL in the UI Image of its own object,
// through the picture cache (image_download.h):
//
//   remote->LoadImageFromURL("https://.../avatar.png", 128, [](bool shown) { ... });
//
//   1. the placeholder (the Image's sprite when the component started) goes
//      back on the Image, when there is one;
//   2. an empty URL answers false at once;
//   3. a cached picture of the URL is shown at once (no request) and
//      answers true;
//   4. otherwise the URL is downloaded; a reply that is a picture is cached
//      and, if this is still the latest request, shown and answered true; a
//      failure of the latest request answers false.
//
// Only the latest request shows anything or calls back: a reply for a
// request that a later one has replaced (another URL, an empty URL, or the
// same URL answered from the cache meanwhile) is cached but not shown, and
// no callback runs for it. Asking again for a URL whose download is under
// way joins that download rather than starting another. A component
// destroyed while its download runs is never touched (the reply is still
// cached). The shown sprite is the texture's rectangle from (0, 0) with
// width - 1 and height - 1 pixels, pivot in the centre, 100 pixels per unit.
//
// RemoteSprite shows the picture of `url` on the SpriteRenderer of its own
// object when it starts (no cache): the whole picture, pivot in the
// centre, 100 pixels per unit. An empty `url` takes the sample picture of
// ImageServiceConfig (the development server's). A failed download or a
// reply that is not a picture leaves the sprite as it was, with a console
// warning.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/handle.h"
#include "engine/base/shape.h"
#include "engine/core/component.h"
#include "ui/texture2d.h"

namespace engine {
class ComponentRegistry;
class Image;
class SpriteRenderer;
}  // namespace engine

namespace ink {

class RemoteImage : public engine::Component {
 public:
  std::string_view typeName() const override { return "RemoteImage"; }

  engine::Handle<engine::Image> m_Img;  // the UI Image of this object
  engine::ImageRef m_OriginSprite;      // the placeholder: the Image's sprite when the component started
  std::string m_URL;                    // the URL of the picture wanted now
  int m_MinSize = 0;                    // stored from the last request; nothing reads it
  std::function<void(bool)> callback;   // the result callback of the last request

  void LoadImageFromURL(const std::string& url, int minSize, std::function<void(bool)> onDone);
  // Shows the cached picture of `url`, if there is one (and answers the
  // stored callback with true); false when there is none.
  bool LoadImageFromCache(const std::string& url);
  // Downloads m_URL (see the steps above).
  void DownloadImage();

  // The picture shown now (none while the placeholder or nothing is shown).
  const TexturePtr& shownTexture() const { return m_Texture; }
  // Downloads of this component that have not answered yet.
  size_t pendingDownloads() const { return m_InFlight.size(); }

 protected:
  void start() override;
  void onDestroy() override;

 private:
  void TakeImage();
  void ShowTexture(TexturePtr texture);
  // The end of the download of `url`: the picture, or none when it failed.
  void Answer(const std::string& url, TexturePtr texture);

  TexturePtr m_Texture;
  bool m_TookImage = false;
  uint64_t m_Request = 0;                                  // the latest request
  std::unordered_map<std::string, uint64_t> m_InFlight;  // URL -> the latest request waiting for it
};

class RemoteSprite : public engine::Component {
 public:
  std::string_view typeName() const override { return "RemoteSprite"; }

  std::string url;  // empty: ImageServiceConfig's sample picture

  const TexturePtr& shownTexture() const { return m_Texture; }
  bool downloading() const { return m_Request != 0; }

 protected:
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine Download(std::string address);

  TexturePtr m_Texture;
  uint64_t m_Request = 0;  // the HTTP request under way
};

void RegisterRemoteImages(engine::ComponentRegistry& registry);

}  // namespace ink
