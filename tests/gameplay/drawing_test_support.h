#pragma once
// A headless engine with a main camera of 128 screen pixels per world unit
// (so whole and half world units convert exactly both ways), a pencil and
// one DrawingPhysics2D ready for play, whose events are written to a log.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/gameplay_components.h"
#include "tests/support/engine_fixture.h"

namespace gameplay_test {

using engine::Vec2;
using engine::Vec3;

class DrawingFixture : public test::EngineFixture {
 protected:
  void SetUp() override {
    ink::RegisterGameplayComponents(world().registry());
    engine::SceneObject& cam = world().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    camera = &cam.addComponent<engine::Camera>();
    camera->orthographicSize = 4.4375f;  // 1136 px / 8.875 units = 128 px per unit

    pencil = &world().createObject("Pencil");
    engine::SceneObject& o = world().createObject("Drawing");
    drawing = &o.addComponent<ink::DrawingPhysics2D>();
    drawing->linePrefab.path = "Prefabs/Gameplay/StrokeLine";
    drawing->m_Pencil = pencil;
    drawing->width = 1;
    drawing->canDraw = true;
    drawing->userTouchCanvas = false;
    drawing->OnDrawClear.push_back([this] { log.push_back("clear"); });
    drawing->OnDrawStart.push_back([this] { log.push_back("start"); });
    drawing->OnDrawEnd.push_back([this] { log.push_back("end"); });
    drawing->OnDrawCancel.push_back([this] { log.push_back("cancel"); });
    drawing->OnDrawLine.push_back([this](Vec2 p) { log.push_back(point(p)); });
    runFrames(1);  // start()
    log.clear();
  }

  static std::string point(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "line %g,%g", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
  }

  Vec2 toScreen(Vec2 w) const {
    Vec3 s = camera->worldToScreenPoint({w.x, w.y, 0});
    return {s.x, s.y};
  }
  void push(engine::InputEvent::Kind kind, Vec2 w, int id) { world().input().push({kind, id, toScreen(w)}); }
  // Each queues one touch event (world units) for the next frame.
  void down(Vec2 w, int id = 0) { push(engine::InputEvent::Kind::Down, w, id); }
  void move(Vec2 w, int id = 0) { push(engine::InputEvent::Kind::Move, w, id); }
  void up(Vec2 w, int id = 0) { push(engine::InputEvent::Kind::Up, w, id); }
  void cancel(int id = 0) { push(engine::InputEvent::Kind::Cancel, {}, id); }
  void frame() { runFrames(1); }

  // Clears the stroke whenever it ends, as the game session does.
  void clearOnEnd() {
    drawing->OnDrawEnd.push_back([this] { drawing->ClearLines(); });
  }

  engine::Camera* camera = nullptr;
  engine::SceneObject* pencil = nullptr;
  ink::DrawingPhysics2D* drawing = nullptr;
  std::vector<std::string> log;
};

}  // namespace gameplay_test
