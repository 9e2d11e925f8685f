/*
 * Runs a share panel from creation to removal. showLayoutShare() makes the object, hands it the
 * texture and the two actions, and calls Show(), which animates the widgets in. Each button
 * handler first calls Hide(), which switches the object off and schedules its destruction, and
 * then runs its action. The panel holds the texture until onDestroy(), so the share handler can
 * still save it after hiding.
 */
#include "ui/layout_share_image.h"

#include <exception>
#include <utility>

#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "platform/share_sheet.h"
#include "utils/my_utils.h"

namespace ink {

namespace {

// Accepts null, so callers can pass an unset widget straight from its handle.
engine::RectTransform* RectOf(engine::Component* c) {
  return c ? c->gameObject().getComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

LayoutShareImage* LayoutShareImage::showLayoutShare(TexturePtr texture, std::function<void()> onShare,
                                                    std::function<void()> onCancel) {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  LayoutShareImage* panel = nullptr;
  if (engine::SceneObject* made = world->instantiate(PREFAB_PATH)) {
    panel = made->getComponent<LayoutShareImage>();
    if (!panel) {
      engine::console::warning(std::string("LayoutShareImage: the template '") + PREFAB_PATH +
                               "' has no LayoutShareImage; showing an empty panel");
      // The instance without the component is removed, or it would stay in the scene beside the
      // bare panel made below.
      world->destroy(*made);
    }
  }
  if (!panel) panel = &world->createObject("LayoutShareImage").addComponent<LayoutShareImage>();
  // Filled in before Show(), which reads mTex to make the sprite.
  panel->mTex = std::move(texture);
  panel->mOnClickShare = std::move(onShare);
  panel->mOnClickCancel = std::move(onCancel);
  panel->Show();
  return panel;
}

void LayoutShareImage::awake() {
  // Remembered here because Show() sets the picture's scale to 0 and needs the designed size as
  // its target.
  if (engine::RectTransform* picture = RectOf(mImageShare.get())) m_PictureScale = picture->scale();
  Bind(btnShare, &LayoutShareImage::OnClickShare, m_ShareListener);
  Bind(btnCancel, &LayoutShareImage::OnClickCancel, m_CancelListener);
}

// Connects one button to one handler and stores the listener id for onDestroy(). The listener
// captures a handle instead of this, so a click that arrives after the panel is gone does nothing.
// With no button the id stays 0, which onDestroy() takes as nothing to remove.
void LayoutShareImage::Bind(const engine::Handle<engine::Button>& button, void (LayoutShareImage::*handler)(),
                            int& listener) {
  engine::Button* b = button.get();
  if (!b) return;
  const engine::Handle<LayoutShareImage> self(this);
  listener = b->onClick.add([self, handler] {
    if (LayoutShareImage* panel = self.get()) (panel->*handler)();
  });
}

void LayoutShareImage::onDestroy() {
  if (engine::Button* b = btnShare.get(); b && m_ShareListener) b->onClick.remove(m_ShareListener);
  if (engine::Button* b = btnCancel.get(); b && m_CancelListener) b->onClick.remove(m_CancelListener);
  m_ShareListener = m_CancelListener = 0;
  // Clears the image only if it still shows this panel's texture, recognised by name; a sprite set
  // by someone else since then is left alone.
  if (engine::Image* img = mImageShare.get(); img && mTex && img->sprite.path == mTex->name()) img->sprite = {};
  mTex.reset();
}

// Can run on a panel with no widgets: a null rect is skipped in the loop, and the sprite is set
// only when both image and texture are there.
void LayoutShareImage::Show() {
  engine::Image* picture = mImageShare.get();
  if (picture && mTex) picture->sprite = mTex->Sprite(world());
  m_Hidden = false;
  gameObject().setActive(true);
  auto* tweens = world().service<engine::TweenService>();
  struct Grow {
    engine::RectTransform* rect;
    engine::Vec2 to;
    float seconds;
  };
  const Grow grows[] = {{RectOf(btnShare.get()), {1, 1}, kShareGrow},
                        {RectOf(btnCancel.get()), {1, 1}, kCancelGrow},
                        {RectOf(picture), m_PictureScale, kPictureGrow}};
  for (const Grow& g : grows) {
    if (!g.rect) continue;
    // An older tween on the same rect would go on writing its scale and fight the new one.
    if (tweens) tweens->killTarget(g.rect);
    g.rect->setScale({0, 0});
    if (tweens) {
      engine::tweenScale(*tweens, *g.rect, g.to, g.seconds);
    } else {
      // Without a tween service nothing would grow the widget from 0, so it gets its final scale
      // at once.
      g.rect->setScale(g.to);
    }
  }
}

// Deactivating takes the panel off the screen at once, while the delay keeps the component and its
// texture alive for the rest of the click handler.
void LayoutShareImage::Hide() {
  m_Hidden = true;
  gameObject().setActive(false);
  world().destroy(gameObject(), kDestroyDelay);
}

void LayoutShareImage::OnClickShare() {
  Hide();
  // Run from a copy, so the action may replace or clear mOnClickShare while it runs. It comes
  // before the save, so it is called even when there is no picture or the file cannot be written.
  if (auto onShare = mOnClickShare) onShare();
  if (!mTex) {
    engine::console::warning("LayoutShareImage: no picture to share");
    return;
  }
  std::string path;
  // A failed save ends here with a warning, so the share sheet is never opened without a file.
  try {
    path = MyUtils::SaveTextureToFile(mTex->pixels(), SHOT_FILE);
  } catch (const std::exception& e) {
    engine::console::warning(std::string("LayoutShareImage: cannot save the picture: ") + e.what());
    return;
  }
  // Without a share sheet the picture is still saved, and nothing more happens.
  if (platform::ShareSheet* sheet = platform::ShareSheet::Current()) {
    platform::ShareRequest request;
    request.file = path;
    request.mimeType = "image/png";
    sheet->shareFile(request);
  }
}

void LayoutShareImage::OnClickCancel() {
  Hide();
  if (auto onCancel = mOnClickCancel) onCancel();
}

void RegisterLayoutShareImage(engine::ComponentRegistry& registry) {
  registry.add<LayoutShareImage>("LayoutShareImage")
      .field("mImageShare", &LayoutShareImage::mImageShare)
      .field("btnShare", &LayoutShareImage::btnShare)
      .field("btnCancel", &LayoutShareImage::btnCancel);
}

}  // namespace ink
