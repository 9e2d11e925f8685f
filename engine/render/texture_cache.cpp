/*
 * Turns image files and raw pixels into SDL textures, keeps one per key, and builds the textured
 * quads and strokes that show them. Both load and add go through Texture::fromSurface and store
 * the result in one map that owns the textures, while files that failed go into a second map. A
 * file is keyed by its resolved, normalised path and an added image by its name as given, so
 * lookups try both. The append functions need only a texture's size: they turn an ImageRef into
 * local geometry and texture coordinates for a Mesh.
 */
#include "engine/render/texture_cache.h"

#include <SDL_image.h>

#include <cmath>

#include "engine/base/console.h"
#include "engine/render/renderer.h"
#include "engine/render/tessellate.h"

namespace engine {

Texture::Texture(SdlTexturePtr texture, int width, int height, bool opaque, std::string name)
    : texture_(std::move(texture)), width_(width), height_(height), opaque_(opaque), name_(std::move(name)) {}

// The body runs before texture_ is released, so handles already read as empty by the time the SDL
// texture goes.
Texture::~Texture() { invalidateHandles(); }

std::unique_ptr<Texture> Texture::fromSurface(SDL_Renderer* renderer, SDL_Surface* surface, std::string name,
                                              bool filterLinear) {
  if (!surface) return nullptr;
  SdlSurfacePtr argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return nullptr;
  bool opaque = true;
  for (int y = 0; y < argb->h && opaque; ++y) {
    // pitch is in bytes and may include padding after the last pixel, so the row is found on a
    // byte pointer before the cast.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(argb->pixels) +
                                                      static_cast<ptrdiff_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      // ARGB8888 is a packed format, so alpha is the top byte of the value on any byte order. One
      // texel below 0xFF settles the answer and ends both loops.
      if ((row[x] >> 24) != 0xFFu) {
        opaque = false;
        break;
      }
    }
  }
  // Opaque images go without an alpha channel, the format of the targets:
  // copying them is then a plain memory copy on the software backend.
  if (opaque) {
    SdlSurfacePtr rgb(SDL_ConvertSurfaceFormat(argb.get(), SDL_PIXELFORMAT_RGB888, 0));
    // If this conversion fails, the ARGB copy is uploaded instead and opaque stays true.
    if (rgb) argb = std::move(rgb);
  }
  SdlTexturePtr tex(SDL_CreateTextureFromSurface(renderer, argb.get()));
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex.get(), filterLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return std::make_unique<Texture>(std::move(tex), argb->w, argb->h, opaque, std::move(name));
}

TextureCache::TextureCache(SDL_Renderer* renderer, bool filterLinear)
    : renderer_(renderer), filterLinear_(filterLinear) {}

TextureCache::~TextureCache() = default;

// Textures already cached keep the keys they were stored under, so after a change of root the same
// relative path is looked up as a different file.
void TextureCache::setResourceRoot(std::filesystem::path root) {
  std::error_code ec;
  root_ = root.empty() ? root : std::filesystem::absolute(root, ec).lexically_normal();
  if (ec) root_ = std::move(root);
}

std::filesystem::path TextureCache::resolve(const std::string& path) const {
  std::filesystem::path p(path);
  // Any extension counts: under the root /data, Sprites/pencil becomes /data/Sprites/pencil.png,
  // but icon.v2 gets no .png.
  if (!p.has_extension()) p += ".png";
  if (p.is_relative() && !root_.empty()) p = root_ / p;
  return p;
}

std::string TextureCache::keyOf(const std::string& path) const { return resolve(path).lexically_normal().string(); }

TextureHandle TextureCache::load(const std::string& path) {
  if (path.empty()) return {};
  const std::string key = keyOf(path);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
  // Names given to add are stored unresolved and need their own lookup; a cached file with the
  // resolved key wins over them.
  if (auto byName = textures_.find(path); byName != textures_.end()) return byName->second.get();
  if (failed_.count(key)) return {};
  // The header is checked before anything is decoded (image_guard.h).
  std::string bytes, error;
  SdlSurfacePtr surface;
  if (readImageFile(key, bytes, &error)) surface = decodeImageSurface(bytes, &error);
  bytes = std::string();
  std::unique_ptr<Texture> tex;
  if (surface) {
    tex = Texture::fromSurface(renderer_, surface.get(), key, filterLinear_);
    if (!tex) error = SDL_GetError();
  }
  if (!tex) {
    console::warning("texture: cannot load " + key + ": " + error);
    // Remembered until unload or clear, otherwise a missing file would be read and warned about on
    // every load.
    failed_[key] = true;
    return {};
  }
  Texture* raw = tex.get();
  textures_[key] = std::move(tex);
  return raw;
}

TextureHandle TextureCache::add(const std::string& name, const RgbaImage& image) {
  if (image.empty()) return {};
  // SDL only reads the pixels while converting them.
  SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
  // The surface borrows image.pixels, and fromSurface copies them before it returns. It answers
  // null for a null surface, so a failed creation above also ends in the warning.
  std::unique_ptr<Texture> tex = Texture::fromSurface(renderer_, surface.get(), name, filterLinear_);
  if (!tex) {
    console::warning("texture: cannot create " + name + ": " + SDL_GetError());
    return {};
  }
  Texture* raw = tex.get();
  // Replacing an entry destroys the old texture and empties its handles. A failed add has returned
  // by now, leaving the old one in place.
  textures_[name] = std::move(tex);
  return raw;
}

bool TextureCache::contains(const std::string& path) const {
  return textures_.count(path) > 0 || textures_.count(keyOf(path)) > 0;
}

void TextureCache::unload(const std::string& path) {
  // At most one texture goes per call, an added name before a file.
  if (textures_.erase(path) == 0) textures_.erase(keyOf(path));
  failed_.erase(keyOf(path));
}

void TextureCache::clear() {
  textures_.clear();
  failed_.clear();
}

Rect imageRegion(const ImageRef& ref, const Texture& texture) {
  if (ref.region.width > 0 && ref.region.height > 0) return ref.region;
  return {0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
}

Rect imageLocalRect(const ImageRef& ref, const Texture& texture) {
  const Rect region = imageRegion(ref, texture);
  const float ppu = ref.pixelsPerUnit > 0 ? ref.pixelsPerUnit : 1.0f;
  const float w = region.width / ppu, h = region.height / ppu;
  // A 200 by 100 region at 100 pixels per unit with pivot (0.5, 0.5) gives {-1, -0.5, 2, 1}.
  return {-ref.pivot.x * w, -ref.pivot.y * h, w, h};
}

namespace {

struct Cell {
  float from, to;          // in repeat units along the quad
  float fracFrom, fracTo;  // the same within one repeat, 0..1
};

// [a, b) cut at whole repeats.
std::vector<Cell> cutAtRepeats(float a, float b) {
  std::vector<Cell> cells;
  float x = a;
  // The cap bounds the work for a huge tiling; whatever lies past the 64th cell is not drawn.
  while (x < b && cells.size() < 64) {
    float k = std::floor(x);
    // Without the snap, x = 0.999995 would yield a sliver cell reaching only to 1.
    if (x - k > 1.0f - 1e-5f) {  // a hair below a boundary: snap onto it
      k += 1.0f;
      x = k;
      if (x >= b) break;
    }
    const float next = std::min(k + 1.0f, b);
    // From 0.25 to 1.25 this gives two cells: 0.25 to 1 with fractions 0.25 to 1, then 1 to 1.25
    // with fractions 0 to 0.25.
    cells.push_back({x, next, x - k, next - k});
    x = next;
  }
  return cells;
}

}  // namespace

void appendImage(Mesh& mesh, const Texture& texture, const ImageRef& ref, Color color, Vec2 uvOffset, Vec2 tiling) {
  const Rect region = imageRegion(ref, texture);
  const Rect local = imageLocalRect(ref, texture);
  const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
  // A tiling of zero or less counts as 1, which also keeps zero out of the divisions below.
  const float tx = tiling.x > 0 ? tiling.x : 1.0f, ty = tiling.y > 0 ? tiling.y : 1.0f;
  const std::vector<Cell> us = cutAtRepeats(uvOffset.x, uvOffset.x + tx);
  const std::vector<Cell> vs = cutAtRepeats(uvOffset.y, uvOffset.y + ty);
  for (const Cell& v : vs) {
    const float y0 = local.y + (v.from - uvOffset.y) / ty * local.height;
    const float y1 = local.y + (v.to - uvOffset.y) / ty * local.height;
    // v counts up from the region's bottom row; texels count down from its top.
    const float texBottom = (region.y + (1.0f - v.fracFrom) * region.height) / th;
    const float texTop = (region.y + (1.0f - v.fracTo) * region.height) / th;
    for (const Cell& u : us) {
      // Taking the offset off again keeps the quad in place while its image scrolls: with offset
      // 0.25 and a width of 4, the cells cover 0 to 3 and 3 to 4.
      const float x0 = local.x + (u.from - uvOffset.x) / tx * local.width;
      const float x1 = local.x + (u.to - uvOffset.x) / tx * local.width;
      const float texLeft = (region.x + u.fracFrom * region.width) / tw;
      const float texRight = (region.x + u.fracTo * region.width) / tw;
      appendQuad(mesh, {x0, y0, x1 - x0, y1 - y0}, color, {texLeft, texBottom}, {texRight, texTop});
    }
  }
}

void appendImageLine(Mesh& mesh, const Texture& texture, const ImageRef& ref, std::span<const Vec2> points,
                     float width, Color color, bool closed) {
  const Rect region = imageRegion(ref, texture);
  const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
  // The corners go in as top-left then bottom-right, unlike the bottom-left and top-right that
  // appendQuad gets above.
  strokePolylineTextured(mesh, points, width, color, {region.x / tw, region.y / th},
                         {(region.x + region.width) / tw, (region.y + region.height) / th}, closed);
}

}  // namespace engine
