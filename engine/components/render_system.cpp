#include "engine/components/render_system.h"

#include <algorithm>

#include "engine/components/audio_source.h"
#include "engine/components/renderable.h"
#include "engine/components/showcase.h"
#include "engine/components/skeleton_animation.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/render/texture_cache.h"

namespace engine {

RenderSystem::RenderSystem(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::render(World& world) {
  if (open_) present();
  Camera* cam = world.mainCamera();
  renderer_->begin(cam ? cam->backgroundColor : Color::black());
  open_ = true;
  // The device's screen follows the target (a window can be resized).
  Device& device = world.device();
  if (device.screenWidth() != renderer_->width() || device.screenHeight() != renderer_->height())
    device.setScreenSize(renderer_->width(), renderer_->height());

  if (cam) {
    RenderContext ctx{list_, cam->worldToScreen2D(), renderer_->textures(), renderer_->text(), world.resources()};
    for (Renderable* r : world.findObjectsOfType<Renderable>()) {
      if (r->isActiveAndEnabled()) r->submit(ctx);
    }
    list_.flush(*renderer_);
  }
  std::vector<CanvasLayer*> canvases;
  for (CanvasLayer* c : world.findObjectsOfType<CanvasLayer>()) {
    if (c->isActiveAndEnabled()) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const CanvasLayer* a, const CanvasLayer* b) { return a->sortOrder() < b->sortOrder(); });
  for (CanvasLayer* c : canvases) {
    c->submit(list_);
    list_.flush(*renderer_);
  }
}

void RenderSystem::present() {
  if (!open_) return;
  renderer_->end();
  open_ = false;
}

RgbaImage RenderSystem::readPixels() { return renderer_->readPixels(); }

bool RenderSystem::saveScreenshot(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return renderer_->savePng(file);
}

void registerEngineComponents(ComponentRegistry& registry) {
  registerDrawableComponents(registry);
  registerSkeletonAnimation(registry);
  registerAudioSource(registry);
  registerShowcaseComponents(registry);
}

}  // namespace engine
