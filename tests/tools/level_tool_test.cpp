// The level tool: its level lists and finger strokes, each rule of
// validate on small broken levels in a resources folder of their own, the
// real project levels that exist, and a solve played in the LevelTry scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/level_tryout.h"
#include "tests/support/engine_fixture.h"
#include "tools/levels/level_checks.h"
#include "tools/levels/level_list.h"
#include "tools/levels/level_tool.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using namespace ink::levels;
using Json = nlohmann::json;

// Exercises the level tool at three depths: list parsing and the data rules on values in memory,
// whole levels and the level table in a temporary resources folder, and the command line through
// its output streams and exit code. The folder tests share LevelResources, which builds that
// folder before each test; a test writes its level assets there first and then runs a check.
// Broken input is recognised by the rule's name plus a piece of the printed line, so the wording
// of the messages is under test too. The last suite feeds the output of "solve" back to the engine
// as an input script.
const fs::path kProject = fs::path(INK_SOURCE_DIR) / "resources";

// A file that cannot be opened reads as empty input, on which Json::parse throws, so a missing
// project file fails the test instead of giving an empty document.
Json readJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

// The rule must match exactly, while the text may be any piece of the printed line, so a case can
// include or leave out the "LV_5:" prefix. Other failures in the list are ignored; tests that care
// about them check the size as well.
bool hasFailure(const std::vector<Failure>& failures, const std::string& rule, const std::string& text) {
  return std::any_of(failures.begin(), failures.end(), [&](const Failure& f) {
    return f.rule == rule && f.Line().find(text) != std::string::npos;
  });
}

// An empty result means no failures. Comparing it with "" makes a failed expectation print the
// unexpected lines themselves.
std::string lines(const std::vector<Failure>& failures) {
  std::string s;
  for (const Failure& f : failures) s += f.Line() + "\n";
  return s;
}

// ---- level lists and strokes ----

TEST(LevelList, ReadsNumbersAndRangesAndRefusesTheRest) {
  std::string error;
  EXPECT_EQ(ParseLevelList("1-3,7", &error), (std::vector<int>{1, 2, 3, 7}));
  // The result is sorted and free of duplicates: 3 comes both from the range and on its own but
  // appears once, and 9 moves to the end.
  EXPECT_EQ(ParseLevelList("9,2-3,3", &error), (std::vector<int>{2, 3, 9}));
  EXPECT_EQ(ParseLevelList("115", &error), (std::vector<int>{115}));
  // 0 and 116 are the first numbers outside 1..115, "3-1" runs backwards, and "2 " shows that
  // blanks are not trimmed.
  for (const char* bad : {"", "0", "116", "3-1", "a", "1-", "-4", "1,,2", "2 "}) {
    EXPECT_FALSE(ParseLevelList(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(AllLevels().size(), 115u);
}

// ---- the data rules ----

TEST(LevelData, NamesEachBrokenRule) {
  // One broken level: level is the number the check is asked about, stored is the number written
  // in the model, and the two differ only in the case for the level-number rule.
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    int level;
    int stored;  // m_Level
    int pathType;
    const char* rule;
    const char* text;
  };
  // A triangle that keeps every rule: its sides are about 4.03, 4 and 4.03 long, well over the
  // minimum spacing of 1.6.
  const std::vector<Vec2> good{{0, 2}, {2, -1.5f}, {-2, -1.5f}};
  // Each case breaks one rule and keeps the rest. In "too close", points 1 and 4 differ by (0.9,
  // 0.8), which is sqrt(0.81 + 0.64), about 1.2; the message counts points from 1.
  const std::vector<Case> cases{
      {"outside", {{0, 2}, {3.0f, -1.5f}, {-2, -1.5f}}, 5, 5, 1, "hint-bounds",
       "LV_5: hint point 2 at (3, -1.5) is outside x -2.6..2.6, y -3.4..3.4"},
      {"too low", {{0, 2}, {2, -3.5f}, {-2, -1.5f}}, 5, 5, 0, "hint-bounds", "hint point 2 at (2, -3.5)"},
      {"too close", {{0, 2}, {2, -1.5f}, {-2, -1.5f}, {-0.9f, 1.2f}}, 5, 5, 1, "hint-spacing",
       "LV_5: hint points 1 and 4 are 1.2 apart (minimum 1.6)"},
      {"too few", {{0, 2}, {2, -1.5f}}, 5, 5, 1, "hint-count", "LV_5: 2 hint points (expected 3..10)"},
      {"wrong number", good, 5, 6, 1, "level-number", "LV_5: m_Level is 6 (expected 5)"},
      {"path type", good, 5, 5, 4, "path-type", "LV_5: m_PathType is 4"},
  };
  for (const Case& c : cases) {
    ink::LevelModel m;
    m.m_Level = c.stored;
    // The cast lets the table hold plain numbers, including 4, which the check has to refuse.
    m.m_PathType = static_cast<ink::LevelModel::PathType>(c.pathType);
    m.m_ListHintPos = c.points;
    const std::vector<Failure> f = CheckLevelData(c.level, m);
    EXPECT_TRUE(hasFailure(f, c.rule, c.text)) << c.what << ":\n" << lines(f);
    // Exactly one failure, so a rule that also fires on its neighbour's case is noticed. A new
    // case must therefore keep all the other rules.
    EXPECT_EQ(f.size(), 1u) << c.what << ":\n" << lines(f);
  }
  ink::LevelModel ten;
  ten.m_Level = 9;
  // A grid with x at -2.6, -0.9, 0.8 and 2.5 and y at -3.4, -1.2 and 1.0. The outer points lie
  // right on the limits, which must count as inside, and the gaps of 1.7 and 2.2 stay above the
  // minimum spacing.
  for (int i = 0; i < 10; ++i) ten.m_ListHintPos.push_back({-2.6f + 1.7f * static_cast<float>(i % 4), -3.4f + 2.2f * static_cast<float>(i / 4)});
  EXPECT_EQ(lines(CheckLevelData(9, ten)), "") << "ten points on the edges of the area";
  // The eleventh point is itself inside the area and far from the others, so the count is what it
  // breaks.
  ten.m_ListHintPos.push_back({2.5f, 3.4f});
  EXPECT_TRUE(hasFailure(CheckLevelData(9, ten), "hint-count", "11 hint points"));
}

// ---- whole levels in a resources folder of their own ----

// The project's resources, linked entry by entry, with the level assets,
// their pictures and the level table left out for the test to write.
class LevelResources : public ::testing::Test {
 protected:
  // Folders the tests write into must be real ones. Each is therefore excepted from the mirror of
  // its parent and then made separately, one level deeper; if it were linked whole, a test's write
  // would land in the project's own resources.
  void SetUp() override {
    // Broken levels make the engine warn on purpose; TearDown turns the echo back on for the tests
    // that follow.
    engine::console::setEchoToStderr(false);
    mirror(kProject, root_.path(), {"Levels", "Anim", "Prefabs"});
    mirror(kProject / "Anim", root_.path() / "Anim", {"Levels"});
    mirror(kProject / "Prefabs", root_.path() / "Prefabs", {"Manager"});
    mirror(kProject / "Prefabs/Manager", root_.path() / "Prefabs/Manager", {"LevelConfigManager.json"});
    fs::create_directories(root_.path() / "Levels");
    fs::create_directories(root_.path() / "Anim/Levels");
    writeTable(AllLevels());  // without one a level's start warns that it is missing
  }
  void TearDown() override { engine::console::setEchoToStderr(true); }

  // Links what lies directly in one folder, so a subfolder becomes a single link. The names in
  // except are compared at this level only, and a name that already exists in the target makes
  // create_symlink throw.
  static void mirror(const fs::path& from, const fs::path& to, const std::vector<std::string>& except) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
      const std::string name = e.path().filename().string();
      if (std::find(except.begin(), except.end(), name) == except.end()) fs::create_symlink(e.path(), to / name);
    }
  }
  // The path must lead through folders that SetUp created, not through a linked one.
  void write(const std::string& relative, const Json& j) { test::writeFile(root_.path() / relative, j.dump(1)); }

  // Level asset n made from the hand-made LV_2 (its pictures too), with
  // these hint points.
  void writeLevel(int n, const std::vector<Vec2>& points, bool withComplete = true) {
    Json level = readJson(kProject / "Levels/LV_2.json");
    Json& ctl = level["roots"][0]["components"][0]["fields"];
    // ctl is a reference into level, so these edits change the document that is written below.
    // m_Length is not touched, yet the tests expect 14.4 for the square and 0 for collapsed
    // points, so the length that is checked follows from the points.
    ctl["m_Level"]["m_Level"] = n;
    ctl["m_Level"]["m_ListHintPos"] = Json::array();
    for (Vec2 p : points) ctl["m_Level"]["m_ListHintPos"].push_back({p.x, p.y});
    for (Json& child : level["roots"][0]["children"]) {
      for (Json& c : child["components"]) {
        if (c["type"] == "SkeletonAnimation") {
          // Every animated child other than ObjShowBefore is pointed at the "after" picture.
          const std::string side = child["name"] == "ObjShowBefore" ? "before" : "after";
          c["fields"]["skeletonPath"] = "Anim/Levels/LV_" + std::to_string(n) + "_" + side;
        }
      }
    }
    write("Levels/LV_" + std::to_string(n) + ".json", level);
    write("Anim/Levels/LV_" + std::to_string(n) + "_before.json", readJson(kProject / "Anim/Levels/LV_2_before.json"));
    Json after = readJson(kProject / "Anim/Levels/LV_2_after.json");
    // Only "complete" goes; the other animations stay, so the skeleton still loads and the missing
    // name is the one defect.
    if (!withComplete) after["animations"].erase("complete");
    write("Anim/Levels/LV_" + std::to_string(n) + "_after.json", after);
  }
  // The position in the list is the row: assets[i] is played as level i + 1. AllLevels() therefore
  // gives the plain table in which row n plays LV_n.
  void writeTable(const std::vector<int>& assets) {
    Json rows = Json::array();
    for (size_t i = 0; i < assets.size(); ++i) rows.push_back({{"m_Level", i + 1}, {"m_PrefabNumber", assets[i]}});
    // In these nested braces a list made up wholly of pairs that start with a string becomes an
    // object and any other list an array. The extra pair of braces after "roots" and "components"
    // is what makes them arrays of one object.
    write("Prefabs/Manager/LevelConfigManager.json",
          {{"format", "inktrail.objects"},
           {"version", 1},
           {"roots", {{{"name", "LevelConfigManager"},
                       {"components", {{{"type", "LevelConfigManager"}, {"fields", {{"m_ListLevelConfigs", rows}}}}}}}}}});
  }
  const fs::path& dir() const { return root_.path(); }

  // Four sides of 3.6, so the reference length is 14.4; the limits expected in the tests below are
  // multiples of it.
  const std::vector<Vec2> square_{{-1.8f, 1.5f}, {1.8f, 1.5f}, {1.8f, -2.1f}, {-1.8f, -2.1f}};

 private:
  test::TempDir root_{"ink-levels"};
};

TEST_F(LevelResources, ASoundLevelIsWonAndPassesEveryRule) {
  writeLevel(7, square_);
  const LevelReport r = CheckLevel(dir(), 7);
  EXPECT_EQ(lines(r.failures), "");
  EXPECT_TRUE(r.won);
  EXPECT_GT(r.strokeLength, 14.0f);
  // The limit is the reference length times the default factor: 14.4 x 2.5 = 36.
  EXPECT_FLOAT_EQ(r.limit, 14.4f * 2.5f);
  EXPECT_GT(r.strokePoints, 100);
}

TEST_F(LevelResources, EachBrokenLevelNamesItsRule) {
  // Each asset has its own defect: in LV_4 x is 3.1 where 2.6 is the limit, in LV_5 the last two
  // points differ by (0.8, 0.3), about 0.85, and LV_6 lacks an animation. LV_9, checked last, is
  // deliberately not written.
  writeLevel(4, {{-1.8f, 1.5f}, {3.1f, 1.5f}, {1.8f, -2.1f}, {-1.8f, -2.1f}});
  writeLevel(5, {{-1.8f, 1.5f}, {1.8f, 1.5f}, {1.8f, -2.1f}, {1.0f, -2.4f}});
  writeLevel(6, square_, false);
  writeLevel(8, {{0.2f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.2f}});

  const LevelReport outside = CheckLevel(dir(), 4);
  EXPECT_TRUE(hasFailure(outside.failures, "hint-bounds", "LV_4: hint point 2 at (3.1, 1.5) is outside")) << lines(outside.failures);
  EXPECT_TRUE(outside.won) << "a stroke still reaches it";

  const LevelReport close = CheckLevel(dir(), 5);
  EXPECT_TRUE(hasFailure(close.failures, "hint-spacing", "LV_5: hint points 3 and 4 are 0.85 apart (minimum 1.6)"))
      << lines(close.failures);

  const LevelReport noComplete = CheckLevel(dir(), 6);
  EXPECT_TRUE(hasFailure(noComplete.failures, "skeleton", "LV_6: the after skeleton Anim/Levels/LV_6_after has no \"complete\""))
      << lines(noComplete.failures);
  // The same defect shows up a second time as a warning, because the level is also played and the
  // engine asks for the animation.
  EXPECT_TRUE(hasFailure(noComplete.failures, "console", "LV_6: warning on the engine console: Anim not found: complete"))
      << lines(noComplete.failures);

  // All three points on one spot: no reference length, so no stroke fits.
  const LevelReport collapsed = CheckLevel(dir(), 8);
  EXPECT_TRUE(hasFailure(collapsed.failures, "length", "LV_8: m_Length is 0")) << lines(collapsed.failures);
  EXPECT_FALSE(collapsed.won);

  const LevelReport missing = CheckLevel(dir(), 9);
  EXPECT_TRUE(hasFailure(missing.failures, "load", "LV_9: no level asset Levels/LV_9.json")) << lines(missing.failures);
}

// A reference length too short for the stroke through the points: with a
// factor of 0.9 a closed route's own stroke no longer fits, and with 1.2 it
// fits but leaves no margin.
TEST_F(LevelResources, AReferenceLengthTooShortForTheStrokeIsCaught) {
  writeLevel(7, square_);
  CheckSettings tight;
  // The limit becomes 14.4 x 0.9 = 12.96, while the stroke needs a little over 14.
  tight.lengthFactor = 0.9f;
  const LevelReport r = CheckLevel(dir(), 7, tight);
  EXPECT_FALSE(r.won);
  // The text stops at "14." so that the exact length of the stroke is not pinned down.
  EXPECT_TRUE(hasFailure(r.failures, "won", "LV_7: cannot be won: the in-order stroke is 14.")) << lines(r.failures);
  EXPECT_TRUE(hasFailure(r.failures, "won", "over the limit 12.96 (m_Length 14.4 x 0.9)")) << lines(r.failures);

  CheckSettings thin;
  // The limit is 14.4 x 1.2 = 17.28, and 0.8 of that is about 13.8. A stroke of 14 and a bit lies
  // between the two: the level is won, but the margin rule fails.
  thin.lengthFactor = 1.2f;
  const LevelReport m = CheckLevel(dir(), 7, thin);
  EXPECT_TRUE(m.won);
  EXPECT_TRUE(hasFailure(m.failures, "margin", "over 0.8 of the limit 17.28")) << lines(m.failures);
}

TEST_F(LevelResources, TheTableMustPlayEveryAssetOnceWithTheTutorialsFirst) {
  std::vector<int> rows = AllLevels();
  // The fixture has written the full table but no level asset, so this check judges the rows and
  // not whether the assets exist.
  EXPECT_EQ(lines(CheckLevelTable(dir())), "");

  rows[8] = 12;  // row 9 plays LV_12 as row 12 does; nothing plays LV_9
  // Row 2 now plays LV_21 and row 21 plays LV_2. Just the tutorial row is reported, which is why
  // three failures are expected in all.
  std::swap(rows[1], rows[20]);
  writeTable(rows);
  const std::vector<Failure> f = CheckLevelTable(dir());
  EXPECT_TRUE(hasFailure(f, "table", "level table: rows 9 and 12 both play LV_12")) << lines(f);
  EXPECT_TRUE(hasFailure(f, "table", "level table: no row plays LV_9")) << lines(f);
  EXPECT_TRUE(hasFailure(f, "table", "level table: row 2 plays LV_21 (levels 1..3 are the tutorials")) << lines(f);
  EXPECT_EQ(f.size(), 3u) << lines(f);

  rows = AllLevels();
  rows.pop_back();
  writeTable(rows);
  EXPECT_TRUE(hasFailure(CheckLevelTable(dir()), "table", "level table: 114 rows (expected 115)"));
  fs::remove(dir() / "Prefabs/Manager/LevelConfigManager.json");
  EXPECT_TRUE(hasFailure(CheckLevelTable(dir()), "table", "no level table at Prefabs/Manager/LevelConfigManager"));
}

TEST_F(LevelResources, ValidatePrintsOneLinePerFailureAndExitsOne) {
  writeLevel(1, square_);
  // The first two points are 0.8 apart; LV_1 is sound and must not be mentioned in the output.
  writeLevel(2, {{-1.8f, 1.5f}, {-1.0f, 1.5f}, {1.8f, -2.1f}});
  std::ostringstream out, err;
  EXPECT_EQ(RunLevelTool({"validate", "--levels", "1-2", "--resources", dir().string()}, out, err), 1);
  EXPECT_EQ(out.str().find("LV_1:"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("LV_2: hint points 1 and 2 are 0.8 apart (minimum 1.6)\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("validate: 1 failure(s) in 1 of 2 level(s)"), std::string::npos) << out.str();

  std::ostringstream out2;
  // LV_3 does not exist. A missing asset is a failed check with exit code 1, not bad usage with 2.
  EXPECT_EQ(RunLevelTool({"validate", "--levels", "1-3", "--resources", dir().string()}, out2, err), 1);
  EXPECT_NE(out2.str().find("LV_3: no level asset Levels/LV_3.json"), std::string::npos) << out2.str();
}

// ---- the command line ----

TEST(LevelTool, AnswersBadUsageWithTheUsageAndTwo) {
  // Covers a missing or unknown command, a level out of range, an unknown option, a stray
  // argument, a missing or non-numeric level, a zero frame step and a folder that does not exist.
  const std::vector<std::vector<std::string>> bad{
      {}, {"frobnicate"}, {"validate", "--levels", "0-4"}, {"validate", "--bogus", "1"}, {"validate", "extra"},
      {"solve"}, {"solve", "two"}, {"solve", "2", "--frame-dt", "0"}, {"preview", "--resources", "/no/such/folder"}};
  for (const auto& args : bad) {
    std::ostringstream out, err;
    EXPECT_EQ(RunLevelTool(args, out, err), 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(err.str().find("Usage: inktrail-levels"), std::string::npos);
  }
  std::ostringstream out, err;
  // Help that was asked for goes to the normal output with code 0; after a mistake the usage goes
  // to the error stream.
  EXPECT_EQ(RunLevelTool({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("solve N"), std::string::npos);
}

// ---- the project's own levels ----

TEST(ProjectLevels, TheHandMadeLevelsAndTheTablePass) {
  std::ostringstream out, err;
  EXPECT_EQ(RunLevelTool({"validate", "--levels", "1-3", "--resources", kProject.string()}, out, err), 0) << out.str();
  EXPECT_NE(out.str().find("validate: 3 level(s) and the level table are good"), std::string::npos) << out.str();
}

// The printed solve, played as scripted input in the LevelTry scene, wins
// the level and ends on the after picture.
class SolveInLevelTry : public test::EngineFixture, public ::testing::WithParamInterface<int> {
 protected:
  // The world is given a plain pointer to choice_, so it is taken back before the fixture is
  // destroyed.
  void TearDown() override { world().setService<ink::LevelTryoutOptions>(nullptr); }
  // A member rather than a local of the test, because it has to live until TearDown has cleared
  // the service.
  ink::LevelTryoutOptions choice_;
};

TEST_P(SolveInLevelTry, WinsTheLevel) {
  const int n = GetParam();
  std::ostringstream script, err;
  // The standard output of "solve" is the input script itself, so it can be saved as it is.
  ASSERT_EQ(RunLevelTool({"solve", std::to_string(n), "--resources", kProject.string()}, script, err), 0) << err.str();
  test::TempDir dir("ink-solve");
  test::writeFile(dir.path() / "solve.jsonl", script.str());

  engine::EngineOptions o = defaultOptions();
  o.inputScript = dir.path() / "solve.jsonl";
  o.screenWidth = 90;  // a small screen: the touches still go through the camera
  o.screenHeight = 160;
  boot(o);
  // The components are registered and the chosen level is set before the scene loads, so that
  // LevelTryout can be created and finds its level when it starts.
  ink::RegisterGameComponents(world().registry());
  choice_.level = n;
  world().setService<ink::LevelTryoutOptions>(&choice_);
  loadScene("LevelTry");
  runFrames(1);  // the try-out starts
  auto* tryout = world().findObjectOfType<ink::LevelTryout>();
  ASSERT_NE(tryout, nullptr);
  ASSERT_NE(tryout->Level(), nullptr);
  EXPECT_EQ(tryout->PrefabNumber(), n);
  // Not won before the stroke, so the win below comes from the scripted touches.
  EXPECT_FALSE(tryout->IsWon());

  // Long enough for the whole stroke and for the change to the finished picture.
  runFor(5.0);
  EXPECT_TRUE(tryout->IsWon());
  EXPECT_TRUE(tryout->IsCompleted());
  // One accepted and no rejected stroke: the solve wins at the first attempt.
  EXPECT_EQ(tryout->AcceptedStrokes(), 1);
  EXPECT_EQ(tryout->RejectedStrokes(), 0);
  EXPECT_TRUE(tryout->Level()->m_ObjShowAfter->activeSelf());
  EXPECT_FALSE(tryout->Level()->m_ObjShowBefore->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(HandMade, SolveInLevelTry, ::testing::Values(1, 2, 3));

}  // namespace
