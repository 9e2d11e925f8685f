// The UIKit scene on screens of every shape (a tall phone with a notch,
// the design canvas, a 3:4 tablet): everything on screen, clear of the
// notch and of each other, drawn in its colours; and one tour, tap by tap,
// through every widget and popup.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/settings/game_setting.h"
#include "app/ui_kit_showcase.h"
#include "engine/components/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "gameplay/camera_fitting.h"
#include "gameplay/game_data_manager.h"
#include "tests/support/engine_fixture.h"
#include "ui/anim_show_ui.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup_message.h"
#include "ui/toast.h"
#include "utils/my_utils.h"

namespace app_test {
namespace {

using engine::Rect;
using engine::Vec2;

// These are scene object names, not captions. Each is looked up under the showcase, so renaming a
// button in the scene makes the look-up fail. The list drives the size and overlap checks, and its
// order matters to nothing.
const char* const kGrid[] = {"BtnMessage", "BtnTwoButtons", "BtnAdMessage", "BtnLoading", "BtnToast",
                             "BtnGuide", "BtnGuideStay", "BtnCount", "BtnHintAdd", "BtnHintSpend",
                             "BtnSlide", "BtnPopCard", "BtnShake", "BtnLoadScene"};

// The name ends up as the suffix of the generated test, so it has to be unique and made of
// letters, digits or underscores. The safe area goes into the engine options as it stands,
// including when it is empty.
struct Screen {
  const char* name;
  int w, h;
  std::optional<Rect> safe;
};

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of
// Screen. A failure then shows the parameter as 1080x2400 instead of raw bytes.
void PrintTo(const Screen& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class UIKitScene : public test::EngineFixture {
 protected:
  // The order matters: the engine boots with the screen's shape, the game's components are
  // registered, and then the scene that uses them is loaded. The function has to return void
  // because ASSERT_NE leaves it without a value.
  void open(const Screen& s) {
    engine::EngineOptions o = defaultOptions();
    o.screenWidth = s.w;
    o.screenHeight = s.h;
    o.safeArea = s.safe;
    boot(o);
    ink::RegisterGameComponents(world().registry());
    loadScene("UIKit");
    showcase = world().findObjectOfType<ink::UIKitShowcase>();
    ASSERT_NE(showcase, nullptr);
  }
  // The search starts at the showcase's object, so it suits widgets of the scene. Popups are
  // reached through their own instance and the loading bar through the world.
  engine::SceneObject& find(std::string_view name) {
    engine::SceneObject* o = ink::MyUtils::getChildGameObject(&showcase->gameObject(), name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  Rect rectOf(std::string_view name) { return rectOf(find(name)); }
  static Rect rectOf(const engine::SceneObject& o) { return o.getComponent<engine::RectTransform>()->screenRect(); }
  static Rect rectOf(const engine::Component* c) { return rectOf(c->gameObject()); }
  static Vec2 middle(Rect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
  // Press and release each get a frame of their own, so the input is handled as two steps. A tap
  // therefore advances the game by two frames, and checks placed right after one see the state at
  // that moment.
  void tap(Vec2 p) {
    world().input().push({engine::InputEvent::Kind::Down, 0, p});
    runFrames(1);
    world().input().push({engine::InputEvent::Kind::Up, 0, p});
    runFrames(1);
  }
  // The rectangle is read when the tap is made. A widget still moving in would be aimed at where
  // it was, which is why the tests let time run before tapping inside a box.
  void tap(std::string_view name) { tap(middle(rectOf(name))); }
  engine::RgbaImage shot() { return engine().render()->renderer().readPixels(); }

  ink::UIKitShowcase* showcase = nullptr;
};

// The slack absorbs fractions of a pixel left by scaling. With an outer edge at 1080, an inner
// edge at 1080.4 passes and one at 1080.6 fails.
bool inside(Rect inner, Rect outer, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}
// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x =
// 100 and one starting at x = 100 give false.
bool overlap(Rect a, Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class UIKitOnScreens : public UIKitScene, public ::testing::WithParamInterface<Screen> {};

TEST_P(UIKitOnScreens, EverythingIsOnScreenClearOfTheNotchAndOfEachOther) {
  const Screen& s = GetParam();
  open(s);
  runFor(0.8);  // the entrances are over
  const Rect safe = world().device().safeArea();
  const Rect header = rectOf("Header"), middleBlock = rectOf("Middle"), footer = rectOf("Footer");
  for (Rect r : {header, middleBlock, footer}) EXPECT_TRUE(inside(r, safe));
  EXPECT_FALSE(overlap(header, middleBlock));
  EXPECT_FALSE(overlap(middleBlock, footer));
  EXPECT_TRUE(inside(rectOf("HintChip"), header));

  std::vector<Rect> buttons;
  for (const char* name : kGrid) buttons.push_back(rectOf(name));
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_TRUE(inside(buttons[i], middleBlock)) << kGrid[i];
    EXPECT_GT(buttons[i].height, 40) << kGrid[i];  // big enough for a finger at every scale
    // Starting at i + 1 compares each pair once and no button with itself: 14 names make 91 pairs.
    for (size_t j = i + 1; j < buttons.size(); ++j) EXPECT_FALSE(overlap(buttons[i], buttons[j])) << kGrid[i] << kGrid[j];
  }
  // Every caption fits its button or switch.
  engine::TextRenderer& text = engine().render()->renderer().text();
  // The width the text would like is held against the width of its rectangle, with one unit of
  // tolerance. Height is not compared.
  for (engine::Text* t : showcase->gameObject().getComponentsInChildren<engine::Text>()) {
    const engine::Vec2 size = t->rectTransform().size();
    EXPECT_LE(t->preferredSize(text).x, size.x + 1) << t->gameObject().name() << " '" << t->text << "'";
  }

  // Drawn in their colours: a coral, a blue, a green and a yellow button;
  // ink in the title; the notebook paper behind.
  const engine::RgbaImage img = shot();
  // Left of the caption, halfway up.
  auto fill = [&](std::string_view name) {
    const Rect r = rectOf(name);
    // For a button of 200 by 80 at (100, 50) the sample is taken at (124, 94): 12% of the width
    // and 55% of the height in from the rectangle's origin.
    return img.atScreen(static_cast<int>(r.x + r.width * 0.12f), static_cast<int>(r.y + r.height * 0.55f));
  };
  const engine::Rgba8 coral = fill("BtnMessage");
  const engine::Rgba8 blue = fill("BtnToast");
  const engine::Rgba8 green = fill("BtnHintAdd");
  // The bounds are loose and look at the channels that tell the hues apart. Low green separates
  // coral from yellow, and low red separates blue and green from the warm buttons, so a slight
  // change of shade still passes.
  EXPECT_GT(coral.r, 200);
  EXPECT_LT(coral.g, 130);
  EXPECT_GT(blue.b, 180);
  EXPECT_LT(blue.r, 110);
  EXPECT_GT(green.g, 150);
  EXPECT_LT(green.r, 140);
  // Counts dark pixels by the red channel alone, which is enough against light paper. More than 5%
  // of the title's area has to be dark: a title of 400 by 100 needs over 2000 such pixels.
  int ink = 0;
  const Rect title = rectOf("Title");
  for (int y = static_cast<int>(title.y); y < static_cast<int>(title.y + title.height); ++y)
    for (int x = static_cast<int>(title.x); x < static_cast<int>(title.x + title.width); ++x)
      ink += img.atScreen(x, y).r < 80 ? 1 : 0;
  EXPECT_GT(ink, static_cast<int>(title.width * title.height * 0.05f));
  // The sample lies 4 pixels past the footer's edge, halfway across the screen, so it needs that
  // strip to be free of widgets.
  const engine::Rgba8 paper = img.atScreen(s.w / 2, static_cast<int>(footer.y + footer.height) + 4);
  EXPECT_GT(paper.r, 200);
  EXPECT_GT(paper.g, 200);

  // The camera shows the whole design width on tall screens, the height on wide ones.
  const auto* fit = world().findObjectOfType<ink::FitCamera>();
  ASSERT_NE(fit, nullptr);
  // The two limits are the design canvas of 640 by 1136 divided by 100. Both must hold on each
  // screen, since the camera may show more than the design but not less; the 1e-3 allows for float
  // rounding.
  EXPECT_GE(fit->widthToBeSeen, 6.4f - 1e-3f);
  EXPECT_GE(fit->heightToBeSeen, 11.36f - 1e-3f);
}

TEST_P(UIKitOnScreens, AMessageBoxFitsTheScreenAndDarkensWhatIsBehindIt) {
  const Screen& s = GetParam();
  open(s);
  runFor(0.5);
  // The point lies within the footer and has to stay outside the message panel, otherwise the
  // second sample would measure the panel and not the darkened scene.
  const Vec2 probe{s.w * 0.5f, rectOf("Footer").y + 30};
  const engine::Rgba8 before = shot().atScreen(static_cast<int>(probe.x), static_cast<int>(probe.y));
  tap("BtnMessage");
  runFor(0.6);
  ink::PopupMessage* box = ink::PopupMessage::instance.get();
  ASSERT_NE(box, nullptr);
  const Rect panel = box->popup->rectTransform().screenRect();
  EXPECT_TRUE(inside(panel, world().device().safeArea()));
  const engine::Rgba8 after = shot().atScreen(static_cast<int>(probe.x), static_cast<int>(probe.y));
  // A relative limit works whatever colour lies at the point: a red value of 240 before has to
  // fall below 168.
  EXPECT_LT(after.r, before.r * 0.7f);  // the veil is down
  EXPECT_EQ(showcase->Status(), "Message shown");
}

// The tall screen's safe area ends at 2268 of 2400, which leaves a band of 132 pixels for the
// notch. The last argument turns each screen's name into the test suffix.
INSTANTIATE_TEST_SUITE_P(Screens, UIKitOnScreens,
                         ::testing::Values(Screen{"TallNotch", 1080, 2400, Rect{0, 0, 1080, 2268}},
                                           Screen{"Design", 640, 1136, std::nullopt},
                                           Screen{"Tablet", 1536, 2048, std::nullopt}),
                         [](const auto& screen) { return std::string(screen.param.name); });

class UIKitTour : public UIKitScene {
 protected:
  // A small classic phone: the same canvas at a third of the pixels, so the
  // tour stays quick.
  void SetUp() override {
    open({"Small", 360, 640, std::nullopt});
    runFor(0.5);
  }
  ink::GameDataManager& data() { return *ink::GameDataManager::getInstance(); }
  // Reads the text on display, while data() reads the stored number. A test that compares both
  // sees whether the chip followed the data.
  std::string chip() { return find("Count").getComponent<engine::Text>()->text; }
};

// The hint count runs through the whole test: it starts at none, two are added, one is spent
// through the box and one through the button. Moving a step changes the status texts expected
// after it.
TEST_F(UIKitTour, MessageBoxesAndHints) {
  tap("BtnMessage");
  runFor(0.5);
  tap(middle(rectOf(ink::PopupMessage::instance->m_BtnMiddle.get())));
  runFor(0.3);
  EXPECT_EQ(showcase->Status(), "Message: Got it");
  EXPECT_FALSE(ink::PopupMessage::instance->IsVisible());

  // The first wait lets the box settle before its right button is located, and the second lets the
  // answer take effect before the status is read.
  auto answerYes = [&] {
    tap("BtnTwoButtons");
    runFor(0.5);
    tap(middle(rectOf(ink::PopupMessage::instance->m_BtnRight.get())));
    runFor(0.3);
  };
  answerYes();
  EXPECT_EQ(showcase->Status(), "Hint: none left");
  tap("BtnHintAdd");
  tap("BtnHintAdd");
  runFor(1.2);
  // The chip is read after the wait and not straight after the taps, so the settled text is
  // compared.
  EXPECT_EQ(chip(), "2");
  answerYes();
  EXPECT_EQ(showcase->Status(), "Hint: spent one");
  tap("BtnHintSpend");
  runFor(1.2);
  EXPECT_EQ(data().m_NumberHint, 0);
  EXPECT_EQ(chip(), "0");

  tap("BtnAdMessage");
  ink::OLPopupMessage* ad = ink::OLPopupMessage::instance.get();
  ASSERT_NE(ad, nullptr);
  EXPECT_TRUE(ad->gameObject().activeInHierarchy());
  // Unlike the message box, this one is tapped with no wait after opening, so its button has to be
  // in place and working within the two frames of the first tap.
  tap(middle(rectOf(ad->m_BtnMiddle.get())));
  EXPECT_EQ(showcase->Status(), "Ad message: OK");

  // The back key presses the open box's button.
  tap("BtnMessage");
  runFor(0.5);
  // The back key is a single event, with no press and release pair as in a tap.
  world().input().push({engine::InputEvent::Kind::Back, 0, {}});
  runFor(0.4);
  EXPECT_EQ(showcase->Status(), "Message: Got it");
}

TEST_F(UIKitTour, TransientTextsLoadingAndCounting) {
  tap("BtnLoading");
  ASSERT_TRUE(ink::OLPopupLoading::instance);
  EXPECT_TRUE(ink::OLPopupLoading::instance->IsShowing());
  tap("BtnToast");  // swallowed: the busy indicator is up
  // No toast has been made before this point, so an empty instance shows that the tap had no
  // effect.
  EXPECT_FALSE(ink::Toast::instance);
  runFor(1.6);
  EXPECT_FALSE(ink::OLPopupLoading::instance->IsShowing());
  EXPECT_EQ(showcase->Status(), "Loading: done");

  tap("BtnToast");
  EXPECT_TRUE(ink::Toast::instance);
  tap("BtnGuide");
  ASSERT_TRUE(ink::GuideText::instance);
  EXPECT_TRUE(ink::GuideText::instance->IsShowing());
  // One wait covers both texts, but they end differently: the guide is hidden and its instance
  // remains, while the toast's instance is empty.
  runFor(3.5);
  EXPECT_FALSE(ink::GuideText::instance->IsShowing());
  EXPECT_FALSE(ink::Toast::instance);
  tap("BtnGuideStay");
  // Four seconds is longer than the 3.5 after which the ordinary guide was gone, so a text still
  // showing has no time limit. The second tap on the same button takes it away.
  runFor(4);
  EXPECT_TRUE(ink::GuideText::instance->IsShowing());
  tap("BtnGuideStay");
  EXPECT_FALSE(ink::GuideText::instance->IsShowing());

  tap("BtnCount");
  runFor(1.2);
  EXPECT_EQ(find("Score").getComponent<engine::Text>()->text, "125");
  EXPECT_EQ(showcase->Status(), "Counted to 125");
}

TEST_F(UIKitTour, EntrancesCameraSwitchesAndSceneLoading) {
  engine::SceneObject& card = find("Card");
  // A copy, so the later slides do not alter the position they are compared with.
  const Vec2 rest = card.getComponent<engine::RectTransform>()->anchoredPosition;
  tap("BtnSlide");  // out to the left, where it came in from
  runFor(0.6);
  EXPECT_LT(card.getComponent<engine::RectTransform>()->anchoredPosition.x, rest.x - 200);
  tap("BtnSlide");
  runFor(0.6);
  // EXPECT_FLOAT_EQ allows just a few units of float rounding, so the card has to land on its
  // resting place and not merely near it.
  EXPECT_FLOAT_EQ(card.getComponent<engine::RectTransform>()->anchoredPosition.x, rest.x);

  engine::SceneObject& badge = find("Badge");
  tap("BtnPopCard");
  // The tap has already run two frames, and the scale still has to be exactly zero: the badge
  // starts from nothing before it grows.
  EXPECT_EQ(badge.transform().localScale().x, 0);
  runFor(0.8);
  EXPECT_FLOAT_EQ(badge.transform().localScale().x, 1);

  tap("BtnShake");
  auto* rig = world().findObjectOfType<ink::CameraControl>(true);
  ASSERT_NE(rig, nullptr);
  EXPECT_TRUE(rig->IsShaking());
  runFor(2);
  EXPECT_FALSE(rig->IsShaking());

  // The current setting is read and not assumed, so the test works from either state. The second
  // tap on the switch puts it back.
  const bool sound = ink::GameSetting::getInstance()->SOUND;
  tap("SwitchSound");
  EXPECT_EQ(ink::GameSetting::getInstance()->SOUND, !sound);
  EXPECT_EQ(showcase->Status(), sound ? "Sound off" : "Sound on");
  tap("SwitchSound");

  tap("BtnLoadScene");
  runFrames(2);
  // The bar has to appear before the switch and be gone by the end. Home may become active while
  // it is still up, hence the separate wait before the last look-up.
  EXPECT_NE(world().find("LoadingBar"), nullptr);
  runFor(0.5);
  EXPECT_EQ(world().activeSceneName(), "Home");
  runFor(0.5);
  EXPECT_EQ(world().find("LoadingBar"), nullptr);
  // and back from the placeholder
  engine::Button* back = world().findObjectOfType<engine::Button>();
  // The first button found in the world is taken as the way back, so Home must not offer another
  // one ahead of it. The helpers that search by name start at the showcase of the scene just left
  // and do not fit here.
  ASSERT_NE(back, nullptr);
  tap(middle(rectOf(back)));
  runFor(0.3);
  EXPECT_EQ(world().activeSceneName(), "UIKit");
}

}  // namespace
}  // namespace app_test
