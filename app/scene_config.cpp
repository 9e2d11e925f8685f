/*
 * Replaces the running scene through routines on one shared loader, and gives buttons their click
 * sound or scene change. The overloads taking a SceneName turn it into text, and the loads end in
 * SimpleLoad or ProgressLoad, which poll the engine's operation once per frame and call the finish
 * callback on success and failure alike. LoadScene wraps the simple path with the time scale reset
 * and the loading popup.
 */
#include "app/scene_config.h"

#include <algorithm>

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "sound/sound_config.h"
#include "ui/ol_popup_loading.h"
#include "utils/simple_log.h"

namespace ink {

std::string_view SceneNameText(SceneName scene) {
  switch (scene) {
    case SceneName::SplashScreen: return "SplashScreen";
    case SceneName::Home: return "Home";
    case SceneName::MainGame: return "MainGame";
  }
  // Reached only by a number cast to SceneName that matches none of its values.
  return "SplashScreen";
}

void SceneConfig::awake() {
  SingletonObject<SceneConfig>::awake();
  if (isInstance()) gameObject().setName("SceneConfig");
}

void SceneConfig::LoadScene(SceneName sceneName, bool showLoading) {
  LoadScene(std::string(SceneNameText(sceneName)), showLoading);
}

void SceneConfig::LoadScene(const std::string& sceneName, bool showLoading) {
  engine::World* world = engine::World::current();
  SceneConfig* loader = getInstance();
  if (!world || !loader) return;
  // A scene left while paused would otherwise hand its time scale of 0 to the next one.
  world->setTimeScale(1);
  if (showLoading) {
    if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Show();
  }
  loader->LoadSceneAsyncSimple(sceneName, [] {
    if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Hide();
  });
}

void SceneConfig::LoadSceneAsyncSimple(SceneName sceneName, Finish finishCallback) {
  LoadSceneAsyncSimple(std::string(SceneNameText(sceneName)), std::move(finishCallback));
}

void SceneConfig::LoadSceneAsyncSimple(const std::string& sceneName, Finish finishCallback) {
  startRoutine(SimpleLoad(sceneName, std::move(finishCallback)), "load");
}

void SceneConfig::LoadSceneAsync(SceneName sceneName, Progress progressCallback, Finish finishCallback) {
  LoadSceneAsync(std::string(SceneNameText(sceneName)), std::move(progressCallback), std::move(finishCallback));
}

void SceneConfig::LoadSceneAsync(const std::string& sceneName, Progress progressCallback, Finish finishCallback) {
  startRoutine(ProgressLoad(sceneName, std::move(progressCallback), std::move(finishCallback)), "load");
}

// The parameters are taken by value because the routine outlives the call that starts it; a
// reference to the caller's string could dangle after the first co_await.
engine::Routine SceneConfig::SimpleLoad(std::string sceneName, Finish finish) {
  auto op = world().loadSceneAsync(sceneName, engine::LoadSceneMode::Single);
  while (!op->isDone()) co_await engine::NextFrame{};
  if (op->failed()) SimpleLog::Log("load failed: " + sceneName);
  else SimpleLog::Log("load done");
  if (finish) finish();
}

engine::Routine SceneConfig::ProgressLoad(std::string sceneName, Progress progress, Finish finish) {
  float last = 0;
  auto report = [&](float fraction) {
    // Taking the maximum keeps the bar from moving back: after 0.5, a report of 0.3 sends 0.5
    // again.
    last = std::max(last, std::clamp(fraction, 0.0f, 1.0f));
    if (progress) progress(last);
  };
  float p = 0;
  report(0);

  // The simulated phase: 0.1 s of game time (real time while the game is paused).
  const engine::Time& time = world().time();
  // The clock is chosen once, at the start. With a time scale of 0 game time stands still, so
  // neither the loop below nor its waits would end on it.
  const bool realClock = time.timeScale <= 0;
  const engine::TimeSource source = realClock ? engine::TimeSource::Real : engine::TimeSource::Game;
  auto now = [&time, realClock] { return realClock ? time.realtimeSinceStartup : time.time; };
  const double start = now();
  while (now() - start < 0.1 && p < 100) {
    p += 10;
    SimpleLog::Log("Loading Scene: progress " + ToLogText(p));
    report(p / 100);
    // Waits end on a frame, so slow frames mean fewer steps: if each wait takes 0.04 s, steps run
    // at 0, 0.04 and 0.08 s and leave p at 30.
    co_await engine::WaitFor(0.1 / 5, source);
  }

  const float r = 100 - p;
  auto op = world().loadSceneAsync(sceneName, engine::LoadSceneMode::Single);
  while (!op->isDone()) {
    const float real = op->progress();
    // The real load fills only the share the simulated phase left. With p at 30, r is 70, and a
    // load at 0.5 gives 30 + 35 = 65.
    p = (100 - r) + real * r;
    SimpleLog::Log("Loading Scene 2: real " + ToLogText(real * 100) + " fake: " + ToLogText(real * r));
    SimpleLog::Log("Loading Scene 2: progress " + ToLogText(p));
    report(p / 100 >= 0.9f ? 1.0f : p / 100);
    co_await engine::NextFrame{};
  }
  // Covers a load that is done before the loop has reported 1, including one that failed at once.
  if (last < 1) report(1);
  if (op->failed()) SimpleLog::Log("load failed: " + sceneName);
  else SimpleLog::Log("load done");
  if (finish) finish();
}

void MyScene::start() { AddSoundClickForButtons(); }

void MyScene::AddSoundClickForButtons() {
  for (engine::Button* button : gameObject().getComponentsInChildren<engine::Button>(false)) {
    // The test lets this run again, for buttons added later, without giving one button two sounds.
    if (!button->gameObject().getComponent<SoundButton>()) button->gameObject().addComponent<SoundButton>();
  }
}

void LoadSceneButton::awake() {
  m_Button = gameObject().getComponent<engine::Button>();
  if (engine::Button* b = m_Button.get()) {
    const engine::Handle<LoadSceneButton> self = handle<LoadSceneButton>();
    m_Listener = b->onClick.add([self] {
      // The scene name is read at the click, so a change made after awake counts, and an empty
      // name does nothing.
      if (LoadSceneButton* me = self.get(); me && !me->sceneName.empty()) SceneConfig::LoadScene(me->sceneName, me->showLoading);
    });
  }
}

void LoadSceneButton::onDestroy() {
  // The button may be destroyed before this component, so the handle is checked; a listener number
  // of 0 means nothing was added.
  if (engine::Button* b = m_Button.get(); b && m_Listener) b->onClick.remove(m_Listener);
  m_Listener = 0;
}

void RegisterSceneLoading(engine::ComponentRegistry& registry) {
  registry.add<SceneConfig>("SceneConfig");
  registry.add<MyScene>("MyScene");
  registry.add<SceneHome>("SceneHome").base<MyScene>();
  registry.add<LoadSceneButton>("LoadSceneButton")
      .field("sceneName", &LoadSceneButton::sceneName)
      .field("showLoading", &LoadSceneButton::showLoading);
}

}  // namespace ink
