#include "ui/texture2d.h"

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace ink {

namespace {

uint64_t g_nextTexture = 1;  // main thread only, like the textures themselves

}  // namespace

Texture2D::Texture2D(engine::RgbaImage pixels)
    : pixels_(pixels.empty() ? engine::RgbaImage::filled(1, 1, engine::Rgba8{0, 0, 0, 0}) : std::move(pixels)),
      name_("runtime-texture:" + std::to_string(g_nextTexture++)) {}

Texture2D::~Texture2D() { Release(); }

TexturePtr Texture2D::Decode(std::string_view bytes, std::string* error) {
  std::string why;
  engine::RgbaImage image = engine::decodeImageBytes(bytes, &why);
  if (image.empty()) {
    if (error) *error = why.empty() ? "not an image" : why;
    return nullptr;
  }
  return Create(std::move(image));
}

std::string Texture2D::EncodeToPNG(bool withAlpha) const { return engine::encodePngImage(pixels_, withAlpha); }

void Texture2D::Release() {
  // The handle lives only while the cache does, so the cache is there to ask.
  if (texture_) cache_->unload(name_);
  texture_.reset();
  cache_ = nullptr;
}

std::string Texture2D::Upload(engine::World& world) {
  engine::TextureCache* cache = world.service<engine::TextureCache>();
  if (!cache) return {};
  if (texture_ && cache_ == cache) return name_;
  Release();
  texture_ = cache->add(name_, pixels_);
  if (!texture_) return {};
  cache_ = cache;
  return name_;
}

engine::ImageRef Texture2D::Sprite(engine::World& world, engine::Rect region, engine::Vec2 pivot,
                                   float pixelsPerUnit) {
  engine::ImageRef ref;
  ref.path = Upload(world);
  if (ref.path.empty()) ref.path = name_;  // drawn once a renderer has it; nothing meanwhile
  ref.region = region;
  ref.pivot = pivot;
  ref.pixelsPerUnit = pixelsPerUnit;
  return ref;
}

}  // namespace ink
