#pragma once
// GameUtils: the player's progress and session count in the preference
// store, reported as analytics user properties (GameReports).
//
//   int level = GameUtils::GetCurLevel();        // never above the unlocked level
//   GameUtils::SaveUnlockLevel(level + 1);       // only ever grows
//   if (!GameUtils::IsFinishTut_Play()) ...;
//   GameUtils::CountSession();                   // once per app start
//
// Keys (integers of the World's engine::PrefStore service):
//   "cur_lv"          1   the level to play at the next start
//   "unlock_lv"       1   the highest level reached
//   "finish_tut_play" 0   1 once the play tutorial (level 1) was completed
//   "finish_tut_hint" 0   1 once the hint tutorial (level 2) was completed
//   "session_count"   0   app starts so far, this one included
// Every write saves the store at once (PrefStore::save): when a setter
// returns, the value survives the process being killed. A save that fails
// keeps the value in memory (the store writes it again on its next save)
// and writes a SimpleLog warning.
//
// Without a running World or a store, getters answer the defaults and
// setters change nothing (they still report). Main thread only.
//
// Per-level texts: the localised text of the id built from the level (and
// bubble) number, in the player's language, or defaultStr when the
// database has no such row (LanguageUtils::GetLocalizeString):
//   GetLevelHintStr(3, "")         "lv_3_hint"
//   GetLevelQuestionStr(3, "")     "lv_3_question"
//   GetLevelCompleteStr(3, "")     "lv_3_complete"
//   GetLevelBubbleStr(3, 2, "")    "lv_3_bubble_2"

#include <string>

namespace ink {

class GameUtils {
 public:
  static constexpr const char* PREF_CUR_LEVEL = "cur_lv";
  static constexpr const char* PREF_UNLOCK_LEVEL = "unlock_lv";
  static constexpr const char* PREF_FINISH_TUT_PLAY = "finish_tut_play";
  static constexpr const char* PREF_FINISH_TUT_HINT = "finish_tut_hint";
  static constexpr const char* PREF_SESSION_COUNT = "session_count";

  // ---- levels ----
  // "cur_lv", but never above the unlocked level: a stored "cur_lv" above
  // it is corrected down (stored and reported through SaveCurLevel).
  static int GetCurLevel();
  // Stores "cur_lv" and reports lv_cur.
  static void SaveCurLevel(int level);
  // "unlock_lv"; reports lv_unlock on every call.
  static int GetUnlockLevel();
  // Only a value above the stored one is stored (and reported as lv_unlock);
  // any other changes and reports nothing.
  static void SaveUnlockLevel(int unlockLevel);

  // ---- tutorials ----
  static bool IsFinishTut_Play();
  static void SetIsFinishTut_Play();
  static bool IsFinishTut_UseHint();
  static void SetIsFinishTut_UseHint();

  // ---- sessions ----
  static int GetSessionCount();
  // Stores "session_count" and reports session_count.
  static void SaveSession(int session);
  // SaveSession(GetSessionCount() + 1), staying at the largest int.
  static void CountSession();
  // Fewer than 2 sessions counted: after the start-up count, this is the
  // first start.
  static bool IsFirstSession();

  // ---- per-level texts ----
  static std::string GetLevelHintStr(int level, const std::string& defaultStr);
  static std::string GetLevelQuestionStr(int level, const std::string& defaultStr);
  static std::string GetLevelCompleteStr(int level, const std::string& defaultStr);
  static std::string GetLevelBubbleStr(int level, int bubbleNumber, const std::string& defaultStr);
};

}  // namespace ink
