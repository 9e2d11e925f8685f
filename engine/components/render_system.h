#pragma once
// Draws a World: the world drawables through the main camera, then the
// canvases by sort order, into a Renderer (a window or an offscreen
// surface). Screen read-back and PNG screenshots.

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

namespace engine {

class World;

class RenderSystem {
 public:
  explicit RenderSystem(std::unique_ptr<Renderer> renderer);
  ~RenderSystem();

  Renderer& renderer() { return *renderer_; }
  // One frame: clear with the main camera's background (black without one),
  // draw, and keep the target open for read-back until present().
  void render(World& world);
  // Ends the frame (a window presents).
  void present();
  RgbaImage readPixels();
  bool saveScreenshot(const std::filesystem::path& file);

 private:
  std::unique_ptr<Renderer> renderer_;
  DrawList list_;
  bool open_ = false;
};

// The components drawn by the render system, registered for documents.
void registerEngineComponents(class ComponentRegistry& registry);

}  // namespace engine
