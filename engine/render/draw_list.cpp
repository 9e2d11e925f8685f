/*
 * Collects draws into shared vertex and index arrays, then replays them in key order as merged
 * renderer calls. The shape, stroke and image helpers tessellate into one scratch mesh and pass it
 * to add(), which copies it, transformed and tinted, and records its ranges along with the clip on
 * top of the stack. flush() sorts positions instead of items, rebases each item's indices onto the
 * open batch, and draws that batch when texture, blend mode or clip changes. It ends with clear(),
 * so recorded ranges and clip indices are valid only until then.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <numeric>

namespace engine {

void DrawList::add(DrawKey key, const Mesh& mesh, const Affine2& model, Color tint, const TextureHandle& texture,
                   BlendMode blend) {
  if (mesh.empty()) return;
  const bool textured = !texture.empty();
  if (textured && !texture.alive()) return;
  Item item;
  item.key = key;
  item.texture = texture;
  item.textured = textured;
  item.blend = blend;
  // Stored as an index, so a later popClip() does not change it: clips_ keeps its rectangles until
  // clear(). -1 means unclipped.
  item.clip = clipStack_.empty() ? -1 : clipStack_.back();
  item.firstVertex = static_cast<uint32_t>(vertices_.size());
  item.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
  item.firstIndex = static_cast<uint32_t>(indices_.size());
  item.indexCount = static_cast<uint32_t>(mesh.indices.size());
  // No exact reserve here: reserving size + n on every add defeats the
  // vector's doubling and copies the whole list each time (quadratic).
  for (const Vertex& v : mesh.vertices) vertices_.push_back({model.apply(v.position), toRgba8(v.color * tint), v.uv});
  // Copied unchanged, so they still count from the mesh's own first vertex; flush() rebases them
  // once the item's place in a batch is known.
  indices_.insert(indices_.end(), mesh.indices.begin(), mesh.indices.end());
  items_.push_back(std::move(item));
}

void DrawList::submitMesh(DrawKey key, const Mesh& mesh, const Affine2& model, Color tint,
                          const TextureHandle& texture, BlendMode blend) {
  // Leaves scratch_ alone, unlike the other submit helpers, so a mesh built in scratch() can be
  // passed straight in.
  add(key, mesh, model, tint, texture, blend);
}

void DrawList::submitShape(DrawKey key, const Shape& shape, const Affine2& model, Color color, BlendMode blend) {
  scratch_.clear();
  appendShape(scratch_, shape, color, pixelScale(model));
  // The colour is already in the scratch vertices, hence the white tint here.
  add(key, scratch_, model, Color::white(), {}, blend);
}

void DrawList::submitStroke(DrawKey key, std::span<const Vec2> points, const StrokeStyle& style, const Affine2& model,
                            BlendMode blend) {
  scratch_.clear();
  strokePolyline(scratch_, points, style);
  add(key, scratch_, model, Color::white(), {}, blend);
}

void DrawList::submitImage(DrawKey key, const TextureHandle& texture, const ImageRef& ref, const Affine2& model,
                           Color tint, Vec2 uvOffset, Vec2 tiling, BlendMode blend) {
  const Texture* tex = texture.get();
  if (!tex) return;
  scratch_.clear();
  appendImage(scratch_, *tex, ref, Color::white(), uvOffset, tiling);
  add(key, scratch_, model, tint, texture, blend);
}

void DrawList::submitImageLine(DrawKey key, const TextureHandle& texture, const ImageRef& ref,
                               std::span<const Vec2> points, float width, const Affine2& model, Color tint,
                               bool closed, BlendMode blend) {
  const Texture* tex = texture.get();
  if (!tex) return;
  scratch_.clear();
  appendImageLine(scratch_, *tex, ref, points, width, Color::white(), closed);
  add(key, scratch_, model, tint, texture, blend);
}

void DrawList::pushClip(Rect r) {
  if (!clipStack_.empty()) {
    const Rect& outer = clips_[static_cast<size_t>(clipStack_.back())];
    const float x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
    const float x1 = std::min(r.x + r.width, outer.x + outer.width);
    const float y1 = std::min(r.y + r.height, outer.y + outer.height);
    // With an outer clip {0, 0, 100, 100}, pushing {80, 50, 50, 20} gives {80, 50, 20, 20}.
    // Rectangles that do not overlap give a zero width or height instead of a negative one.
    r = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
  }
  // The same rectangle as the last one pushed shares its index, so the
  // items under one mask still batch together.
  if (clips_.empty() || !(clips_.back() == r)) clips_.push_back(r);
  clipStack_.push_back(static_cast<int>(clips_.size()) - 1);
}

void DrawList::popClip() {
  if (!clipStack_.empty()) clipStack_.pop_back();
}

std::optional<Rect> DrawList::currentClip() const {
  if (clipStack_.empty()) return std::nullopt;
  return clips_[static_cast<size_t>(clipStack_.back())];
}

// Also empties the clip stack, so a clip still pushed at flush() does not carry over, and a late
// popClip() for it does nothing.
void DrawList::clear() {
  items_.clear();
  vertices_.clear();
  indices_.clear();
  clips_.clear();
  clipStack_.clear();
}

void DrawList::flush(Renderer& renderer) {
  order_.resize(items_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t p, uint32_t q) {
    const DrawKey& a = items_[p].key;
    const DrawKey& b = items_[q].key;
    return a.sortLayer != b.sortLayer ? a.sortLayer < b.sortLayer : a.orderInLayer < b.orderInLayer;
  });

  const Texture* batchTexture = nullptr;
  BlendMode batchBlend = BlendMode::Alpha;
  int batchClip = -2;  // no batch yet
  // Assumes the renderer has no clip on entry: setClipRect is called only when a batch's clip
  // differs from this value.
  int appliedClip = -1;
  auto drawBatch = [&] {
    if (batchIndices_.empty()) return;
    if (batchClip != appliedClip) {
      renderer.setClipRect(batchClip < 0 ? std::nullopt : std::optional<Rect>(clips_[static_cast<size_t>(batchClip)]));
      appliedClip = batchClip;
    }
    renderer.drawScreenTriangles(batchVertices_, batchIndices_, batchTexture, batchBlend);
    batchVertices_.clear();
    batchIndices_.clear();
  };

  for (uint32_t i : order_) {
    const Item& item = items_[i];
    const Texture* tex = nullptr;
    if (item.textured) {
      tex = item.texture.get();
      // Skipping before the batch test leaves the open batch alone, so the items on either side
      // can still merge.
      if (!tex) continue;  // texture gone since submission
    }
    if (batchClip == -2 || tex != batchTexture || item.blend != batchBlend || item.clip != batchClip) {
      drawBatch();
      batchTexture = tex;
      batchBlend = item.blend;
      batchClip = item.clip;
    }
    // If the batch already holds 4 vertices, an item's indices 0, 1, 2 become 4, 5, 6.
    const int base = static_cast<int>(batchVertices_.size());
    batchVertices_.insert(batchVertices_.end(), vertices_.begin() + item.firstVertex,
                          vertices_.begin() + item.firstVertex + item.vertexCount);
    for (uint32_t k = 0; k < item.indexCount; ++k) batchIndices_.push_back(base + indices_[item.firstIndex + k]);
  }
  // The loop draws a batch only when a different one starts, so the last is still pending here.
  drawBatch();
  if (appliedClip != -1) renderer.setClipRect(std::nullopt);
  clear();
}

}  // namespace engine
