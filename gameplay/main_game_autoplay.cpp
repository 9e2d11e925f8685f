/*
 * Plays the main game by itself through simulated touches until a set number of levels is won or
 * something goes wrong. update() is a state machine that takes at most one step per frame: it
 * waits for a level, plans a stroke from the level's hint points, feeds it in sample by sample,
 * and taps through the popup to the next level. Console errors, pending releases, timeouts,
 * adverts and message boxes are dealt with before the stage is looked at. Every ending goes
 * through Finish, which prints the summary and quits the engine.
 */
#include "gameplay/main_game_autoplay.h"

#include <cstdio>
#include <iostream>

#include "engine/app/engine.h"
#include "engine/base/console.h"
#include "engine/core/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/finger_stroke.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/popup_mission_complete.h"
#include "gameplay/scene_main_game.h"
#include "platform/ad_sandbox.h"
#include "ui/popup_message.h"

namespace ink {

namespace {

constexpr float kWobble = 0.08f;
constexpr double kNoGameTimeout = 30;  // real seconds to wait for the main game to appear

// Gives no point when the component is missing, hidden or without a rectangle, so callers never
// tap something that isn't on screen. A rectangle at x 100 with width 40 has its centre at x 120.
std::optional<engine::Vec2> CentreOf(const engine::Component* c) {
  if (!c || !c->gameObject().activeInHierarchy()) return std::nullopt;
  const engine::RectTransform* rect = c->gameObject().getComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::Rect r = rect->screenRect();
  return engine::Vec2{r.x + r.width / 2, r.y + r.height / 2};
}

// Scrambles two numbers into one. The arithmetic is unsigned, so overflow wraps in a defined way
// and the same pair gives the same result on every run.
uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

}  // namespace

MainGameAutoplay::MainGameAutoplay() = default;
MainGameAutoplay::~MainGameAutoplay() = default;

// A remainder of 0 out of 4 picks roughly one level in four, and the same seed picks the same
// levels again.
bool MainGameAutoplay::FailsFirst(int level, uint32_t seed) { return Mix(static_cast<uint32_t>(level), seed) % 4 == 0; }

void MainGameAutoplay::awake() {
  world().dontDestroyOnLoad(gameObject());
  // Capturing begins here, ahead of the first update, so errors logged in between are seen too.
  m_Console = std::make_unique<engine::ConsoleCapture>();
}

void MainGameAutoplay::Print(const std::string& line) {
  if (m_Out) {
    m_Out(line);
  } else {
    std::cout << line << std::endl;
  }
}

void MainGameAutoplay::Finish(const std::string& failure) {
  // Only the first call counts; update() also stops at once when this flag is set.
  if (m_Finished) return;
  m_Finished = true;
  engine::Engine* eng = engine::Engine::current();
  const double took = world().time().realtimeSinceStartup - m_StartedAt;
  char head[160];
  std::snprintf(head, sizeof head, "autoplay: %d level(s) won in %.1f s", m_Wins, took);
  std::string summary = head;
  if (eng) summary += "; " + engine::FrameStats::describe(eng->frameStats().summary());
  Print(summary);
  // With an engine running the failure is handed to it before quit(); without one it can only be
  // logged.
  if (!failure.empty() && eng) eng->fail("autoplay: " + failure);
  else if (!failure.empty()) engine::console::error("autoplay: " + failure);
  if (eng) eng->quit();
}

// Sends just the press. The release is kept for the next update, so the two arrive in separate
// frames.
void MainGameAutoplay::Tap(engine::Vec2 screen) {
  world().input().push({engine::InputEvent::Kind::Down, 0, screen});
  m_PendingUp = screen;
}

void MainGameAutoplay::PlanStroke(bool fail) {
  SceneMainGame* game = SceneMainGame::getInstance();
  GameLevelController* level = game ? game->m_CurLevelController.get() : nullptr;
  DrawingPhysics2D* drawer = game ? game->m_Drawer.get() : nullptr;
  engine::Camera* camera = world().mainCamera();
  // Cleared before the checks, so when something is missing the plan stays empty and update() ends
  // the run for lack of a route.
  m_Samples.clear();
  m_Sample = 0;
  if (!level || !drawer || !camera) return;
  std::vector<engine::Vec2> points = level->m_Level.m_ListHintPos;
  bool closed = level->m_Level.m_PathType == LevelModel::PathType::Close;
  // A closed route of 5 points becomes an open one of 4: the last hint point is dropped, and so is
  // the way back to the first.
  if (fail && points.size() >= 2) {
    points.pop_back();  // leaves the last point out
    closed = false;
  }
  FingerOptions o;
  o.spacing = drawer->width;
  o.wobble = kWobble;
  // The added 1 gives the failing stroke a different seed from the proper one on the same level,
  // while both stay repeatable.
  o.seed = Mix(static_cast<uint32_t>(m_Level), m_Seed + (fail ? 1u : 0u));
  for (engine::Vec2 p : FingerStroke(points, closed, o)) {
    // Input events take screen positions. All points are converted now, so the stroke fits only as
    // long as the camera stays put while it is drawn.
    const engine::Vec3 s = camera->worldToScreenPoint({p.x, p.y, 0});
    m_Samples.push_back({s.x, s.y});
  }
}

void MainGameAutoplay::update() {
  if (m_Finished) return;
  const double now = world().time().realtimeSinceStartup;
  // A negative value means the clock hasn't started; the first update sets it.
  if (m_StartedAt < 0) m_StartedAt = now;
  if (m_Console) {
    for (const engine::ConsoleLine& line : m_Console->lines()) {
      // Keeps the earliest error, as later ones may only follow from it.
      if (line.level == engine::LogLevel::Error && m_FirstError.empty()) m_FirstError = line.text;
    }
    m_Console->clear();
  }
  if (!m_FirstError.empty()) return Finish("an error on the console: " + m_FirstError);
  // The release takes up the whole update, so no new press can be sent in the same frame.
  if (m_PendingUp) {
    world().input().push({engine::InputEvent::Kind::Up, 0, *m_PendingUp});
    m_PendingUp.reset();
    return;
  }

  SceneMainGame* game = SceneMainGame::getInstance();
  if (!game) {
    if (now - m_StartedAt > kNoGameTimeout) Finish("no main game scene to play");
    return;
  }
  // The limit counts from the moment the level was picked up and is restarted only by the next
  // level, so it also covers the popup and the wait after a win.
  if (m_Stage != Stage::WaitLevel && now - m_LevelStartedAt > m_LevelTimeout) {
    char why[120];
    std::snprintf(why, sizeof why, "level %d not won in %.0f s", m_Level, m_LevelTimeout);
    return Finish(why);
  }

  // An advert on screen: headless the sandbox's player watches it; in a
  // window the autoplay closes it once it may.
  if (platform::AdSandbox* ads = platform::AdSandbox::Find(); ads && ads->fullScreenShowing()) {
    const engine::Engine* eng = engine::Engine::current();
    if (eng && !eng->options().headless && !Paused(now)) {
      if (std::optional<engine::Vec2> close = ads->closeButtonCenter()) {
        Tap(*close);
        m_NextActionAt = now + m_Pause;
      }
    }
    // Reached whether or not a tap was sent: while the advert shows, the stage stands still and a
    // stroke under way gets no further samples.
    return;
  }
  // A message box (no video, say): OK.
  if (PopupMessage* box = PopupMessage::instance.get(); box && box->GetState() == Popup::State::Shown) {
    if (!Paused(now)) {
      if (std::optional<engine::Vec2> ok = CentreOf(box->m_BtnMiddle.get())) Tap(*ok);
      m_NextActionAt = now + m_Pause;
    }
    return;
  }

  GameLevelController* level = game->m_CurLevelController.get();
  DrawingPhysics2D* drawer = game->m_Drawer.get();
  switch (m_Stage) {
    case Stage::WaitLevel:
    case Stage::WaitStart:
      // The end flag must be clear as well, or the level just won would be taken for the next one.
      if (level && !game->IS_END_LEVEL) {
        m_Stage = Stage::Play;
        m_Level = game->CurrentLevel();
        // Starts as true on levels that should go right at once. When FailsFirst is true it starts
        // as false, so the first stroke is the failing one and the second is proper.
        m_FailedOnce = !FailsFirst(m_Level, m_Seed);
        m_LevelStartedAt = now;
        m_NextActionAt = now + m_Pause;
      }
      return;
    case Stage::Play:
    case Stage::Drawing:
      if (game->IS_END_LEVEL) {
        ++m_Wins;
        char line[160];
        std::snprintf(line, sizeof line, "autoplay: level %d asset LV_%d strokes %d time %.1f s", m_Level,
                      level ? level->m_Level.m_Level : 0, game->m_CountDraw, static_cast<double>(game->m_TimeInLevel));
        Print(line);
        // The level can be won before the last sample is sent; the release keeps the touch from
        // staying down. A Drawing stage always has at least two samples, so back() is valid, but
        // only before the clear below.
        if (m_Stage == Stage::Drawing) world().input().push({engine::InputEvent::Kind::Up, 0, m_Samples.back()});
        m_Samples.clear();
        m_Stage = Stage::WaitNext;
        if (m_Wins >= m_Levels) Finish("");
        return;
      }
      break;
    case Stage::WaitNext: {
      PopupMissionComplete* popup = game->m_PopupMissionComplete.get();
      if (!popup) return Finish("no level-complete popup");
      if (popup->GetState() == Popup::State::Shown && !popup->IsGoingNext() && !Paused(now)) {
        // If the button has no position yet the stage stays as it is, and the next update tries
        // again.
        if (std::optional<engine::Vec2> next = CentreOf(popup->m_BtnNext.get())) {
          Tap(*next);
          m_Stage = Stage::WaitStart;
          m_NextActionAt = now + m_Pause;
        }
      }
      return;
    }
  }

  if (m_Stage == Stage::Drawing) {
    // One sample goes out per update: three samples give a press and two moves, and the fourth
    // update sends the release at the last position.
    if (m_Sample < m_Samples.size()) {
      world().input().push({m_Sample == 0 ? engine::InputEvent::Kind::Down : engine::InputEvent::Kind::Move, 0,
                            m_Samples[m_Sample]});
      ++m_Sample;
    } else {
      world().input().push({engine::InputEvent::Kind::Up, 0, m_Samples.back()});
      // Back in Play, a stroke that didn't win the level is followed by another after the pause.
      m_Stage = Stage::Play;
      m_NextActionAt = now + m_Pause;
    }
    return;
  }
  // Playing: the hint tutorial's overlay wants the hint button.
  if (Paused(now)) return;
  if (const engine::SceneObject* shade = game->m_ObjTutShadow.get(); shade && shade->activeInHierarchy()) {
    if (std::optional<engine::Vec2> hint = CentreOf(game->m_BtnHint.get())) Tap(*hint);
    m_NextActionAt = now + m_Pause;
    return;
  }
  // Simply waits for the drawing to become ready; the level's time limit keeps this from going on
  // forever.
  if (!level || !drawer || !drawer->gameObject().activeInHierarchy() || drawer->isDrawing) return;
  const bool fail = !m_FailedOnce;
  // Set before the stroke is even planned, so a level gets at most one failing stroke.
  m_FailedOnce = true;
  PlanStroke(fail);
  if (m_Samples.size() < 2) return Finish("level " + std::to_string(m_Level) + " has no route to draw");
  m_Stage = Stage::Drawing;
}

}  // namespace ink
