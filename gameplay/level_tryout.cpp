/*
 * Runs a single level without the game session around it. start() picks the asset, instantiates it
 * and connects the drawing to the level through callbacks: each new point goes to the level's hint
 * check, and each finished stroke goes to OnStrokeEnd. That method judges the stroke, then either
 * ends the level or resets the hint points for another try, and finally tells the listeners. The
 * two static look-ups let a caller check a scene and an asset beforehand.
 */
#include "gameplay/level_tryout.h"

#include <functional>
#include <string>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/game_config.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/hint_point_controller.h"
#include "gameplay/resource_manager.h"

namespace ink {

LevelTryout::Verdict LevelTryout::Judge(const DrawingPhysics2D& drawing, const GameLevelController& level) {
  Verdict v;
  v.length = drawing.lastDrawLength;
  // The limit is inclusive: with an m_Length of 10 and a factor of 1.5 it is 15, and a stroke of
  // exactly 15 still passes.
  v.limit = level.m_Length * GameConfig::CF_PATH_LENGTH_MAX;
  v.hintPoints = static_cast<int>(level.m_ListHintPoint.size());
  for (size_t i = 0; i < level.m_ListHintPoint.size(); ++i) {
    const HintPointController* hp = level.m_ListHintPoint[i].get();
    // An empty entry counts as missed. It has no m_HintNumber to report, so its 1-based place in
    // the list stands in.
    if (!hp || !hp->IS_DRAW) v.missed.push_back(hp ? hp->m_HintNumber : static_cast<int>(i) + 1);
  }
  v.accepted = v.length <= v.limit && level.CheckIsDrawAllHintPoints();
  return v;
}

GameLevelController* LevelTryout::Level() const { return m_LevelController.get(); }

DrawingPhysics2D* LevelTryout::Drawing() const { return m_Drawing.get(); }

bool LevelTryout::SceneReadsLevelOption(engine::Resources& resources, const std::string& scene) {
  const std::string path = "Scenes/" + scene;
  if (!resources.exists(path, {".json"})) return false;
  const std::optional<nlohmann::json> doc = resources.loadJson(path);
  // A document that can't be loaded or has no roots answers false, which also makes the at() call
  // below sure to find its key.
  if (!doc || !doc->contains("roots")) return false;
  // Components sit in the objects' "components" lists as {"type": ...}.
  std::function<bool(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
    if (!objects.is_array()) return false;
    for (const auto& object : objects) {
      if (!object.is_object()) continue;
      if (const auto c = object.find("components"); c != object.end() && c->is_array()) {
        for (const auto& component : *c) {
          if (engine::jsonString(component, "type", "") == "LevelTryout") return true;
        }
      }
      // Descends into nested objects, so the component is found at any depth; the first match ends
      // the whole walk.
      if (const auto children = object.find("children"); children != object.end() && walk(*children)) return true;
    }
    return false;
  };
  return walk(doc->at("roots"));
}

bool LevelTryout::LevelAssetExists(const engine::Resources& resources, int level) {
  return resources.exists(ResourceManager::GetLevelPath(level), {".json"});
}

void LevelTryout::start() {
  m_Playing = m_PrefabNumber;
  // The option wins only when both the service and its value are present; otherwise the
  // component's own number stands.
  if (const auto* options = world().service<LevelTryoutOptions>(); options && options->level) m_Playing = *options->level;
  if (engine::TextMesh* title = m_Title.get()) title->text = "LEVEL " + std::to_string(m_Playing);

  const std::string path = ResourceManager::GetLevelPath(m_Playing);
  // Each step passes null on to the next, so a missing asset, a failed instantiation and a root
  // without the controller all end in the one error below.
  auto tmpl = world().resources().exists(path, {".json"}) ? ResourceManager::LoadLevel(m_Playing) : nullptr;
  engine::SceneObject* instance = tmpl ? world().instantiate(*tmpl) : nullptr;
  GameLevelController* level = instance ? instance->getComponent<GameLevelController>() : nullptr;
  if (!level) {
    engine::console::error("LevelTryout: no level asset " + path);
    return;
  }
  m_LevelController = level;
  // The callbacks hold a handle instead of this and look it up on every call, so one that fires
  // after the component is gone does nothing.
  const engine::Handle<LevelTryout> self = handle<LevelTryout>();
  level->OnLevelComplete = [self] {
    if (LevelTryout* t = self.get()) t->m_Completed = true;
  };
  level->UpdateUI();
  level->StartLevel();

  DrawingPhysics2D& drawing = m_Drawing ? *m_Drawing.get() : MakeDrawing();
  drawing.OnDrawLine.push_back([self](engine::Vec2 p) {
    LevelTryout* t = self.get();
    if (GameLevelController* l = t ? t->Level() : nullptr) l->CheckDrawPos(p);
  });
  drawing.OnDrawEnd.push_back([self] {
    if (LevelTryout* t = self.get()) t->OnStrokeEnd();
  });
  // Drawing is switched on last, once the level has started and both callbacks are in place, so no
  // stroke can go unjudged.
  drawing.canDraw = true;
  drawing.userTouchCanvas = false;
}

DrawingPhysics2D& LevelTryout::MakeDrawing() {
  engine::SceneObject& o = world().createObject("Drawing");
  DrawingPhysics2D& drawing = o.addComponent<DrawingPhysics2D>();
  drawing.linePrefab.path = STROKE_PREFAB;
  drawing.width = STROKE_WIDTH;
  // Colour channels run from 0 to 1, so each byte is divided by 255: 0x2E is 46, which gives about
  // 0.18.
  const engine::Color ink{0x2E / 255.0f, 0x2A / 255.0f, 0x26 / 255.0f, 1};
  drawing.startColor = ink;
  drawing.endColor = ink;
  // The pencil is optional; without its asset the stroke is still drawn.
  if (world().resources().exists(PENCIL_PREFAB, {".json"})) {
    if (engine::SceneObject* pencil = world().instantiate(PENCIL_PREFAB)) {
      pencil->setActive(false);
      drawing.m_Pencil = pencil;
    }
  }
  m_Drawing = &drawing;
  return drawing;
}

void LevelTryout::OnStrokeEnd() {
  DrawingPhysics2D* drawing = m_Drawing.get();
  GameLevelController* level = m_LevelController.get();
  // After a win later stroke ends are ignored, so m_Accepted never goes above 1 and EndLevel isn't
  // called twice from here.
  if (!drawing || !level || IsWon()) return;
  // The verdict is a separate value taken before the stroke is cleared and the hint points are
  // reset, so neither step can alter what the listeners receive.
  const Verdict verdict = Judge(*drawing, *level);
  drawing->ClearLines();
  if (verdict.accepted) {
    ++m_Accepted;
    drawing->canDraw = false;
    level->EndLevel();
  } else {
    ++m_Rejected;
    level->ResetHintPointState();
  }
  m_LastVerdict = verdict;
  // Iterates over a copy, because a listener may add to or clear OnStrokeJudged while it runs;
  // such changes take effect with the next stroke.
  const auto listeners = OnStrokeJudged;
  for (const auto& f : listeners) {
    if (f) f(verdict);
  }
}

}  // namespace ink
