#pragma once
// ScreenCapture: the rendered screen as a texture.
//
//   ScreenCapture::getInstance()->CaptureScreen([](TexturePtr shot) {
//     if (shot) LayoutShareImage::showLayoutShare(shot, nullptr, nullptr);
//   });
//
// CaptureScreen stores the callback and, at the end of the current frame
// (after everything is drawn), reads the whole screen (width x height
// pixels, opaque RGB) into a new texture and calls the stored callback
// with it. The texture is the caller's to keep or let go. A second request
// before the capture is taken replaces the stored callback: one capture,
// one call, to the latest callback. Without a renderer there is nothing to
// read: the callback gets none and the console says why.
//
// getInstance() answers the instance, making a scene object "ScreenCapture"
// with the component when there is none (or it was destroyed). Main thread
// only.

#include <functional>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "ui/texture2d.h"

namespace ink {

class ScreenCapture : public engine::Component {
 public:
  std::string_view typeName() const override { return "ScreenCapture"; }

  static engine::Handle<ScreenCapture> instance;
  std::function<void(TexturePtr)> OnCaptureFinish;  // the callback of the capture in progress

  static ScreenCapture* getInstance();

  void CaptureScreen(std::function<void(TexturePtr)> callback);
  bool capturing() const { return m_Capturing; }

  // The screen as drawn in this frame (call after rendering, at the end of
  // the frame); none without a renderer.
  static TexturePtr ReadScreen(engine::World& world);

 protected:
  void awake() override;
  void onDisable() override;

 private:
  engine::Routine Capture();

  bool m_Capturing = false;
};

}  // namespace ink
