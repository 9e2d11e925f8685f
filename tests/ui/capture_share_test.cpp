// ScreenCapture and LayoutShareImage: what the screen read-back holds, one
// capture per request, the share panel's entrance, and what sharing leaves
// in the data folder (the picture in the image cache, the share sheet's
// copy and record).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/components/render_system.h"
#include "engine/render/renderer.h"
#include "platform/share_sheet.h"
#include "tests/ui/ui_kit_fixture.h"
#include "ui/layout_share_image.h"
#include "ui/screen_capture.h"

namespace ui_kit_test {
namespace {

namespace fs = std::filesystem;
using ink::LayoutShareImage;
using ink::ScreenCapture;
using ink::Texture2D;
using ink::TexturePtr;

// Reads a file holding one JSON value per line and skips empty lines. A malformed line makes
// parse() throw, which fails the test that called it.
std::vector<nlohmann::json> readLines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(test::readFile(file));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

class CaptureShareTest : public UiKitFixture {
 protected:
  // A full-screen image of one colour on a canvas.
  void fillScreen(engine::Color color) {
    // The image is parented to a canvas and stretched over it, so the colour reaches the centre of
    // the screen, where the capture test samples it.
    engine::SceneObject& canvas = world().createObject("Backdrop");
    canvas.addComponent<engine::Canvas>();
    engine::SceneObject& o = world().createObject("Fill");
    o.transform().setParent(&canvas.transform(), false);
    o.addComponent<engine::RectTransform>().stretch();
    o.addComponent<engine::Image>().color = color;
  }
  // A texture with a mark in one corner, so a flipped or shifted copy shows.
  static TexturePtr marked(int w, int h, engine::Rgba8 fill) {
    engine::RgbaImage pixels = engine::RgbaImage::filled(w, h, fill);
    pixels.set(0, 0, {255, 255, 255, 255});
    return Texture2D::Create(std::move(pixels));
  }
  engine::SceneObject& child(LayoutShareImage& panel, const char* path) {
    engine::Transform* t = panel.gameObject().transform().find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->gameObject();
  }
  // Sharing leaves files in two places: ScreenShot.png here, and in the share folder the numbered
  // copies together with shares.jsonl.
  fs::path cache() const { return dataDir() / "CachedImages"; }
  fs::path share() const { return dataDir() / "share"; }
};

TEST_F(CaptureShareTest, TheCaptureHoldsTheFrameAsDrawnAndOneCaptureAnswersTheLatestRequest) {
  fillScreen(engine::Color{0.2f, 0.6f, 1.0f, 1.0f});
  runFrames(1);
  ScreenCapture* capture = ScreenCapture::getInstance();
  ASSERT_NE(capture, nullptr);
  std::vector<std::string> answers;
  TexturePtr shot;
  // Both requests come before a frame is drawn. The second replaces the first, whose callback is
  // then never called, not even with an empty texture.
  capture->CaptureScreen([&](TexturePtr) { answers.push_back("first"); });
  capture->CaptureScreen([&](TexturePtr t) {
    answers.push_back("second");
    shot = std::move(t);
  });
  EXPECT_TRUE(answers.empty()) << "nothing until the frame is drawn";
  // The answer arrives while this frame is run, so code that needs the picture must wait in the
  // callback.
  runFrames(1);
  EXPECT_EQ(answers, std::vector<std::string>{"second"});
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), engine().options().screenWidth);
  EXPECT_EQ(shot->height(), engine().options().screenHeight);
  const engine::Rgba8 centre = shot->pixels().at(shot->width() / 2, shot->height() / 2);
  // 0.2 * 255 = 51 and 0.6 * 255 = 153; the tolerance of 2 leaves room for rounding in the drawing
  // and the read-back.
  EXPECT_NEAR(centre.r, 51, 2);
  EXPECT_NEAR(centre.g, 153, 2);
  EXPECT_EQ(centre.b, 255);
  EXPECT_EQ(centre.a, 255) << "opaque";
  // Further frames must not call the answered callback again.
  runFrames(2);
  EXPECT_EQ(answers.size(), 1u) << "one capture, one answer";

  // Another request later takes another capture.
  capture->CaptureScreen([&](TexturePtr) { answers.push_back("third"); });
  runFrames(1);
  EXPECT_EQ(answers.back(), "third");

  // A destroyed instance is made afresh.
  world().destroyImmediate(capture->gameObject());
  // The old pointer dangles after the destruction, so the instance has to be fetched again. A
  // second call then returns this same object and makes no further one.
  ScreenCapture* again = ScreenCapture::getInstance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->gameObject().name(), "ScreenCapture");
  EXPECT_EQ(ScreenCapture::getInstance(), again);
}

TEST_F(CaptureShareTest, ThePanelShowsThePictureAndGrowsItsWidgetsOnGameTime) {
  TexturePtr tex = marked(64, 40, {200, 30, 60, 255});
  LayoutShareImage* panel = LayoutShareImage::showLayoutShare(tex, nullptr, nullptr);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->mImageShare && panel->btnShare && panel->btnCancel) << "the template's widgets";
  engine::Image& picture = *panel->mImageShare.get();
  // The sprite finds the picture through the texture's name, used as its path.
  EXPECT_EQ(picture.sprite.path, tex->name());
  EXPECT_EQ(picture.sprite.region.width, 0) << "the whole texture";
  EXPECT_EQ(picture.sprite.pivot.x, 0.5f);
  engine::SceneObject& share = panel->btnShare.get()->gameObject();
  engine::SceneObject& cancel = panel->btnCancel.get()->gameObject();
  const float pictureScale = 1;  // as the template has it
  // All three widgets start at scale 0, so a panel that has just been opened has nothing to tap
  // yet.
  EXPECT_EQ(scaleX(share), 0);
  EXPECT_EQ(scaleX(cancel), 0);
  EXPECT_EQ(scaleX(picture.gameObject()), 0);

  world().setTimeScale(0);  // game time: nothing grows while it stands still
  runFor(0.3);
  EXPECT_EQ(scaleX(share), 0);
  world().setTimeScale(1);
  // The widgets grow one after the other: at 0.45 s of game time the picture is full size, the
  // share button is past half and the cancel button is still growing. The 0.4 s that follow bring
  // both buttons to full size.
  runFor(0.45);
  EXPECT_FLOAT_EQ(scaleX(picture.gameObject()), pictureScale);
  EXPECT_GT(scaleX(share), 0.5f);
  EXPECT_LT(scaleX(cancel), 1);
  runFor(0.4);
  EXPECT_FLOAT_EQ(scaleX(share), 1);
  EXPECT_FLOAT_EQ(scaleX(cancel), 1);

  // The drawn panel shows the picture (red) in its frame.
  runFrames(1);
  const engine::Rect r = picture.rectTransform().screenRect();
  // Samples the middle of the picture, far from the white corner mark. The fill is (200, 30, 60),
  // so the limits of 150 and 80 tell it from other colours while allowing for scaling and
  // blending.
  const auto px = pixelAt(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
  EXPECT_GT(px.r, 150);
  EXPECT_LT(px.g, 80);
  // INK_SHOT_DIR=docs/screenshots: the documentation's picture, a capture of the UI kit's scene shared.
  if (const char* out = std::getenv("INK_SHOT_DIR")) {
    // The open panel goes first, so that it is not part of the scene that gets captured.
    world().destroyImmediate(panel->gameObject());
    loadScene("UIKit");
    runFor(1);
    // The panel opens from within the capture's callback, during the next frame. The second that
    // follows lets its widgets finish growing before the screenshot is saved.
    ScreenCapture::getInstance()->CaptureScreen([](TexturePtr shot) { LayoutShareImage::showLayoutShare(shot, nullptr, nullptr); });
    runFor(1);
    world().service<engine::RenderSystem>()->saveScreenshot(fs::path(out) / "layout_share_image.png");
  }
}

TEST_F(CaptureShareTest, ShareSavesThePictureHandsItToTheSheetAndClosesThePanel) {
  int shared = 0, cancelled = 0;
  TexturePtr first = marked(32, 20, {10, 200, 40, 255});
  LayoutShareImage* panel = LayoutShareImage::showLayoutShare(first, [&] { ++shared; }, [&] { ++cancelled; });
  ASSERT_NE(panel, nullptr);
  // The buttons need about 0.85 s to grow from scale 0, so the tap waits until they have their
  // full size.
  runFor(1);
  // The handle turns false once the panel is destroyed, which a raw pointer cannot show. From the
  // tap on, the test reaches the panel through it alone.
  const engine::Handle<LayoutShareImage> handle(panel);
  tap(panel->btnShare.get()->gameObject());
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(cancelled, 0);
  ASSERT_TRUE(handle);
  // Hidden and destroyed are separate steps: the panel is inactive right after the tap, but its
  // object lives on for a while.
  EXPECT_FALSE(handle->gameObject().activeSelf()) << "hidden at once";

  const fs::path shot = cache() / "ScreenShot.png";
  // PNG is lossless, so the saved pixels must equal the texture's exactly, corner mark included.
  EXPECT_EQ(engine::loadPngImage(shot).pixels, first->pixels().pixels);
  EXPECT_EQ(engine::loadPngImage(share() / "1-ScreenShot.png").pixels, first->pixels().pixels);
  auto lines = readLines(share() / "shares.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["outcome"], "shared");
  EXPECT_EQ(lines[0]["mime"], "image/png");
  // The record names the cached picture by its full path but the sheet's copy by file name alone.
  EXPECT_EQ(lines[0]["source"], shot.string());
  EXPECT_EQ(lines[0]["file"], "1-ScreenShot.png");

  // The two waits lie on either side of the 3 s delay: at 2.9 s the object still exists, at 3.1 s
  // it is gone.
  runFor(2.9);
  EXPECT_TRUE(handle) << "the object goes 3 s later";
  runFor(0.2);
  EXPECT_FALSE(handle);

  // The next share replaces ScreenShot.png; the sheet keeps both copies.
  TexturePtr second = marked(12, 30, {90, 10, 200, 255});
  // Calls the click handler directly, so no time is needed for the buttons to grow. Null callbacks
  // are accepted here.
  LayoutShareImage::showLayoutShare(second, nullptr, nullptr)->OnClickShare();
  EXPECT_EQ(engine::loadPngImage(shot).pixels, second->pixels().pixels);
  // The number in front of the name keeps the copies apart: the first still holds the first
  // picture although ScreenShot.png has been overwritten. The record gains a line per share in the
  // same way.
  EXPECT_EQ(engine::loadPngImage(share() / "1-ScreenShot.png").pixels, first->pixels().pixels);
  EXPECT_EQ(engine::loadPngImage(share() / "2-ScreenShot.png").pixels, second->pixels().pixels);
  EXPECT_EQ(readLines(share() / "shares.jsonl").size(), 2u);
}

TEST_F(CaptureShareTest, CancelAndTheBackKeyCloseThePanelWithoutSharing) {
  int shared = 0, cancelled = 0;
  LayoutShareImage* panel =
      LayoutShareImage::showLayoutShare(marked(8, 8, {1, 2, 3, 255}), [&] { ++shared; }, [&] { ++cancelled; });
  runFor(1);
  tap(panel->btnCancel.get()->gameObject());
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(shared, 0);
  EXPECT_FALSE(fs::exists(cache() / "ScreenShot.png"));
  // Cancelling stops before anything is written, so even the share folder is not created.
  EXPECT_FALSE(fs::exists(share()));

  // The counters carry on from the first panel: the back key must raise cancelled from 1 to 2 and
  // leave shared at 0.
  LayoutShareImage* byKey = LayoutShareImage::showLayoutShare(marked(8, 8, {1, 2, 3, 255}), [&] { ++shared; },
                                                              [&] { ++cancelled; });
  runFor(1);
  world().input().push({engine::InputEvent::Kind::Back, 0, {}});
  // The back event is only queued by push(); it takes a frame for the panel to see it.
  runFrames(1);
  EXPECT_EQ(cancelled, 2);
  EXPECT_TRUE(byKey->hidden());
  EXPECT_EQ(shared, 0);

  // Touches do not reach what lies under the open panel.
  int below = 0;
  sceneButton(below);
  LayoutShareImage* next = LayoutShareImage::showLayoutShare(marked(8, 8, {1, 2, 3, 255}), nullptr, nullptr);
  runFor(1);
  // Taps near the screen's corner, away from the panel's buttons. The touch must neither reach the
  // button underneath nor close the panel.
  tap(engine::Vec2{5, 5});
  EXPECT_EQ(below, 0);
  EXPECT_TRUE(next->gameObject().activeSelf());
}

TEST_F(CaptureShareTest, WithoutItsTemplateTheBarePanelStillShares) {
  test::TempDir empty("ink-no-res");
  engine::EngineOptions o = defaultOptions();
  // The resources folder is empty, so the panel's template cannot be found. The engine is booted
  // again with these options before the panel is opened.
  o.resourcesDir = empty.path();
  boot(o);
  registerKit();
  console().clear();
  int shared = 0;
  LayoutShareImage* panel = LayoutShareImage::showLayoutShare(marked(6, 4, {5, 5, 5, 255}), [&] { ++shared; }, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->gameObject().name(), "LayoutShareImage");
  EXPECT_FALSE(panel->mImageShare);
  // Without the template there are no child objects and no picture widget, hence no button to tap;
  // the handler is called directly instead.
  EXPECT_EQ(panel->gameObject().transform().childCount(), 0u);
  panel->OnClickShare();
  EXPECT_EQ(shared, 1);
  EXPECT_TRUE(fs::exists(cache() / "ScreenShot.png"));
  EXPECT_TRUE(fs::exists(share() / "1-ScreenShot.png"));
}

TEST_F(CaptureShareTest, TheSandboxDecidesWhatThePersonDoesWithTheSheet) {
  // A sheet made with "cancelled" settings: the picture is saved, nothing is copied.
  platform::PlatformSettings settings;
  settings.sandbox = platform::Sandbox::parse(R"({"share": {"outcome": "cancelled"}})");
  // Must be set before the share click, since that is when the outcome is decided.
  world().setService<platform::PlatformSettings>(&settings);
  LayoutShareImage::showLayoutShare(marked(6, 4, {5, 5, 5, 255}), nullptr, nullptr)->OnClickShare();
  EXPECT_TRUE(fs::exists(cache() / "ScreenShot.png"));
  auto lines = readLines(share() / "shares.jsonl");
  // A cancelled share is still recorded, so the number of lines counts attempts, not successes;
  // only the numbered copy is left out.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["outcome"], "cancelled");
  EXPECT_FALSE(fs::exists(share() / "1-ScreenShot.png"));
  // The settings are a local variable and the world keeps a pointer to them, so the service is
  // taken out before they go out of scope.
  world().setService<platform::PlatformSettings>(nullptr);
}

}  // namespace
}  // namespace ui_kit_test
