/*
 * Runs the Showcase scene and a few scenes built in code through whole engine frames, then checks
 * the result in screen pixels and in component state. Places are given in world units and turned
 * into pixels through the main camera, so a case needs a scene with a camera and at least one
 * finished frame before it samples. Scripted touches are fed just before each frame, so that frame
 * sees them. The cases for screenshots, sound and tweens step engine time and compare it with the
 * lengths they set up themselves.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/animation_state.h"
#include "engine/audio/audio_device.h"
#include "engine/components/audio_source.h"
#include "engine/components/render_system.h"
#include "engine/components/skeleton_animation.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/input_script.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

class Showcase : public test::EngineFixture {
 protected:
  // Projects a point on the plane z = 0. The main camera must exist, as it is used without a
  // check.
  Vec2 toScreen(Vec2 worldPoint) {
    Vec3 s = world().mainCamera()->worldToScreenPoint({worldPoint.x, worldPoint.y, 0});
    return {s.x, s.y};
  }
  // Compares each colour channel on its own and leaves alpha out. The tolerance takes up small
  // rounding and blending differences.
  bool near(test::EngineFixture::Pixel p, int r, int g, int b, int tol = 12) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
  }
};

TEST_F(Showcase, DrawsItsPictureAtKnownPlaces) {
  loadScene("Showcase");
  runFrames(2);
  ASSERT_NE(world().mainCamera(), nullptr);
  Vec2 sun = toScreen({-1.6f, 3.6f});
  EXPECT_TRUE(near(pixelAt(int(sun.x), int(sun.y)), 0xF2, 0xB3, 0x3D)) << "the sun's centre";
  // 0.75 units right of the sun's centre lies in the gap before the halo, so the paper must show
  // through; a halo drawn as a filled disc would fail here.
  Vec2 ringHole = toScreen({-1.6f + 0.75f, 3.6f});
  EXPECT_TRUE(near(pixelAt(int(ringHole.x), int(ringHole.y)), 0xFF, 0xFD, 0xF7)) << "between the sun and its halo";
  EXPECT_TRUE(near(pixelAt(5, 5), 0xF4, 0xEB, 0xDC)) << "the camera's background outside the paper";
  Vec2 hill = toScreen({0.7f, -1.5f});
  EXPECT_TRUE(near(pixelAt(int(hill.x), int(hill.y)), 0x7F, 0xB0, 0x69)) << "inside the hills";
  // This point is within the outline's bounds but outside the shape itself. A fill that treats the
  // polygon as convex would cover it.
  Vec2 notch = toScreen({-0.6f, -1.2f});
  EXPECT_FALSE(near(pixelAt(int(notch.x), int(notch.y)), 0x7F, 0xB0, 0x69)) << "a concave notch stays empty";
}

TEST_F(Showcase, TheTrailFollowsScriptedTouchesAndTheBouncerTweens) {
  loadScene("Showcase");
  std::string error;
  auto script = InputScript::parse(R"({"t": 0.2, "touch": "down", "wx": -2.0, "wy": -4.5}
{"t": 0.3, "touch": "move", "wx": 0.0, "wy": -4.5}
{"t": 0.4, "touch": "move", "wx": 2.0, "wy": -4.5}
{"t": 0.5, "touch": "up", "wx": 2.0, "wy": -4.5})", &error);
  ASSERT_TRUE(script) << error;
  SceneObject* bouncer = world().find("Bouncer");
  ASSERT_NE(bouncer, nullptr);
  const float startX = bouncer->transform().position().x;
  // Feeding comes before frame(), so a touch that is due is handled in the same step. The 60
  // frames make up the 1.0 s the bouncer's sequence needs.
  for (int i = 0; i < 60; ++i) {
    script->feed(world());
    engine().frame();
  }
  auto* line = world().find("Trail")->getComponent<LineRenderer>();
  ASSERT_GE(line->positionCount(), 3);
  // x = 1 is halfway between the touches at 0 and 2, so this samples the line joining two points
  // and not a point itself.
  Vec2 mid = toScreen({1.0f, -4.5f});
  test::EngineFixture::Pixel p = pixelAt(int(mid.x), int(mid.y));
  // The limit is 480 for the three channels together, while the paper colour 0xFF, 0xFD, 0xF7 adds
  // up to 755.
  EXPECT_LT(p.r + p.g + p.b, 3 * 0xA0) << "the drawn trail is dark on the paper";
  // Sequence: 0.5 s grow, then 0.5 s move right by 3: at 1.0 s it has arrived.
  EXPECT_NEAR(bouncer->transform().position().x, startX + 3.0f, 0.06f);
}

TEST_F(Showcase, FlagLoopsItsAfterAnimation) {
  loadScene("Showcase");
  auto* flag = world().find("Flag")->getComponent<SkeletonAnimation>();
  ASSERT_TRUE(flag && flag->valid());
  ASSERT_NE(flag->findAnimation("after"), nullptr);
  EXPECT_EQ(flag->findAnimation("nope"), nullptr);
  // 3 s is more than two rounds of the 1.2 s animation, so an entry that did not loop would be
  // past its end by now.
  runFor(3.0);
  auto entry = flag->state()->current(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->animation().name, "after");
}

// The cloth and its tip are two polygons on two bones that bend at a hinge
// on the cloth's top corner; the tip reaches back under the cloth, so the
// joint never opens a light seam whichever way the tip turns.
TEST_F(Showcase, TheFlagShowsNoSeamWhereItsTipBends) {
  loadScene("Showcase");
  SceneObject* flagObject = world().find("Flag");
  auto* flag = flagObject->getComponent<SkeletonAnimation>();
  ASSERT_TRUE(flag && flag->skeleton());
  const anim::SkeletonData& data = flag->skeleton()->data();
  const int cloth = data.findBone("cloth"), tip = data.findBone("clothTip");
  // Both indices are cast to size_t further down, where a negative one would become a huge index.
  // Hence ASSERT and not EXPECT.
  ASSERT_GE(cloth, 0);
  ASSERT_GE(tip, 0);
  int gaps = 0;
  for (int frame = 0; frame < 75; frame += 3) {  // one 1.2 s loop of "after" and a little more
    runFrames(3);
    // The object transform, the bone transforms and the picture are all read after the same frame.
    // Mixing frames would put the sample points beside the joint while the flag moves.
    const Affine2 toWorld = flagObject->transform().localToWorld2D();
    const auto bones = flag->skeleton()->worldTransforms();
    const RgbaImage screen = engine().render()->readPixels();
    // The samples stop short of both ends of the joint, where a pixel could fall on the flag's
    // outline.
    for (float s = 0.03f; s < 0.98f; s += 0.05f) {
      // Halfway between the cloth's right edge and the tip's left edge, a
      // fraction s down from the hinge.
      const Vec2 a = toWorld.apply(bones[static_cast<size_t>(cloth)].apply({0.6f, 0.02f - 0.6f * s}));
      // Each point is given in its own bone's space. At s = 0.5 the cloth gives (0.6, -0.28) and
      // the tip (0, -0.3); once both are in the world, their midpoint is where a seam would open.
      const Vec2 b = toWorld.apply(bones[static_cast<size_t>(tip)].apply({0.0f, -0.6f * s}));
      const Vec2 p = toScreen((a + b) * 0.5f);
      const Rgba8 c = screen.atScreen(int(p.x), int(p.y));
      if (!near({c.r, c.g, c.b, c.a}, 0xD0, 0x40, 0x40)) ++gaps;
    }
  }
  EXPECT_EQ(gaps, 0);
}

TEST_F(Showcase, ScreenshotFlagWritesAPng) {
  auto o = defaultOptions();
  o.scene = "Showcase";
  const auto file = dataDir() / "shots" / "a.png";
  // Due at 0.5 s although the run ends at 0.2 s. The shots folder is not made here either, so
  // writing the picture has to create it.
  o.screenshots.push_back({file, 0.5});
  o.seconds = 0.2;
  boot(o);
  ASSERT_TRUE(engine().loadFirstScene());
  engine().run();
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips the
  // first byte.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG") << "written, although past --seconds";
}

TEST_F(Showcase, ScreenshotAtTheEndOfARunIsTakenWhenNoFrameLandsOnIt) {
  auto o = defaultOptions();
  o.scene = "Showcase";
  const auto file = dataDir() / "shots" / "end.png";
  o.screenshots.push_back({file, 1.0});
  o.seconds = 1.0;
  o.fixedDt = 0.3;  // frames at 0, 0.3, 0.6 and 0.9 s: none at 1.0
  boot(o);
  ASSERT_TRUE(engine().loadFirstScene());
  engine().run();
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(Showcase, AudioSourcePlaysOnTheSilentDevice) {
  // A 0.5 s clip made on the spot.
  const auto wav = dataDir() / "res" / "Audio" / "beep.wav";
  std::filesystem::create_directories(wav.parent_path());
  {
    const int rate = 22050, frames = rate / 2;
    std::ofstream out(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The sizes follow from 11025 mono frames of 2 bytes: 22050 bytes of data, and 36 more for the
    // RIFF size, which counts everything after its own field. The byte rate is the rate times 2,
    // and the block size is 2.
    out.write("RIFF", 4); u32(36 + frames * 2); out.write("WAVEfmt ", 8); u32(16); u16(1); u16(1);
    u32(rate); u32(rate * 2); u16(2); u16(16); out.write("data", 4); u32(frames * 2);
    // A square wave that flips every 20 frames. The cast keeps the bit pattern of -3000, which a
    // reader of signed 16-bit samples gets back.
    for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i / 20) % 2 ? 3000 : -3000));
  }
  auto o = defaultOptions();
  o.resourcesDir = dataDir() / "res";
  boot(o);
  auto& src = world().createObject("speaker").addComponent<AudioSource>();
  src.clip = "Audio/beep";
  src.play();
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.clipLength(), 0.5, 1e-3);
  // 0.3 s is inside the 0.5 s clip; the next 0.4 s bring it to 0.7 s, past the end. The loop later
  // runs 1.2 s, more than two rounds.
  runFor(0.3);
  EXPECT_TRUE(src.isPlaying());
  runFor(0.4);
  EXPECT_FALSE(src.isPlaying());
  src.loop = true;
  src.play();
  runFor(1.2);
  EXPECT_TRUE(src.isPlaying()) << "a loop keeps playing";
  src.gameObject().setActive(false);
  EXPECT_FALSE(src.isPlaying()) << "disabling stops it";
}

#include "engine/components/component_tweens.h"

TEST_F(Showcase, ShorthandTweensMoveFadeAndStopWithTheirTarget) {
  auto& tweens = engine().tweens();
  auto& o = world().createObject("dot");
  auto& sprite = o.addComponent<SpriteRenderer>();
  // Linear easing makes the halfway value easy to state: 0.25 s of 0.5 s gives x = 1. The speed is
  // 4 units a second, so starting one frame of 1/60 s late costs about 0.067, which the tolerance
  // of 0.08 allows.
  tweenPosition(tweens, o, {2, 0, 0}, 0.5f).ease(Ease::Linear);
  tweenAlpha(tweens, sprite, 0.0f, 0.5f);
  runFor(0.25);
  EXPECT_NEAR(o.transform().position().x, 1.0f, 0.08f) << "a tween starts with the next frame";
  runFor(0.3);
  EXPECT_FLOAT_EQ(o.transform().position().x, 2.0f);
  EXPECT_FLOAT_EQ(sprite.color.a, 0.0f);
  // The id ties the tween to the object. The object is destroyed 0.2 s into a tween of 1 s, so a
  // count of 0 afterwards cannot come from the tween simply finishing.
  tweenScale(tweens, o, {3, 3, 1}, 1.0f).id(TweenId::of(o));
  runFor(0.2);
  world().destroyImmediate(o);
  runFor(0.2);
  EXPECT_EQ(tweens.count(), 0) << "a tween whose target is gone stops";
}

TEST_F(Showcase, TextMeshDrawsInTheWorld) {
  auto& cam = world().createObject("cam");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>().backgroundColor = Color::black();
  auto& label = world().createObject("label").addComponent<TextMesh>();
  label.text = "7";
  label.size = 1.0f;
  runFrames(1);
  const RgbaImage screen = engine().render()->readPixels();  // once: each pixelAt reads the whole screen
  int lit = 0;
  // Looks at every second pixel of a 100 by 100 square around the centre. The limit of 20 is low
  // on purpose, so the test does not hang on the exact outline of the digit.
  for (int y = 518; y < 618; y += 2)
    for (int x = 270; x < 370; x += 2) lit += screen.atScreen(x, y).r > 128;
  EXPECT_GT(lit, 20) << "the digit shows around the screen centre";
}

#include "engine/ui/text.h"

TEST_F(Showcase, TheButtonCountsTapsAndItsTouchDrawsNoTrail) {
  loadScene("Showcase");
  runFrames(1);
  SceneObject* label = world().find("UI/TapButton/Label");
  ASSERT_NE(label, nullptr);
  auto* text = label->getComponent<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Tap me");
  // The button sits at the bottom centre, 110..206 canvas units up (scale 1 at 640 wide).
  std::string error;
  // Two touches in screen pixels, both starting on the button. The first one drifts by 10 pixels
  // each way before it lifts and must still count as a tap.
  auto script = InputScript::parse(R"({"t": 0.1, "touch": "down", "x": 320, "y": 150}
{"t": 0.2, "touch": "move", "x": 330, "y": 160}
{"t": 0.3, "touch": "up", "x": 330, "y": 160}
{"t": 0.5, "touch": "down", "x": 320, "y": 150}
{"t": 0.6, "touch": "up", "x": 320, "y": 150})", &error);
  ASSERT_TRUE(script) << error;
  // The loop runs past the last event at 0.6 s, so both taps are handled before the label is read.
  for (int i = 0; i < 50; ++i) {
    script->feed(world());
    engine().frame();
  }
  EXPECT_EQ(text->text, "Taps: 2");
  auto* trail = world().find("Trail")->getComponent<LineRenderer>();
  EXPECT_EQ(trail->positionCount(), 0) << "a touch that began on the button is the UI's";
  Vec2 centre{320, 158};
  // 158 is the middle of 110..206. Going 130 pixels left of the centre samples the face beside the
  // label, so the letters do not disturb the colour.
  auto p = pixelAt(int(centre.x) - 130, int(centre.y));
  EXPECT_TRUE(near(p, 0xE8, 0x4A, 0x5F, 30)) << "the button's face";
}
