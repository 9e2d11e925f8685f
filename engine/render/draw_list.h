#pragma once
// A frame's list of draws, sorted before drawing.
//
// Components submit items during the frame; flush() sorts them stably by
// (sortLayer, orderInLayer) — equal keys keep submission order — draws them
// back to front, and empties the list. Every submission transforms its mesh
// at once, with the given model transform, from local units to screen
// pixels (bottom-left origin), so the caller's data can change right after.
// Consecutive items sharing texture, blend mode and clip are merged into one
// backend call.
//
// Clipping: pushClip() intersects a screen-pixel rectangle with the current
// clip; items submitted until the matching popClip() are clipped to it.
// Consecutive pushes of one rectangle share one clip, so their items batch.
//
// Items hold textures by handle: an item whose texture has gone by flush()
// time is skipped. Main thread only.

#include <optional>
#include <span>
#include <vector>

#include "engine/base/shape.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/render/tessellate.h"
#include "engine/render/texture_cache.h"

namespace engine {

class DrawList {
 public:
  // An untextured mesh when `texture` is an empty handle.
  void submitMesh(DrawKey key, const Mesh& mesh, const Affine2& model, Color tint = Color::white(),
                  const TextureHandle& texture = {}, BlendMode blend = BlendMode::Alpha);
  // A shape centred on the local origin; curve segments follow its size on
  // screen.
  void submitShape(DrawKey key, const Shape& shape, const Affine2& model, Color color,
                   BlendMode blend = BlendMode::Alpha);
  void submitStroke(DrawKey key, std::span<const Vec2> points, const StrokeStyle& style, const Affine2& model,
                    BlendMode blend = BlendMode::Alpha);
  // An image region as a quad (see appendImage for scrolling and tiling).
  void submitImage(DrawKey key, const TextureHandle& texture, const ImageRef& ref, const Affine2& model,
                   Color tint = Color::white(), Vec2 uvOffset = {}, Vec2 tiling = {1, 1},
                   BlendMode blend = BlendMode::Alpha);
  // An image region stretched along a polyline (see appendImageLine).
  void submitImageLine(DrawKey key, const TextureHandle& texture, const ImageRef& ref, std::span<const Vec2> points,
                       float width, const Affine2& model, Color tint = Color::white(), bool closed = false,
                       BlendMode blend = BlendMode::Alpha);

  void pushClip(Rect screenRect);
  void popClip();
  std::optional<Rect> currentClip() const;

  // Sorts, draws onto `renderer`, clears. The renderer's clip is restored
  // to none afterwards.
  void flush(Renderer& renderer);
  void clear();
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  // A mesh the submit helpers tessellate into; callers may borrow it for
  // their own meshes between submissions.
  Mesh& scratch() { return scratch_; }

 private:
  struct Item {
    DrawKey key;
    TextureHandle texture;
    bool textured = false;
    BlendMode blend = BlendMode::Alpha;
    int clip = -1;  // index into clips_
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
  };
  void add(DrawKey key, const Mesh& mesh, const Affine2& model, Color tint, const TextureHandle& texture,
           BlendMode blend);

  std::vector<Item> items_;
  std::vector<ScreenVertex> vertices_;
  std::vector<int> indices_;
  std::vector<Rect> clips_;
  std::vector<int> clipStack_;
  Mesh scratch_;
  // Flush buffers, kept to reuse their capacity.
  std::vector<uint32_t> order_;
  std::vector<ScreenVertex> batchVertices_;
  std::vector<int> batchIndices_;
};

}  // namespace engine
