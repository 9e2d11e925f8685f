#pragma once
// GameDataManager: the player's progress in memory — the level being
// played, the hint credits and the shuffled list of level assets played
// after the last designed level — mirrored in the preference store.
//
//   GameDataManager* data = GameDataManager::getInstance();
//   data->OnLevelStart();
//   ... the level is won ...
//   data->OnLevelComplete(useHint, secondsInLevel, strokes);  // stores m_CurLevel + 1
//   data->NextLevel();                                        // memory follows
//   int asset = data->GetRandomLevel();   // for play-order numbers beyond 115
//
// Keys (through GamePlayerPrefs, which saves at once):
//   "hint"             integer, default 0     the hint credits
//   "mixed_level"      text, default "[]"     the shuffled list, a JSON array of integers
//   "cur_random_level" integer, default 0     index in that list of the next level to play
// and "cur_lv" / "unlock_lv" through GameUtils (gameplay/game_utils.h).
//
// Progress at a win: OnLevelComplete stores L + 1 as unlocked and as
// current before the player moves on, so a restart in between resumes at
// L + 1; NextLevel then moves m_CurLevel to L + 1 (and stores it again).
//
// Random levels: GetRandomLevel walks a shuffled list of the asset numbers
// 1..Constants::MAX_LEVEL (MyUtils::MixRandom), one entry per call; at the
// end of the list (or without one) it makes a fresh shuffle, answers its
// first entry and carries on from there. The list and the cursor are stored
// at every call, so a pass runs on across restarts. A stored list that is
// not a JSON array of asset numbers in 1..MAX_LEVEL, or a negative cursor,
// counts as the end of a pass (a fresh shuffle follows).
//
// Hints: AddHints adds to the stored count (never below 0), stores it and
// posts NotificationKey::OnHintChange with this store as sender.
//
// Lifetime: getInstance() answers the registered instance; else adopts one
// in the loaded scenes (inactive ones included); else makes a scene object
// "GameDataManager" with one. The first instance to wake (or to be adopted)
// registers itself, loads "hint" and GameUtils::GetCurLevel() and survives
// scene loads; a later one, while that lives, destroys its own scene object.
// getInstance() answers null only without a running World. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "utils/my_utils.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class GameDataManager : public engine::Component {
 public:
  static constexpr const char* PREF_HINT = "hint";
  static constexpr const char* PREF_MIXED_LEVEL = "mixed_level";
  static constexpr const char* PREF_CUR_RANDOM_LEVEL = "cur_random_level";

  std::string_view typeName() const override { return "GameDataManager"; }

  static inline engine::Handle<GameDataManager> instance;

  int32_t m_NumberHint = 0;  // mirrors "hint"
  int32_t m_CurLevel = 0;    // play-order number of the level being played, 1-based
  std::vector<int32_t> m_ListRandomLevel;  // mirrors "mixed_level"

  static GameDataManager* getInstance();

  // Loads m_NumberHint from "hint" and m_CurLevel from GameUtils::GetCurLevel().
  void LoadData();
  // m_CurLevel of 0 or less becomes 1.
  void Normalize();

  // Reports lv_start for m_CurLevel.
  void OnLevelStart();
  // Stores m_CurLevel + 1 as unlocked level and as "cur_lv", then reports
  // lv_complete for m_CurLevel (seconds in the level, strokes drawn).
  // m_CurLevel itself is unchanged.
  void OnLevelComplete(bool useHint, float timeInGame, int countDraw);
  // m_CurLevel + 1, stored as "cur_lv".
  void NextLevel();

  // The next level asset number (1..MAX_LEVEL) of the shuffled list.
  int GetRandomLevel();

  // Reloads m_NumberHint from "hint" and answers it.
  int GetHints();
  // Adds `hint` (may be negative) to the stored count, clamped to
  // 0..INT32_MAX, stores it, posts OnHintChange; answers the new count.
  int AddHints(int hint);
  // False (nothing changes) when fewer than `hintSpend` credits are stored;
  // otherwise AddHints(-hintSpend) and true.
  bool SpendHint(int hintSpend);

  // The integer range the shuffles draw from; none (the default) is a
  // generator freshly seeded from the system for each shuffle. Tests give a
  // seeded one.
  void SetRandomRange(MyUtils::IntRange range) { m_Range = std::move(range); }

 protected:
  void awake() override;

 private:
  void Register();
  // The stored list, or empty when it is not a list of asset numbers.
  static std::vector<int32_t> ParseList(std::string_view json);

  MyUtils::IntRange m_Range;
};

void RegisterGameDataManager(engine::ComponentRegistry& registry);

}  // namespace ink
