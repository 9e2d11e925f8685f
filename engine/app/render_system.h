#pragma once
// Rendering of the World's renderers and canvases into the screen.

namespace engine {

class RenderSystem {
 public:
  virtual ~RenderSystem() = default;
};

}  // namespace engine
