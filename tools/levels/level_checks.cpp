/*
 * Checks level assets and the level table, and reports each broken rule as a Failure. CheckLevel
 * plays the asset in a LevelBench: it tests the stored data with CheckLevelData, then both
 * skeletons, then draws the stroke from LevelStroke through the hint points in order and reads the
 * verdict, and lastly collects console warnings and errors. CheckLevelTable looks at the play
 * order on its own. Most rules don't stop the later ones, so one run gathers as many failures as
 * it can.
 */
#include "tools/levels/level_checks.h"

#include <cstdio>
#include <map>
#include <set>

#include "engine/anim/skeleton_data.h"
#include "engine/base/console.h"
#include "engine/components/skeleton_animation.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/game_config.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/level_config_manager.h"
#include "gameplay/level_tryout.h"
#include "gameplay/resource_manager.h"
#include "gameplay/finger_stroke.h"
#include "tools/levels/level_bench.h"
#include "tools/levels/level_list.h"

namespace ink::levels {

using engine::Vec2;

namespace {

constexpr double kAfterTakesOver = 0.7;  // seconds after an accepted stroke: "after" loops from 0.5 on
constexpr float kBoundsSlack = 1e-4f;    // stored decimals read as floats

// Numbers as the failure lines show them: at most two decimals, no trailing zeros.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  // Two decimals are always printed, so stripping zeros stops at the point at the latest: 2.50
  // becomes 2.5, 100.00 becomes 100, and -0.001 goes through -0.00 and -0 to 0.
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string point(Vec2 p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }

std::string numberList(const std::vector<int>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s;
}

// Each step needs the one before it, so a missing component, file or readable skeleton ends the
// check with one failure. Missing animations are reported one by one.
void CheckSkeleton(int level, engine::World& world, const engine::SkeletonAnimation* anim, const char* picture,
                   const std::vector<const char*>& names, std::vector<Failure>& out) {
  auto fail = [&](std::string message) { out.push_back({level, "skeleton", std::move(message)}); };
  if (!anim) {
    fail(std::string("the ") + picture + " picture has no SkeletonAnimation");
    return;
  }
  const std::string& path = anim->skeletonPath;
  const auto file = world.resources().resolve(path, {".json"});
  if (!file) {
    fail(std::string("the ") + picture + " skeleton '" + path + "' is missing");
    return;
  }
  const engine::anim::SkeletonLoadResult read = engine::anim::SkeletonData::loadFile(*file);
  if (!read) {
    fail(std::string("the ") + picture + " skeleton does not read: " + read.error);
    return;
  }
  for (const char* name : names) {
    if (!read.data->findAnimation(name)) fail(std::string("the ") + picture + " skeleton " + path + " has no \"" + name + "\" animation");
  }
}

}  // namespace

// Level 0 marks failures of the table, which belong to no single asset.
std::string Failure::Line() const {
  return (level > 0 ? "LV_" + std::to_string(level) : std::string("level table")) + ": " + message;
}

// Needs only the model and the settings, no running engine. A wrong number of hint points does not
// stop the checks on the points that are there.
std::vector<Failure> CheckLevelData(int level, const LevelModel& model, const CheckSettings& settings) {
  std::vector<Failure> out;
  auto fail = [&](const char* rule, std::string message) { out.push_back({level, rule, std::move(message)}); };
  if (model.m_Level != level) fail("level-number", "m_Level is " + std::to_string(model.m_Level) + " (expected " + std::to_string(level) + ")");
  if (model.m_PathType != LevelModel::PathType::Open && model.m_PathType != LevelModel::PathType::Close)
    fail("path-type", "m_PathType is " + std::to_string(static_cast<int>(model.m_PathType)) + " (expected 0 Open or 1 Close)");

  const std::vector<Vec2>& pts = model.m_ListHintPos;
  const int count = static_cast<int>(pts.size());
  if (count < settings.minHintPoints || count > settings.maxHintPoints)
    fail("hint-count", std::to_string(count) + " hint points (expected " + std::to_string(settings.minHintPoints) + ".." +
                           std::to_string(settings.maxHintPoints) + ")");
  const engine::Rect& b = settings.hintBounds;
  for (int i = 0; i < count; ++i) {
    const Vec2 p = pts[static_cast<size_t>(i)];
    // The slack on all four sides lets a point stored exactly on the edge pass after its decimal
    // is rounded to a float.
    const bool inside = p.x >= b.x - kBoundsSlack && p.x <= b.x + b.width + kBoundsSlack && p.y >= b.y - kBoundsSlack &&
                        p.y <= b.y + b.height + kBoundsSlack;
    if (!inside)
      fail("hint-bounds", "hint point " + std::to_string(i + 1) + " at " + point(p) + " is outside x " + num(b.x) + ".." +
                              num(b.x + b.width) + ", y " + num(b.y) + ".." + num(b.y + b.height));
  }
  for (int i = 0; i < count; ++i) {
    // Each pair is compared once, and messages count points from 1.
    for (int j = i + 1; j < count; ++j) {
      const float d = Vec2::distance(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)]);
      if (d < settings.minHintSpacing - kBoundsSlack)
        fail("hint-spacing", "hint points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " are " + num(d) +
                                 " apart (minimum " + num(settings.minHintSpacing) + ")");
    }
  }
  return out;
}

std::vector<Vec2> LevelStroke(int level, const LevelModel& model, float spacing, float wobble) {
  FingerOptions o;
  o.spacing = spacing;
  o.wobble = wobble;
  // The seed depends on the level alone, so a level gets the same wobble on every run. The
  // unsigned product wraps round on overflow, which is well defined.
  o.seed = static_cast<uint32_t>(level) * 2654435761u;
  return FingerStroke(model.m_ListHintPos, model.m_PathType == LevelModel::PathType::Close, o);
}

// Returns early only when the asset file is absent; otherwise the console is read even if the
// level fails to load or start.
LevelReport CheckLevel(const std::filesystem::path& resources, int level, const CheckSettings& settings) {
  LevelReport report;
  report.level = level;
  auto& out = report.failures;
  auto fail = [&](const char* rule, std::string message) { out.push_back({level, rule, std::move(message)}); };

  BenchOptions bo = BenchOptions::In(resources);
  bo.render = false;
  LevelBench bench(bo);
  // Must come after the bench is built, because its constructor puts the tunables back to their
  // defaults. The bench's destructor resets them again, so the override ends with this check.
  if (settings.lengthFactor) GameConfig::CF_PATH_LENGTH_MAX = *settings.lengthFactor;
  engine::World& world = bench.GetWorld();
  const std::string path = ResourceManager::GetLevelPath(level);
  if (!bench.HasLevelFile(level)) {
    fail("load", "no level asset " + path + ".json");
    return report;
  }

  // Capturing starts before the load, so that messages from loading count as well as those from
  // playing.
  engine::ConsoleCapture console;
  // Loading separately first tells an asset that can't be read from one that loads but does not
  // start.
  if (!ResourceManager::LoadLevel(level)) {
    fail("load", path + " does not load as a level asset (a template whose root has a GameLevelController)");
  } else if (LevelTryout* tryout = bench.Play(level); GameLevelController* ctl = tryout->Level()) {
    // A copy, so the checks and the stroke work from the data as it stood before anything was
    // drawn.
    const LevelModel model = ctl->m_Level;
    for (Failure& f : CheckLevelData(level, model, settings)) out.push_back(std::move(f));
    CheckSkeleton(level, world, ctl->m_SkeletonAnimBefore.get(), "before", {GameLevelController::ANIM_BEFORE}, out);
    CheckSkeleton(level, world, ctl->m_SkeletonAnimAfter.get(), "after",
                  {GameLevelController::ANIM_COMPLETE, GameLevelController::ANIM_AFTER}, out);
    // The negated test also catches a length that is not a number.
    if (!(ctl->m_Length > 0)) fail("length", "m_Length is " + num(ctl->m_Length) + " after StartLevel (expected more than 0)");

    const DrawingPhysics2D* drawing = tryout->Drawing();
    if (!model.m_ListHintPos.empty() && drawing) {
      // The points are spaced by the width of the level's own stroke component.
      const std::vector<Vec2> stroke = LevelStroke(level, model, drawing->width, settings.wobble);
      report.strokePoints = static_cast<int>(stroke.size());
      bench.DrawStroke(stroke);
      const auto& verdict = tryout->LastVerdict();
      if (!verdict) {
        fail("won", "the in-order stroke was never judged");
      } else {
        report.strokeLength = verdict->length;
        report.limit = verdict->limit;
        report.won = verdict->accepted;
        const std::string limitText = num(verdict->limit) + " (m_Length " + num(ctl->m_Length) + " x " +
                                      num(GameConfig::CF_PATH_LENGTH_MAX) + ")";
        // A stroke can be both too long and miss points, and then gets two failures. The last test
        // covers a rejection that neither reason explains.
        if (!verdict->accepted) {
          if (verdict->length > verdict->limit)
            fail("won", "cannot be won: the in-order stroke is " + num(verdict->length) + " long, over the limit " + limitText);
          if (!verdict->missed.empty())
            fail("won", "cannot be won: the in-order stroke misses hint point(s) " + numberList(verdict->missed));
          if (verdict->length <= verdict->limit && verdict->missed.empty()) fail("won", "the in-order stroke is rejected");
        }
        // Only for strokes within the limit, as longer ones are dealt with above. With a margin of
        // 0.8 and a limit of 10, a length of 8.5 fails here, while 10.5 does not.
        if (verdict->length <= verdict->limit && verdict->length > settings.margin * verdict->limit)
          fail("margin", "the in-order stroke is " + num(verdict->length) + " long, over " + num(settings.margin) +
                             " of the limit " + limitText);
      }
      // Runs on past the win so that problems in the closing animations still reach the captured
      // console.
      if (report.won) bench.RunFor(kAfterTakesOver);
    }
  } else {
    fail("load", path + " does not start");
  }

  std::set<std::string> seen;
  for (const engine::ConsoleLine& line : console.lines()) {
    const bool problem = line.level == engine::LogLevel::Warning || line.level == engine::LogLevel::Error;
    // A message repeated on every frame is reported once, at its first appearance.
    if (!problem || !seen.insert(line.text).second) continue;
    fail("console", std::string(line.level == engine::LogLevel::Warning ? "warning" : "error") + " on the engine console: " + line.text);
  }
  return report;
}

// Stops early only when the table is missing or has no rows. A wrong row count is reported and the
// rows are still checked.
std::vector<Failure> CheckLevelTable(const std::filesystem::path& resources) {
  std::vector<Failure> out;
  auto fail = [&](std::string message) { out.push_back({0, "table", std::move(message)}); };
  const std::string path(LevelConfigManager::PREFAB_PATH);
  LevelBench bench(BenchOptions::In(resources));
  if (!bench.GetWorld().resources().exists(path, {".json"})) {
    fail("no level table at " + path);
    return out;
  }
  const std::vector<LevelConfigModel> rows = LevelConfigManager::LoadStoredConfigs();
  const int max = MaxLevel();
  if (rows.empty()) {
    fail(path + " holds no rows (or they do not read)");
    return out;
  }
  if (static_cast<int>(rows.size()) != max) fail(std::to_string(rows.size()) + " rows (expected " + std::to_string(max) + ")");
  // Maps each asset to the rows that play it, in rising order. Numbers out of range are left out,
  // so they are not reported again as duplicates.
  std::map<int, std::vector<int>> rowsOfAsset;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const LevelConfigModel& r = rows[i];
    if (r.m_Level != row) fail("row " + std::to_string(row) + " says level " + std::to_string(r.m_Level));
    if (r.m_PrefabNumber < 1 || r.m_PrefabNumber > max)
      fail("row " + std::to_string(row) + " plays asset " + std::to_string(r.m_PrefabNumber) + ", outside 1.." + std::to_string(max));
    else
      rowsOfAsset[r.m_PrefabNumber].push_back(row);
  }
  for (const auto& [asset, where] : rowsOfAsset) {
    if (where.size() == 2)
      fail("rows " + std::to_string(where[0]) + " and " + std::to_string(where[1]) + " both play LV_" + std::to_string(asset));
    else if (where.size() > 2)
      fail("rows " + numberList(where) + " all play LV_" + std::to_string(asset));
  }
  // If rows 7 and 9 both play LV_12 in a table of the right size, some other asset has no row and
  // is named here.
  for (int asset = 1; asset <= max; ++asset) {
    if (!rowsOfAsset.count(asset)) fail("no row plays LV_" + std::to_string(asset));
  }
  // The second bound keeps a table of fewer than three rows from being read past its end.
  for (int row = 1; row <= 3 && row <= static_cast<int>(rows.size()); ++row) {
    if (rows[static_cast<size_t>(row) - 1].m_PrefabNumber != row)
      fail("row " + std::to_string(row) + " plays LV_" + std::to_string(rows[static_cast<size_t>(row) - 1].m_PrefabNumber) +
           " (levels 1..3 are the tutorials LV_1..LV_3)");
  }
  return out;
}

}  // namespace ink::levels
