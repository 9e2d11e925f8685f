#pragma once
// LevelTryout: plays one level asset on its own, for designers (the scene
// "Scenes/LevelTry") and for the level tool. It stands in for the game
// session's part in a level: it creates the level, wires a stroke to it and
// judges every finished stroke the way the session does.
//
// Lifecycle (main thread):
//   start()   the asset number is the World service LevelTryoutOptions'
//             `level` when one is set (the game's --level option), else
//             m_PrefabNumber. It instantiates "Levels/LV_<n>", calls
//             UpdateUI and StartLevel, sets m_Title to "LEVEL <n>", and
//             wires m_Drawing (made here, with the stroke line template and
//             the pencil, when the field is empty) to the level. A missing
//             asset logs an error on the engine console and leaves nothing
//             to draw on.
//   per stroke: every point the stroke adds goes to CheckDrawPos; when the
//             finger lifts the stroke is judged (Judge below), erased, and
//             then either EndLevel runs (accepted: the after picture plays,
//             no more strokes are taken) or the hint points are reset.
//
// Judging, as the game session does it: accepted exactly when the stroke's
// counted length (DrawingPhysics2D::lastDrawLength) is at most
// m_Length × GameConfig::CF_PATH_LENGTH_MAX (read at that moment) and every
// hint point was touched.
//
// Units: world units, seconds.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class Resources;
class TextMesh;
}  // namespace engine

namespace ink {

class DrawingPhysics2D;
class GameLevelController;

// A World service the game's command line sets: the level asset a
// LevelTryout plays instead of its own m_PrefabNumber. Whoever sets it
// keeps it alive for the World's whole life.
struct LevelTryoutOptions {
  std::optional<int> level;
};

class LevelTryout : public engine::Component {
 public:
  std::string_view typeName() const override { return "LevelTryout"; }

  static constexpr const char* STROKE_PREFAB = "Prefabs/Gameplay/StrokeLine";
  static constexpr const char* PENCIL_PREFAB = "Prefabs/Gameplay/Pencil";
  // The game's stroke: its line width, which is also the least distance
  // between two points it adds (world units).
  static constexpr float STROKE_WIDTH = 0.12f;

  // The level asset number played unless LevelTryoutOptions says otherwise.
  int32_t m_PrefabNumber = 1;
  // Shows "LEVEL <n>"; optional.
  engine::Handle<engine::TextMesh> m_Title;
  // The stroke; made at start() when empty.
  engine::Handle<DrawingPhysics2D> m_Drawing;

  // What one finished stroke was judged on.
  struct Verdict {
    float length = 0;   // counted length of the stroke
    float limit = 0;    // m_Length × CF_PATH_LENGTH_MAX
    std::vector<int> missed;  // hint numbers not touched
    int hintPoints = 0;
    bool accepted = false;
  };
  // Judges a lifted stroke without changing anything.
  static Verdict Judge(const DrawingPhysics2D& drawing, const GameLevelController& level);

  // What a run's --level needs before it starts: whether the scene holds a
  // LevelTryout (the scenes that read LevelTryoutOptions), and whether the
  // level asset exists. Neither logs.
  static bool SceneReadsLevelOption(engine::Resources& resources, const std::string& scene);
  static bool LevelAssetExists(const engine::Resources& resources, int level);

  // Called after each judged stroke (after EndLevel or the reset).
  std::vector<std::function<void(const Verdict&)>> OnStrokeJudged;

  // The asset number being played (valid from start()).
  int PrefabNumber() const { return m_Playing; }
  GameLevelController* Level() const;
  DrawingPhysics2D* Drawing() const;
  bool IsWon() const { return m_Accepted > 0; }
  // True once the level's completion call (EndLevel's delayed call) ran.
  bool IsCompleted() const { return m_Completed; }
  int AcceptedStrokes() const { return m_Accepted; }
  int RejectedStrokes() const { return m_Rejected; }
  const std::optional<Verdict>& LastVerdict() const { return m_LastVerdict; }

 protected:
  void start() override;

 private:
  DrawingPhysics2D& MakeDrawing();
  void OnStrokeEnd();

  engine::Handle<GameLevelController> m_LevelController;
  int m_Playing = 0;
  bool m_Completed = false;
  int m_Accepted = 0;
  int m_Rejected = 0;
  std::optional<Verdict> m_LastVerdict;
};

}  // namespace ink
