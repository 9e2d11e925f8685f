#pragma once
// What the render system draws.
//
// World-space drawables derive from Renderable: each frame, for every
// enabled Renderable on an active object (in hierarchy order), the render
// system calls submit() with the main camera's world-to-screen transform;
// items are then sorted by (sortingLayer, orderInLayer), ties keeping
// submission order.
//
// Screen-space UI derives from CanvasLayer: after the world is drawn, every
// enabled CanvasLayer is drawn in order of sortOrder() (ties: hierarchy
// order), each on top of the previous ones.
//
// submit() runs in the World's render hook (after lateUpdate), on the main
// thread; it must not change the scene.

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {

class DrawList;
class TextureCache;
class TextRenderer;
class Resources;

// What a world drawable gets to draw with.
struct RenderContext {
  DrawList& list;
  Affine2 worldToScreen;  // main camera: world units -> screen pixels
  TextureCache& textures;
  TextRenderer& text;
  Resources& resources;
};

class Renderable : public Component {
 public:
  int sortingLayer = 0;
  int orderInLayer = 0;

  virtual void submit(RenderContext& context) = 0;
};

class CanvasLayer : public Component {
 public:
  virtual int sortOrder() const = 0;
  virtual void submit(DrawList& list) = 0;
};

}  // namespace engine
