/*
 * Draws a canvas rectangle as a sprite region, a plain colour quad or a stack of generated mask
 * layers. draw() settles the final colour, then branches on whether sprite.path is empty. The
 * sprite branch asks texture(), which remembers the loaded and the failed path so that an
 * unchanged path is not looked up again on each frame. The shape branch goes to drawShape(), which
 * turns canvas units into mask pixels, names a mask by those numbers and shares it through the
 * TextureCache. Layers build their quads in the draw list's scratch mesh, so it must be cleared
 * between them.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/tessellate.h"
#include "engine/ui/canvas.h"
#include "engine/ui/shape_textures.h"

namespace engine {

// Takes the smaller of the two axis scales so that neither side overflows, then splits the
// leftover space evenly. A 50 x 50 sprite in a 200 x 100 rectangle gets min(4, 2) = 2, so it draws
// 100 x 100, starting 50 units in from the left. An empty sprite or rectangle gives rect back
// unchanged, which keeps the divisions away from zero.
Rect Image::drawnRect(Rect rect, Vec2 spriteSize) const {
  if (!preserveAspect || spriteSize.x <= 0 || spriteSize.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  const float scale = std::min(rect.width / spriteSize.x, rect.height / spriteSize.y);
  const float w = spriteSize.x * scale, h = spriteSize.y * scale;
  return {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
}

const Texture* Image::texture(TextureCache& textures) {
  // A new path drops the old handle first; otherwise the check below would go on answering the
  // previous sprite's texture.
  if (sprite.path != loadedPath_) {
    texture_.reset();
    loadedPath_ = sprite.path;
  }
  if (const Texture* t = texture_.get()) return t;
  // draw() asks again on each frame, so without this a missing sprite would be resolved and warned
  // about every time. A texture added under that name later is picked up only after another path
  // has been tried.
  if (sprite.path == failedPath_) return nullptr;
  auto file = world().resources().resolve(sprite.path, {".png"});
  if (file) {
    texture_ = textures.load(file->string());
  } else if (textures.contains(sprite.path)) {
    texture_ = textures.load(sprite.path);  // a picture made at run time (TextureCache::add)
  }
  if (!texture_) {
    if (!file) console::warning("Image '" + gameObject().name() + "': no image resource '" + sprite.path + "'");
    failedPath_ = sprite.path;
    return nullptr;
  }
  failedPath_.clear();
  return texture_.get();
}

bool Image::setNativeSize(TextureCache& textures) {
  if (sprite.path.empty()) return false;
  const Texture* t = texture(textures);
  if (!t) return false;
  const Rect region = imageRegion(sprite, *t);
  rectTransform().setSize({region.width, region.height});
  return true;
}

namespace {

// The quads covering `outer` with the slices of a square mask of side
// `size` whose corner tiles are `corner` pixels; `cornerUnits` is the
// corner's size in local units (shrunk when the rectangle is too small).
// The centre slice is left out: the mask is uniform there, so callers
// draw it as a plain rectangle (a fill instead of a stretched blit), or
// not at all. Answers the centre's rectangle.
Rect appendNineSlice(Mesh& mesh, Rect outer, float cornerUnits, int corner, int size) {
  if (outer.width <= 0 || outer.height <= 0) return {};
  // A corner takes at most half the side, so opposite corners meet instead of overlapping. With a
  // width of 20 and cornerUnits of 17, cx is 10, the middle column is 0 wide and the loop skips
  // it.
  const float cx = std::min(cornerUnits, outer.width * 0.5f);
  const float cy = std::min(cornerUnits, outer.height * 0.5f);
  const float xs[4] = {outer.x, outer.x + cx, outer.x + outer.width - cx, outer.x + outer.width};
  const float ys[4] = {outer.y, outer.y + cy, outer.y + outer.height - cy, outer.y + outer.height};
  const float t = static_cast<float>(size);
  // The mask is corner + 2 + corner pixels wide, so the middle slice is the two pixels in between:
  // a 20 pixel mask with corner 9 is cut at 9/20 and 11/20.
  const float us[4] = {0, static_cast<float>(corner) / t, static_cast<float>(corner + 2) / t, 1};
  // Local y grows upwards, texture v downwards: the bottom row is the
  // mask's last rows.
  const float vs[4] = {1, static_cast<float>(corner + 2) / t, static_cast<float>(corner) / t, 0};
  for (int row = 0; row < 3; ++row) {
    if (ys[row + 1] <= ys[row]) continue;
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] <= xs[col] || (row == 1 && col == 1)) continue;
      appendQuad(mesh, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]}, Color::white(),
                 {us[col], vs[row]}, {us[col + 1], vs[row + 1]});
    }
  }
  return {xs[1], ys[1], std::max(xs[2] - xs[1], 0.0f), std::max(ys[2] - ys[1], 0.0f)};
}

// A plain rectangle of one colour (the uniform centre of a mask).
void submitFill(CanvasDrawContext& context, const RectLayout& layout, Rect rect, Color color) {
  if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
  // This clears the scratch mesh the caller may be building in, so callers submit their own quads
  // first.
  Mesh& mesh = context.list.scratch();
  mesh.clear();
  appendQuad(mesh, rect, Color::white());
  context.list.submitMesh(context.key, mesh, layout.toScreen, color);
}

}  // namespace

void Image::drawShape(CanvasDrawContext& context, const RectLayout& layout, Color c) {
  TextureCache& textures = *context.textures;
  const float scale = context.scale > 0 ? context.scale : 1;
  const Rect r = layout.rect;
  Mesh& mesh = context.list.scratch();
  char key[160];

  auto fetch = [&](Mask& mask, const std::string& name, auto make) -> const Texture* {
    // The slot is kept while its name matches and its texture is alive. Otherwise the cache is
    // asked by name before make() runs, so images whose shapes round to the same pixel numbers
    // share one texture.
    if (mask.key != name || !mask.texture.alive()) {
      mask.key = name;
      mask.texture = textures.contains(name) ? textures.load(name) : TextureHandle();
      if (!mask.texture) {
        shape_texture::NineSlice made = make();
        mask.texture = textures.add(name, made.image);
      }
      if (const Texture* t = mask.texture.get()) mask.size = t->width();
    }
    return mask.texture.get();
  };

  if (ringWidth > 0) {
    const float side = std::min(r.width, r.height);
    const int diameter = std::clamp(static_cast<int>(std::lround(side * scale)), 2, 1024);
    const float width = ringWidth * scale;
    // A fillAmount of 0.3 gives 19.2, rounded to step 19, and the mask is then built for 19/64
    // rather than 0.3, so that picture and key agree. An animated fill makes at most 65 masks for
    // one diameter, width and fade.
    const int fillStep = static_cast<int>(std::lround(clamp01(fillAmount) * 64));
    std::snprintf(key, sizeof key, "@ui/ring/%d/%.1f/%d/%d", diameter, static_cast<double>(width), fillStep,
                  fillFade ? 1 : 0);
    const Texture* t = fetch(ring_, key, [&] {
      return shape_texture::NineSlice{shape_texture::ring(diameter, width, static_cast<float>(fillStep) / 64.0f,
                                                          fillFade)};
    });
    if (!t || fillStep == 0) return;
    mesh.clear();
    appendQuad(mesh, {r.x + (r.width - side) * 0.5f, r.y + (r.height - side) * 0.5f, side, side}, Color::white());
    context.list.submitMesh(context.key, mesh, layout.toScreen, c, ring_.texture);
    return;
  }

  const float radius = std::clamp(cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
  // Whole pixels let close radii share a mask. A cornerRadius of 16 on a 60 x 20 rectangle is
  // first clamped to 10; at scale 2 that is 20 pixels and the key "@ui/rrect/20".
  const float radiusPx = std::round(radius * scale);
  if (shadowColor.a > 0) {
    const float soft = std::max(std::round(shadowSoftness * scale), 1.0f);
    std::snprintf(key, sizeof key, "@ui/shadow/%g/%g", static_cast<double>(radiusPx), static_cast<double>(soft));
    if (fetch(shadow_, key, [&] { return shape_texture::softShadow(radiusPx, soft); })) {
      // The mask reaches ceil(soft) pixels past the shape (softShadow's pad).
      const int corner = (shadow_.size - 2) / 2;
      // The quad grows by the mask's padding on all sides to give the blur room. With radiusPx 8,
      // soft 8 and scale 1 the pad is 8 and the corner 17, so a 100 x 50 shape gets a 116 x 66
      // shadow whose centre is 82 x 32.
      const float pad = std::ceil(soft) / scale;
      const Rect outer{r.x + shadowOffset.x - pad, r.y + shadowOffset.y - pad, r.width + 2 * pad,
                       r.height + 2 * pad};
      mesh.clear();
      const Rect centre = appendNineSlice(mesh, outer, static_cast<float>(corner) / scale, corner, shadow_.size);
      Color sc = shadowColor;
      sc.a *= c.a;
      context.list.submitMesh(context.key, mesh, layout.toScreen, sc, shadow_.texture);
      // The shadow's centre lies under the shape; only a see-through fill shows it.
      if (c.a < 1) submitFill(context, layout, centre, sc);
    }
  }

  // The mesh may still hold the shadow's quads, which would otherwise be drawn again with the
  // fill.
  mesh.clear();
  if (radiusPx <= 0) {
    appendQuad(mesh, r, Color::white());
    context.list.submitMesh(context.key, mesh, layout.toScreen, c);
  } else {
    std::snprintf(key, sizeof key, "@ui/rrect/%g", static_cast<double>(radiusPx));
    if (fetch(fill_, key, [&] { return shape_texture::roundedRect(radiusPx, 0); })) {
      const int corner = (fill_.size - 2) / 2;
      const Rect centre = appendNineSlice(mesh, r, static_cast<float>(corner) / scale, corner, fill_.size);
      context.list.submitMesh(context.key, mesh, layout.toScreen, c, fill_.texture);
      submitFill(context, layout, centre, c);
    }
  }

  if (outlineWidth > 0 && outlineColor.a > 0) {
    const float band = std::max(std::round(outlineWidth * scale), 1.0f);
    std::snprintf(key, sizeof key, "@ui/outline/%g/%g", static_cast<double>(radiusPx), static_cast<double>(band));
    if (fetch(outline_, key, [&] { return shape_texture::roundedRect(radiusPx, band); })) {
      const int corner = (outline_.size - 2) / 2;
      mesh.clear();
      // The returned centre is ignored because the outline mask is transparent there.
      appendNineSlice(mesh, r, static_cast<float>(corner) / scale, corner, outline_.size);
      Color oc = outlineColor;
      oc.a *= c.a;
      context.list.submitMesh(context.key, mesh, layout.toScreen, oc, outline_.texture);
    }
  }
}

void Image::draw(CanvasDrawContext& context, const RectLayout& layout) {
  Color c = drawColor();
  c.a *= context.alpha;
  // Returning before texture() means that an image faded to nothing does not load its sprite from
  // here.
  if (c.a <= 0) return;
  Mesh& mesh = context.list.scratch();
  mesh.clear();
  if (sprite.path.empty()) {
    const bool shaped = cornerRadius > 0 || outlineWidth > 0 || shadowColor.a > 0 || ringWidth > 0;
    if (shaped && context.textures) {
      drawShape(context, layout, c);
      return;
    }
    appendQuad(mesh, layout.rect, Color::white());
    context.list.submitMesh(context.key, mesh, layout.toScreen, c);
    return;
  }
  if (!context.textures) return;
  const Texture* t = texture(*context.textures);
  if (!t) return;
  const Rect region = imageRegion(sprite, *t);
  const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  // Texture v runs downwards, so the bottom edge is y + height. A 32 x 16 region at (0, 0) of a 64
  // x 64 texture has its bottom-left at (0, 0.25) and its top-right at (0.5, 0).
  const Vec2 uvBottomLeft{region.x / tw, (region.y + region.height) / th};
  const Vec2 uvTopRight{(region.x + region.width) / tw, region.y / th};
  appendQuad(mesh, drawnRect(layout.rect, {region.width, region.height}), Color::white(), uvBottomLeft, uvTopRight);
  context.list.submitMesh(context.key, mesh, layout.toScreen, c, texture_);
}

}  // namespace engine
