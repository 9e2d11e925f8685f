// Assets from a resources folder we do not trust: each finding of a hostile
// run is kept here as a case.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/components/skeleton_animation.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Boots an engine on a temporary resources folder that each case then fills. Scene files are added
// after the engine is up, which works because a scene is only asked for by name in loadScene.
class HostileAssets : public test::EngineFixture {
 protected:
  // The folder Anim has to exist before this body runs, as copy_file does not create the parent
  // folders of its target. The initialiser of made_ sees to that, since members are initialised
  // before the constructor body.
  HostileAssets() {
    fs::copy_file(fs::path(INK_SOURCE_DIR) / "resources" / "Anim" / "flag.json", res_.path() / "Anim" / "flag.json");
    engine::EngineOptions o = defaultOptions();
    o.resourcesDir = res_.path();
    boot(o);
  }
  void add(const std::string& path, const std::string& text) { test::writeFile(res_.path() / path, text); }
  // Writes one camera object and then count copies of one object. The camera always comes first,
  // so each copy can start with a comma, and a count of 0 still gives valid JSON.
  std::string objects(int count, const std::string& components) {
    std::string doc = R"({"roots": [{"name": "cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
    for (int i = 0; i < count; ++i) doc += R"(, {"name": "o", "components": [)" + components + "]}";
    return doc + "]}";
  }
  test::TempDir res_{"ink-hostile-res"};

 private:
  // Must stay declared after res_: members are initialised in declaration order, and this one uses
  // the path of res_. The value itself carries nothing; the initialiser is there for its side
  // effect.
  bool made_ = [this] {
    fs::create_directories(res_.path() / "Anim");
    return true;
  }();
};

// An object with 10001 skeleton animations did not load in 120 s: each
// component parsed the file again.
TEST_F(HostileAssets, SkeletonDataIsParsedOncePerResourcePath) {
  // Every object holds one good and one missing skeleton, so 1000 objects give 2000 components, of
  // which 1000 are valid.
  add("Scenes/Flags.json", objects(1000, R"({"type": "SkeletonAnimation", "fields": {"skeletonPath": "Anim/flag"}},
                                          {"type": "SkeletonAnimation", "fields": {"skeletonPath": "Anim/missing"}})"));
  loadScene("Flags");
  const auto flags = world().findObjectsOfType<engine::SkeletonAnimation>();
  ASSERT_EQ(flags.size(), 2000u);
  const engine::anim::SkeletonData* shared = nullptr;
  int valid = 0;
  // Comparing addresses and not contents is the point: equal data parsed twice would still fail
  // here.
  for (engine::SkeletonAnimation* f : flags) {
    if (!f->valid()) continue;
    ++valid;
    if (!shared) shared = &f->skeleton()->data();
    EXPECT_EQ(&f->skeleton()->data(), shared);
  }
  EXPECT_EQ(valid, 1000);
  EXPECT_EQ(console().count("no skeleton at 'Anim/missing'"), 1u) << "a missing skeleton is reported once";
  runFrames(2);
}

// A TextMesh box of +-3.4e38 made the renderer split triangles until memory ran out.
TEST_F(HostileAssets, HugeAndEndlessSizesInASceneRenderAndEnd) {
  // The floats sit just below the largest float, about 3.4028e38, so doubling one gives infinity.
  // 2147483647 is the largest 32-bit int, so adding one to it overflows.
  add("Scenes/Huge.json", objects(1, R"(
      {"type": "TextMesh", "fields": {"text": "Hello", "boxSize": [3.4e38, -3.4e38]}},
      {"type": "TextMesh", "fields": {"text": "Big", "size": 3e38}},
      {"type": "SpriteRenderer", "fields": {"shape": {"type": "circle", "radius": 2147483647, "segments": 2147483647}}},
      {"type": "SpriteRenderer", "fields": {"shape": {"type": "roundedRect", "size": [3e38, 3e38]}}},
      {"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [3e38, -3e38, 0]], "startWidth": 3e38}},
      {"type": "ParticleEmitter", "fields": {"settings": {"ratePerSecond": 1e30, "maxParticles": 2147483647,
                                                        "lifetime": 1e30, "startSize": 3e38}}})"));
  loadScene("Huge");
  runFrames(5);
  // The real check is that the five frames above come to an end; this line adds that the scene was
  // loaded and not rejected.
  EXPECT_NE(world().find("o"), nullptr);
}

// A relative --resources path put the folder in front twice ("r/r/...").
TEST_F(HostileAssets, ARelativeResourcesFolderLoadsPictures) {
  fs::create_directories(res_.path() / "Sprites");
  ASSERT_TRUE(engine::savePngImage(engine::RgbaImage::filled(4, 4, {255, 0, 0, 255}), res_.path() / "Sprites" / "dot.png"));
  add("Scenes/Dot.json", R"({"roots": [
      {"name": "cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"orthographicSize": 5.68}}]},
      {"name": "dot", "transform": {"scale": [200, 200, 1]},
       "components": [{"type": "SpriteRenderer", "fields": {"sprite": "Sprites/dot"}}]}]})");
  // A relative path is resolved against the current folder, so the process moves to the parent of
  // the temporary folder. It moves back only after the frame has run, so that loading during boot,
  // scene load and drawing all see the same folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(res_.path().parent_path());
  engine::EngineOptions o = defaultOptions();
  o.resourcesDir = res_.path().filename();  // relative
  boot(o);
  loadScene("Dot");
  runFrames(1);
  fs::current_path(cwd);
  EXPECT_FALSE(console().contains(engine::LogLevel::Warning, "cannot load"));
  const Pixel p = pixelAt(320, 568);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
}

// Two runs on one data folder both wrote and both acknowledged; the next
// open dropped saves.
TEST_F(HostileAssets, ASecondEngineOnTheSameDataFolderIsRefused) {
  engine().prefs().setInt("lv", 7);
  ASSERT_TRUE(engine().prefs().save());
  engine::EngineOptions o = defaultOptions();
  o.dataDir = dataDir();
  // This attempt checks the exception type and that one is thrown at all. The second attempt is
  // needed to read the message, and would pass silently if nothing were thrown.
  EXPECT_THROW(engine::Engine second(o), engine::DataFolderInUse);
  try {
    engine::Engine second(o);
  } catch (const engine::DataFolderInUse& e) {
    EXPECT_NE(std::string(e.what()).find("is in use by another run of the game"), std::string::npos) << e.what();
  }
  EXPECT_EQ(engine().prefs().getInt("lv"), 7) << "the first run goes on";
  EXPECT_TRUE(engine().prefs().save());
}

}  // namespace
