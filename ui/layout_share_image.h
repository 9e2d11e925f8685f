#pragma once
// LayoutShareImage: a panel that shows a picture (a screen capture) with a
// share button and a cancel button, and hands the picture to the
// platform's share sheet (platform/share_sheet.h).
//
//   ScreenCapture::getInstance()->CaptureScreen([](TexturePtr shot) {
//     LayoutShareImage::showLayoutShare(shot, [] { /* shared */ }, [] { /* cancelled */ });
//   });
//
// showLayoutShare instantiates the template "Prefabs/UI/LayoutShareImage"
// (a canvas over the game: a veil that takes every touch, a paper panel
// with the picture in a frame, Share and Cancel) or, when that fails, a
// bare object "LayoutShareImage" with the component and no widgets; it
// stores the texture and the two actions and shows the panel.
//
// Show(): the picture gets a sprite of the whole texture, pivot in the
// centre; the panel is activated and the share button, the cancel button
// and the picture grow from scale 0 on game time: the share button to 1 in
// 0.5 s, the cancel button to 1 in 0.8 s, the picture to its own scale (as
// the template has it) in 0.4 s.
// OnClickShare(): hides the panel (deactivated, its object destroyed 3 s of
// game time later), runs the share action, saves the texture as
// "<data>/CachedImages/ScreenShot.png" (replacing the last one) and opens
// the share sheet with that file. OnClickCancel(): hides the panel and runs
// the cancel action. The buttons are bound to them when the panel wakes;
// the back key presses Cancel.

#include <functional>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "ui/texture2d.h"

namespace engine {
class Button;
class ComponentRegistry;
class Image;
}  // namespace engine

namespace ink {

class LayoutShareImage : public engine::Component {
 public:
  std::string_view typeName() const override { return "LayoutShareImage"; }

  static constexpr const char* PREFAB_PATH = "Prefabs/UI/LayoutShareImage";
  static constexpr const char* SHOT_FILE = "ScreenShot.png";
  static constexpr float kShareGrow = 0.5f, kCancelGrow = 0.8f, kPictureGrow = 0.4f;
  static constexpr double kDestroyDelay = 3.0;

  engine::Handle<engine::Image> mImageShare;  // shows the picture
  TexturePtr mTex;                            // the picture shown and shared
  engine::Handle<engine::Button> btnShare, btnCancel;
  std::function<void()> mOnClickShare, mOnClickCancel;

  static LayoutShareImage* showLayoutShare(TexturePtr texture, std::function<void()> onShare,
                                           std::function<void()> onCancel);

  void Show();
  void OnClickShare();
  void OnClickCancel();

  // True once a button closed the panel.
  bool hidden() const { return m_Hidden; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Hide();
  void Bind(const engine::Handle<engine::Button>& button, void (LayoutShareImage::*handler)(), int& listener);

  engine::Vec2 m_PictureScale{1, 1};
  bool m_Hidden = false;
  int m_ShareListener = 0, m_CancelListener = 0;
};

void RegisterLayoutShareImage(engine::ComponentRegistry& registry);

}  // namespace ink
