/*
 * A request stores its callback and starts one routine, which waits for the end of the frame,
 * reads the pixels back and hands over a texture. The m_Capturing flag ties these together: it
 * keeps a second routine from starting, and it is cleared when the routine resumes or the
 * component is disabled.
 */
#include "ui/screen_capture.h"

#include <utility>

#include "engine/base/console.h"
#include "engine/components/render_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ink {

engine::Handle<ScreenCapture> ScreenCapture::instance;

ScreenCapture* ScreenCapture::getInstance() {
  if (ScreenCapture* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  engine::SceneObject& object = world->createObject("ScreenCapture");
  ScreenCapture& made = object.addComponent<ScreenCapture>();
  // Assigned here as well as in awake(), so the next call finds this component whether or not
  // awake() has run yet.
  instance = engine::Handle<ScreenCapture>(&made);
  return &made;
}

void ScreenCapture::awake() {
  // The first live component keeps the role; a later one stays usable but is not what
  // getInstance() answers.
  if (!instance.get()) instance = engine::Handle<ScreenCapture>(this);
}

void ScreenCapture::onDisable() {
  // The routine ends with the object's deactivation; a later request starts afresh.
  m_Capturing = false;
}

TexturePtr ScreenCapture::ReadScreen(engine::World& world) {
  auto* render = world.service<engine::RenderSystem>();
  if (!render) return nullptr;
  engine::RgbaImage pixels = render->readPixels();
  if (pixels.empty()) return nullptr;
  // 24-bit RGB: whatever the target's alpha holds, the capture is opaque.
  for (size_t i = 3; i < pixels.pixels.size(); i += 4) pixels.pixels[i] = 255;
  return Texture2D::Create(std::move(pixels));
}

void ScreenCapture::CaptureScreen(std::function<void(TexturePtr)> callback) {
  OnCaptureFinish = std::move(callback);
  if (m_Capturing) return;  // the capture under way answers the latest callback
  m_Capturing = true;
  startRoutine(Capture(), "capture");
}

engine::Routine ScreenCapture::Capture() {
  co_await engine::EndOfFrame{};
  // Cleared before the callback runs, so that a callback may itself request the next capture.
  m_Capturing = false;
  TexturePtr shot = ReadScreen(world());
  if (!shot) engine::console::warning("ScreenCapture: no renderer, no screen to read");
  // Calls a copy, because a callback that calls CaptureScreen again overwrites OnCaptureFinish
  // while it is still running.
  if (auto done = OnCaptureFinish) done(std::move(shot));
}

}  // namespace ink
