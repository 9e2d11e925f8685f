#pragma once
// Texture2D: a picture made at run time (a screen capture, a downloaded or
// cached image), with its pixels in memory and, once shown, a copy in the
// World's TextureCache under a name of its own that an engine::Image or a
// SpriteRenderer draws by that name.
//
//   TexturePtr tex = Texture2D::Decode(replyBody, "reply of " + url, &error);   // image guard first
//   if (!tex) { ... refused: not an image, cut short, too large ... }
//   image.sprite = tex->Sprite(world);              // uploads once; the whole picture, pivot centre
//   std::string png = tex->EncodeToPNG();
//
// Textures are shared (TexturePtr): whoever holds one keeps it; the last
// holder to let go frees the cached copy, and an Image still naming it
// then draws nothing. Keep the pointer for as long as the picture is
// shown. Main thread only (the TextureCache is).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/shape.h"
#include "engine/render/render_types.h"
#include "engine/render/texture_cache.h"

namespace engine {
class World;
}

namespace ink {

class Texture2D;
using TexturePtr = std::shared_ptr<Texture2D>;

class Texture2D {
 public:
  // The pixels are taken as they are (RGBA, top row first); an empty image
  // makes a 1 x 1 transparent texture.
  explicit Texture2D(engine::RgbaImage pixels);
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  static TexturePtr Create(engine::RgbaImage pixels) { return std::make_shared<Texture2D>(std::move(pixels)); }
  // PNG or JPEG bytes from outside (a reply, a file) through the image guard
  // (engine/render/image_guard.h): none, with `error` set, when they are not
  // an image, are cut short, declare a size beyond the limits or do not
  // decode.
  static TexturePtr Decode(std::string_view bytes, std::string* error = nullptr);

  int width() const { return pixels_.width; }
  int height() const { return pixels_.height; }
  const engine::RgbaImage& pixels() const { return pixels_; }

  // PNG file bytes (24-bit RGB when `withAlpha` is false); empty when the
  // encoder fails.
  std::string EncodeToPNG(bool withAlpha = true) const;

  // The name the texture is drawn by, unique in the process.
  const std::string& name() const { return name_; }
  // Puts the picture into the World's TextureCache (once per cache) and
  // answers its name there; empty when the World has no renderer.
  std::string Upload(engine::World& world);
  bool uploaded() const { return static_cast<bool>(texture_); }

  // A sprite of this texture: the region (empty: the whole picture, else in
  // pixels from the top-left), pivot and pixels per unit. Uploads first.
  engine::ImageRef Sprite(engine::World& world, engine::Rect region = {}, engine::Vec2 pivot = {0.5f, 0.5f},
                          float pixelsPerUnit = 100);

 private:
  void Release();

  engine::RgbaImage pixels_;
  std::string name_;
  engine::TextureCache* cache_ = nullptr;  // valid while texture_ is (the cache owns the texture)
  engine::TextureHandle texture_;
};

}  // namespace ink
