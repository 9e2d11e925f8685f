// The art generator: the committed assets are what it makes, each loads in
// the engine with the animations the game plays, loops join up, the
// hand-offs between animations are seamless, and sizes and origins are
// where the scenes will rely on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/components/skeleton_animation.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/skeleton_graphic.h"
#include "tests/support/engine_fixture.h"
#include "tools/art/art_tool.h"
#include "tools/art/catalogue.h"
#include "tools/art/inspect.h"
#include "tools/common/asset_files.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using namespace ink::art;

const fs::path kResources = fs::path(INK_SOURCE_DIR) / "resources";

std::shared_ptr<const engine::anim::SkeletonData> committed(const std::string& name) {
  const ArtAsset* asset = FindArt(name);
  if (!asset) return nullptr;
  auto r = engine::anim::SkeletonData::loadFile(kResources / (asset->resourcePath + ".json"));
  EXPECT_TRUE(r) << r.error;
  return r.data;
}

TEST(ArtAssets, CommittedFilesAreWhatTheGeneratorMakes) {
  ASSERT_EQ(ArtCatalogue().size(), 6u);
  for (const ArtAsset& asset : ArtCatalogue()) {
    const fs::path file = kResources / (asset.resourcePath + ".json");
    const std::optional<std::string> text = ink::tools::ReadFileText(file);
    ASSERT_TRUE(text) << file << " is missing";
    EXPECT_TRUE(*text == AssetText(asset)) << file << " differs from the generator: run inktrail-art generate";
  }
}

TEST(ArtAssets, EachLoadsWithTheAnimationsTheGamePlays) {
  struct Case {
    const char* asset;
    const char* animation;
    float minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"hint_button", "idle", 1.5f, 4}, {"hint_button", "focus", 0.6f, 1.6f},
      {"pointing_hand", "idle", 1, 2},  {"pointing_hand", "tap", 0.6f, 1.4f},
      {"hint_pointer", "bob", 0.6f, 1.4f},
      {"congrats_mascot", "go_in", 0.55f, 0.65f}, {"congrats_mascot", "clap", 0.5f, 1.5f},
      {"congrats_mascot", "go_out", 0.35f, 0.45f},
      {"confetti", "burst", 1.5f, 2.5f},
  };
  for (const Case& c : cases) {
    auto data = committed(c.asset);
    ASSERT_TRUE(data) << c.asset;
    const engine::anim::Animation* a = data->findAnimation(c.animation);
    ASSERT_TRUE(a) << c.asset << " has no \"" << c.animation << "\"";
    EXPECT_GE(a->duration, c.minSeconds) << c.asset << " " << c.animation;
    EXPECT_LE(a->duration, c.maxSeconds) << c.asset << " " << c.animation;
  }
  // Every animation a scene relies on is listed in the catalogue, and only those exist.
  for (const ArtAsset& asset : ArtCatalogue()) {
    if (asset.shown == Shown::Template) continue;
    auto data = committed(asset.name);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->animations().size(), asset.clips.size()) << asset.name;
  }
}

TEST(ArtAssets, LoopsJoinUpAndHandOffsAreSeamless) {
  for (const ArtAsset& asset : ArtCatalogue()) {
    if (asset.shown == Shown::Template) continue;
    auto data = committed(asset.name);
    ASSERT_TRUE(data);
    for (const ArtAsset::Clip& clip : asset.clips) {
      if (!clip.loop) continue;
      const float d = data->findAnimation(clip.name)->duration;
      // The pose just before the loop ends is (nearly) the pose it starts with.
      EXPECT_LT(PoseDifference(*PoseAt(data, clip.name, false, 0), *PoseAt(data, clip.name, false, d)), 0.02f)
          << asset.name << " " << clip.name << " jumps where it loops";
    }
  }
  // The mascot: "go_in" ends where "clap" begins, so the queued loop takes
  // over without a jump; "go_out" ends with nothing on screen.
  auto mascot = committed("congrats_mascot");
  const float in = mascot->findAnimation("go_in")->duration, out = mascot->findAnimation("go_out")->duration;
  EXPECT_LT(PoseDifference(*PoseAt(mascot, "go_in", false, in), *PoseAt(mascot, "clap", true, 0)), 0.01f);
  EXPECT_LT(PoseDifference(*PoseAt(mascot, "go_in", false, in), *PoseAt(mascot, "", false, 0)), 0.01f)
      << "the rest pose (a template before it plays) should be the standing pose";
  EXPECT_TRUE(DrawnBox(*PoseAt(mascot, "go_out", false, out)).empty());
  EXPECT_TRUE(DrawnBox(*PoseAt(mascot, "go_in", false, 0)).empty()) << "it fades in from nothing";
  // The confetti: nothing at rest or once the burst is over; pieces everywhere in between.
  auto confetti = committed("confetti");
  EXPECT_TRUE(DrawnBox(*PoseAt(confetti, "", false, 0)).empty());
  EXPECT_TRUE(DrawnBox(*PoseAt(confetti, "burst", false, 2.4f)).empty());
  const Box mid = DrawnBox(*PoseAt(confetti, "burst", false, 0.6f));
  EXPECT_GT(mid.size().x, 4.0f);
  EXPECT_GT(mid.size().y, 1.5f);
  // The hint button's sunburst and sparkles belong to "focus" only.
  auto button = committed("hint_button");
  EXPECT_LT(PoseDifference(*PoseAt(button, "", false, 0), *PoseAt(button, "idle", true, 0)), 0.5f);
  const Box idle = AnimationBox(button, "idle", true), focus = AnimationBox(button, "focus", true);
  EXPECT_GT(focus.size().x, idle.size().x + 0.05f) << "focus should reach further than idle";
}

TEST(ArtAssets, SizesAndOriginsAreWhereTheScenesPlaceThem) {
  // The hint button: about 120 x 120 canvas pixels around its centre.
  const Box button = DrawnBox(*PoseAt(committed("hint_button"), "", false, 0));
  for (float edge : {button.lo.x, button.lo.y, -button.hi.x, -button.hi.y}) {
    EXPECT_LT(edge, -0.5f);
    EXPECT_GT(edge, -0.65f);
  }
  EXPECT_LT(AnimationBox(committed("hint_button"), "focus", true).size().x, 1.4f);

  // The pointing hand: its index fingertip is the origin, in every frame of
  // "idle" (which plays while the hand moves between points), and the hand
  // lies below and to the right of it.
  auto hand = committed("pointing_hand");
  const int finger = hand->findSlot("skin1");
  ASSERT_GE(finger, 0);
  for (float t = 0; t < 1.6f; t += 0.1f) {
    auto pose = PoseAt(hand, "idle", true, t);
    for (const engine::anim::DrawItem& item : pose->drawItems()) {
      if (item.slot != finger) continue;
      const auto* rect = std::get_if<engine::RoundedRectShape>(item.attachment->shape());
      ASSERT_TRUE(rect);
      const Vec2 tip = item.world.apply({0, rect->size.y / 2});
      EXPECT_LT(tip.magnitude(), 0.03f) << "at " << t << " s the fingertip is at " << tip.x << ", " << tip.y;
    }
  }
  const Box handBox = DrawnBox(*PoseAt(hand, "", false, 0));
  EXPECT_GT(handBox.lo.x, -0.3f);
  EXPECT_LT(handBox.hi.y, 0.25f);
  EXPECT_GT(handBox.size().y, 1.0f);

  // The pointer: its tip is the origin and the arrow comes from the upper
  // left; nothing but its soft shadow reaches past the tip, even as it bobs.
  auto pointer = committed("hint_pointer");
  const Box bob = AnimationBox(pointer, "bob", true);
  EXPECT_LT(bob.hi.x, 0.07f);
  EXPECT_GT(bob.lo.y, -0.15f);
  EXPECT_LT(bob.lo.x, -1.0f);
  EXPECT_GT(bob.hi.y, 1.0f);

  // The mascot stands on its origin, about 2.3 units wide and 2.45 tall.
  const Box mascot = DrawnBox(*PoseAt(committed("congrats_mascot"), "", false, 0));
  EXPECT_NEAR(mascot.lo.y, 0, 0.1f);
  EXPECT_NEAR(mascot.lo.x, -mascot.hi.x, 0.01f);
  EXPECT_NEAR(mascot.size().x, 2.3f, 0.15f);
  EXPECT_NEAR(mascot.size().y, 2.45f, 0.15f);
}

class ArtInTheEngine : public test::EngineFixture {};

// Through the components the scenes use, from the project's resources.
TEST_F(ArtInTheEngine, EveryAssetShowsThroughItsComponent) {
  engine::SceneObject& canvas = world().createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  for (const ArtAsset& asset : ArtCatalogue()) {
    SCOPED_TRACE(asset.name);
    if (asset.shown == Shown::Canvas) {
      // As a template builds it: the path is set before the graphic wakes.
      engine::SceneObject& o = world().createObject(asset.name);
      o.transform().setParent(&canvas.transform(), false);
      o.setActive(false);
      auto& g = o.addComponent<engine::SkeletonGraphic>();
      g.skeletonPath = asset.resourcePath;
      o.setActive(true);
      ASSERT_TRUE(g.loaded());
      for (const ArtAsset::Clip& clip : asset.clips) EXPECT_TRUE(g.hasAnimation(clip.name)) << clip.name;
      o.setActive(asset.name == "hint_button");  // the one drawn below
    } else if (asset.shown == Shown::World) {
      engine::SceneObject& o = world().createObject(asset.name);
      auto& s = o.addComponent<engine::SkeletonAnimation>();
      s.skeletonPath = asset.resourcePath;
      ASSERT_TRUE(s.load());
      for (const ArtAsset::Clip& clip : asset.clips) EXPECT_TRUE(s.findAnimation(clip.name)) << clip.name;
      o.setActive(false);
    } else {
      engine::SceneObject* burst = world().instantiate(asset.resourcePath);
      ASSERT_TRUE(burst);
      const std::vector<engine::ParticleEmitter*> emitters = burst->getComponentsInChildren<engine::ParticleEmitter>();
      ASSERT_EQ(emitters.size(), 5u);
      runFrames(1);
      for (engine::ParticleEmitter* e : emitters) EXPECT_FALSE(e->isPlaying()) << "plays only when asked";
      for (engine::ParticleEmitter* e : emitters) e->play();
      runFrames(6);
      for (engine::ParticleEmitter* e : emitters) EXPECT_GT(e->system()->aliveCount(), 5u);
      // While it can be seen it stays on a portrait screen's width (6.4 units).
      float widest = 0;
      for (int frame = 0; frame < 90; ++frame) {
        runFrames(1);
        for (engine::ParticleEmitter* e : emitters)
          for (const engine::Particle& p : e->system()->particles())
            if (e->system()->colorOf(p).a > 0.3f) widest = std::max(widest, std::abs(p.position.x));
      }
      EXPECT_GT(widest, 2.0f);
      EXPECT_LT(widest, 3.4f);
      runFor(0.5);
      for (engine::ParticleEmitter* e : emitters) EXPECT_FALSE(e->isPlaying()) << "a burst, not a stream";
    }
  }
  // The hint button at the canvas centre: its blue badge spans about 120
  // pixels at the default pixelsPerUnit.
  runFrames(2);
  const int cx = engine().options().screenWidth / 2, cy = engine().options().screenHeight / 2;
  const Pixel badge = pixelAt(cx + 44, cy - 10), beyond = pixelAt(cx + 75, cy);
  EXPECT_GT(badge.b, 170);
  EXPECT_LT(badge.r, 120);
  EXPECT_FALSE(beyond.b > 170 && beyond.r < 120) << "the badge reaches further than 120 px";
  for (const engine::ConsoleLine& line : console().lines())
    EXPECT_NE(line.level, engine::LogLevel::Warning) << "a warning while loading and playing: " << line.text;
}

TEST(ArtTool, GeneratesOnceChecksAndNamesStaleFiles) {
  test::TempDir dir("ink-art");
  std::ostringstream out, err;
  ASSERT_EQ(RunArtTool({"generate", "--out", dir.path().string()}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("6 files written"), std::string::npos) << out.str();
  out.str("");
  ASSERT_EQ(RunArtTool({"generate", "--out", dir.path().string()}, out, err), 0);
  EXPECT_NE(out.str().find("0 files written"), std::string::npos) << out.str();
  EXPECT_EQ(RunArtTool({"check", "--resources", dir.path().string()}, out, err), 0) << err.str();

  test::writeFile(dir.path() / "Anim/UI/hint_button.json", "{}\n");
  fs::remove(dir.path() / "Anim/UI/confetti.json");
  err.str("");
  EXPECT_EQ(RunArtTool({"check", "--resources", dir.path().string()}, out, err), 1);
  EXPECT_NE(err.str().find("hint_button.json: not what the generator makes"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("confetti.json: missing"), std::string::npos) << err.str();

  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {}, {"paint"}, {"generate", "--only", "x"}, {"check", "--out"}, {"preview", "--only"}}) {
    err.str("");
    EXPECT_EQ(RunArtTool(bad, out, err), 2);
    EXPECT_NE(err.str().find("usage: inktrail-art"), std::string::npos);
  }
}

TEST(ArtTool, PreviewDrawsTheKeyFramesOfOneCanvasAndOneWorldAsset) {
  test::TempDir dir("ink-art-preview");
  std::ostringstream out, err;
  ASSERT_EQ(RunArtTool({"preview", "--out", dir.path().string(), "--only", "hint_pointer", "--only", "pointing_hand"},
                       out, err),
            0)
      << err.str();
  EXPECT_TRUE(err.str().empty()) << err.str();
  for (const char* png : {"hint_pointer.png", "pointing_hand.png"}) EXPECT_GT(fs::file_size(dir.path() / png), 10000u);
  EXPECT_FALSE(fs::exists(dir.path() / "screen_play.png"));
  EXPECT_EQ(RunArtTool({"preview", "--out", dir.path().string(), "--only", "nothing"}, out, err), 1);
}

}  // namespace
