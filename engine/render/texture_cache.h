#pragma once
// Textures and the texture cache.
//
// Each PNG file is loaded once through SDL2_image and kept until unloaded or
// until the renderer goes. Callers keep TextureHandle (a Handle<Texture>),
// never a raw pointer: a handle reads as empty once its texture is unloaded
// or the renderer destroyed. A file that cannot be loaded answers an empty
// handle and logs one console warning (later loads of it answer empty
// quietly), never an exception.
//
// Paths: load() takes a file path. A path without an extension gets ".png"
// (so engine::ImageRef::path, "Sprites/pencil", loads as is), and a relative
// path is taken under the resource root when one is set.
//
// Image regions: ImageRef::region is in texture pixels with the origin at
// the image's top-left, empty meaning the whole image; the pivot is 0..1
// within the region from its bottom-left; pixelsPerUnit sizes the quad in
// local units. Main thread only, like the renderer.

#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/base/handle.h"
#include "engine/base/shape.h"
#include "engine/render/render_types.h"
#include "engine/render/sdl_handles.h"

namespace engine {

class Texture : public Trackable {
 public:
  Texture(SdlTexturePtr texture, int width, int height, bool opaque, std::string name);
  ~Texture() override;

  int width() const { return width_; }
  int height() const { return height_; }
  // Every texel has full alpha (lets opaque draws skip blending).
  bool opaque() const { return opaque_; }
  const std::string& name() const { return name_; }
  SDL_Texture* sdl() const { return texture_.get(); }

  // A texture from any SDL surface (converted to ARGB8888). Null when SDL
  // fails. `filterLinear` picks linear sampling for scaled draws.
  static std::unique_ptr<Texture> fromSurface(SDL_Renderer* renderer, SDL_Surface* surface, std::string name,
                                              bool filterLinear);

 private:
  SdlTexturePtr texture_;
  int width_;
  int height_;
  bool opaque_;
  std::string name_;
};

using TextureHandle = Handle<Texture>;

class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, bool filterLinear);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Made absolute, like Resources' root, so a path resolved by either is
  // never put under the root twice.
  void setResourceRoot(std::filesystem::path root);
  const std::filesystem::path& resourceRoot() const { return root_; }
  // The file a path loads from (extension and root applied).
  std::filesystem::path resolve(const std::string& path) const;

  TextureHandle load(const std::string& path);
  // A texture made from pixels under `name` (replacing one of that name);
  // later load(name) answers it.
  TextureHandle add(const std::string& name, const RgbaImage& image);
  bool contains(const std::string& path) const;
  // Drops a texture (its handles read as empty) or a remembered failure.
  void unload(const std::string& path);
  void clear();
  size_t size() const { return textures_.size(); }

 private:
  std::string keyOf(const std::string& path) const;

  SDL_Renderer* renderer_;
  bool filterLinear_;
  std::filesystem::path root_;
  std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;
  std::unordered_map<std::string, bool> failed_;
};

// The region of `ref` in texel coordinates, the whole texture when empty.
Rect imageRegion(const ImageRef& ref, const Texture& texture);
// The rectangle, in local units, that an image region covers with its pivot
// at the origin.
Rect imageLocalRect(const ImageRef& ref, const Texture& texture);

// Appends the quad of an image region. `uvOffset` scrolls the image within
// the quad and `tiling` repeats it, both in units of the region (offset 0.5
// shifts by half the image; positive u moves the image left, positive v moves
// it down). SDL does not wrap texture coordinates, so a scrolled or tiled
// quad is split at the repeat boundaries into one quad per visible tile
// (at most 64 per axis).
void appendImage(Mesh& mesh, const Texture& texture, const ImageRef& ref, Color color = Color::white(),
                 Vec2 uvOffset = {}, Vec2 tiling = {1, 1});
// The region stretched once along a polyline of the given width (local
// units): its left edge runs along the start, its top row along the left
// side of the line.
void appendImageLine(Mesh& mesh, const Texture& texture, const ImageRef& ref, std::span<const Vec2> points,
                     float width, Color color = Color::white(), bool closed = false);

}  // namespace engine
