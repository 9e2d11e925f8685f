#include "engine/ui/image.h"

#include <algorithm>

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/tessellate.h"
#include "engine/ui/canvas.h"

namespace engine {

Rect Image::drawnRect(Rect rect, Vec2 spriteSize) const {
  if (!preserveAspect || spriteSize.x <= 0 || spriteSize.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  const float scale = std::min(rect.width / spriteSize.x, rect.height / spriteSize.y);
  const float w = spriteSize.x * scale, h = spriteSize.y * scale;
  return {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
}

const Texture* Image::texture(TextureCache& textures) {
  if (sprite.path != loadedPath_) {
    texture_.reset();
    loadedPath_ = sprite.path;
  }
  if (const Texture* t = texture_.get()) return t;
  if (sprite.path == failedPath_) return nullptr;
  auto file = world().resources().resolve(sprite.path, {".png"});
  if (file) texture_ = textures.load(file->string());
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

void Image::draw(CanvasDrawContext& context, const RectLayout& layout) {
  const Color c = drawColor();
  if (c.a <= 0) return;
  Mesh& mesh = context.list.scratch();
  mesh.clear();
  if (sprite.path.empty()) {
    appendQuad(mesh, layout.rect, Color::white());
    context.list.submitMesh(context.key, mesh, layout.toScreen, c);
    return;
  }
  if (!context.textures) return;
  const Texture* t = texture(*context.textures);
  if (!t) return;
  const Rect region = imageRegion(sprite, *t);
  const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  const Vec2 uvBottomLeft{region.x / tw, (region.y + region.height) / th};
  const Vec2 uvTopRight{(region.x + region.width) / tw, region.y / th};
  appendQuad(mesh, drawnRect(layout.rect, {region.width, region.height}), Color::white(), uvBottomLeft, uvTopRight);
  context.list.submitMesh(context.key, mesh, layout.toScreen, c, texture_);
}

}  // namespace engine
