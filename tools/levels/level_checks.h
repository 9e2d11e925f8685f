#pragma once
// The checks the level tool runs on level assets and on the level table.
// Each answers the failures it found, one per broken rule instance; none
// means the asset (or the table) is good.
//
// A level asset "Levels/LV_<n>" is good when:
//   - it loads and starts headless (instantiate, UpdateUI, StartLevel, and
//     later EndLevel) with no warning or error line on the engine console;
//   - its before skeleton has "before", its after skeleton "complete" and
//     "after", and both skeleton files read;
//   - it has 3..10 hint points, each inside the part of the play area every
//     phone shape shows (x in [-2.6, 2.6], y in [-3.4, 3.4]), any two at
//     least 1.6 apart; m_PathType is Open or Close; m_Level is n;
//   - m_Length > 0, and a finger stroke through the points in drawing order
//     (back to the first for Close), sampled at the stroke component's own
//     point spacing with a small smooth wobble seeded by n, fed as touches
//     through the real DrawingPhysics2D and judged as the game session
//     judges, is accepted — with its length at most 0.8 of the limit.
// The level table "Prefabs/Manager/LevelConfigManager" is good when it has
// exactly MaxLevel() rows, row k says level k, every asset 1..MaxLevel() is
// played by exactly one row, and rows 1..3 play the tutorials LV_1..LV_3.
//
// Failure lines read "LV_12: hint points 2 and 5 are 1.31 apart (minimum
// 1.6)" or "level table: rows 4 and 9 both play LV_12".
//
// Main thread; CheckLevel and CheckLevelTable each boot an engine of their
// own (LevelBench), so none may be running.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "gameplay/level_model.h"
#include "tools/levels/level_rules.h"

namespace ink::levels {

struct Failure {
  int level = 0;     // the level asset number; 0 for the level table
  std::string rule;  // short id: "load", "console", "skeleton", "hint-count", "hint-bounds",
                     // "hint-spacing", "path-type", "level-number", "length", "won", "margin", "table"
  std::string message;
  // "LV_<n>: <message>" or "level table: <message>".
  std::string Line() const;
};

struct CheckSettings {
  int minHintPoints = kMinHintPoints;
  int maxHintPoints = kMaxHintPoints;
  engine::Rect hintBounds = kHintBounds;  // x, y, width, height
  float minHintSpacing = kMinHintSpacing;
  // The stroke: sideways wobble (world units) and the part of the limit its
  // length may use.
  float wobble = 0.12f;
  float margin = kLengthMargin;
  // The judging factor; none: GameConfig::CF_PATH_LENGTH_MAX's default.
  std::optional<float> lengthFactor;
};

// The rules on the stored data alone: count, bounds, spacing, path type,
// the asset number.
std::vector<Failure> CheckLevelData(int level, const LevelModel& model, const CheckSettings& settings = {});

struct LevelReport {
  int level = 0;
  std::vector<Failure> failures;
  bool won = false;
  float strokeLength = 0;  // counted by the stroke component
  float limit = 0;         // m_Length × the judging factor
  int strokePoints = 0;    // touches fed
};

// Every rule on one level asset, in a fresh headless engine.
LevelReport CheckLevel(const std::filesystem::path& resources, int level, const CheckSettings& settings = {});

// The rules on the level table.
std::vector<Failure> CheckLevelTable(const std::filesystem::path& resources);

// The stroke validate draws for a level: the hint points in drawing order,
// spaced for the game's stroke, with the wobble seeded by the level number.
std::vector<engine::Vec2> LevelStroke(int level, const LevelModel& model, float spacing, float wobble);

}  // namespace ink::levels
