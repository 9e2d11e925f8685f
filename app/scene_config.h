#pragma once
// Scene loading: the three scenes of the game, a persistent loader that
// replaces the current scene by another (simply, or with a progress figure
// for a loading bar), and the base of scene controllers.
//
//   SceneConfig::LoadScene(SceneName::MainGame, true);   // busy indicator while it loads
//   SceneConfig::getInstance()->LoadSceneAsync(SceneName::Home,
//       [bar](float f) { bar->SetProgress(f); }, [] { /* the scene is up */ });
//
// SceneName: SplashScreen 0, Home 1, MainGame 2; a value's name is its
// scene's name (SceneNameText). Every operation also takes a scene by
// name, for scenes outside the enumeration (the UI kit showcase).
//
// LoadScene(scene, showLoading): sets the time scale to 1, shows the
// shared OLPopupLoading when asked, loads simply, and hides the loading
// popup when done (shown or not).
// LoadSceneAsyncSimple(scene, finish): starts a background load replacing
// every loaded scene, waits for it frame by frame, writes "load done"
// (debug) and calls `finish`.
// LoadSceneAsync(scene, progress, finish): reports a progress fraction
// 0..1 that never decreases, 0 first and 1 last. For 0.1 s of game time
// it is simulated (10 % per step, a step every 0.02 s, so the bar moves at
// once); the real load then fills the rest, and from 90 % on the bar shows
// full while the scene activates. Debug lines "Loading Scene: progress P",
// "Loading Scene 2: real R fake: F", "Loading Scene 2: progress P", then
// "load done". While the game's time scale is 0 the simulated phase counts
// real time, so a paused game still loads.
// A scene that is not in the resources is logged by the engine and
// reported as "load failed: <name>"; the finish callback still runs (so a
// loading popup never stays up), after a last progress of 1.
// Both callbacks may be empty. The routines run on the loader, which lives
// in the persistent scene, so they outlive the scene that started them;
// one load at a time is the caller's concern.
//
// MyScene: when a scene controller starts, every active button under its
// object that has no SoundButton gets one (the click cue). SceneHome, the
// home scene's controller, adds nothing to that.

#include <functional>
#include <string>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "utils/singleton_object.h"

namespace engine {
class Button;
class ComponentRegistry;
}  // namespace engine

namespace ink {

enum class SceneName { SplashScreen = 0, Home = 1, MainGame = 2 };

// "SplashScreen", "Home", "MainGame".
std::string_view SceneNameText(SceneName scene);

class SceneConfig : public SingletonObject<SceneConfig> {
 public:
  using Finish = std::function<void()>;
  using Progress = std::function<void(float)>;

  std::string_view typeName() const override { return "SceneConfig"; }

  static SceneConfig* getInstance() { return SingletonObject<SceneConfig>::getInstance("SceneConfig"); }

  static void LoadScene(SceneName sceneName, bool showLoading);
  static void LoadScene(const std::string& sceneName, bool showLoading);
  void LoadSceneAsyncSimple(SceneName sceneName, Finish finishCallback);
  void LoadSceneAsyncSimple(const std::string& sceneName, Finish finishCallback);
  void LoadSceneAsync(SceneName sceneName, Progress progressCallback, Finish finishCallback);
  void LoadSceneAsync(const std::string& sceneName, Progress progressCallback, Finish finishCallback);

 protected:
  void awake() override;

 private:
  engine::Routine SimpleLoad(std::string sceneName, Finish finish);
  engine::Routine ProgressLoad(std::string sceneName, Progress progress, Finish finish);
};

class MyScene : public engine::Component {
 public:
  std::string_view typeName() const override { return "MyScene"; }

  virtual void AddSoundClickForButtons();

 protected:
  void start() override;
};

class SceneHome : public MyScene {
 public:
  std::string_view typeName() const override { return "SceneHome"; }
};

// LoadSceneButton: the Button on its object loads `sceneName` through
// SceneConfig::LoadScene (with the busy indicator when showLoading). The
// placeholder scenes use it to lead back to the UI kit.
class LoadSceneButton : public engine::Component {
 public:
  std::string_view typeName() const override { return "LoadSceneButton"; }

  std::string sceneName;
  bool showLoading = true;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  engine::Handle<engine::Button> m_Button;
  int m_Listener = 0;
};

void RegisterSceneLoading(engine::ComponentRegistry& registry);

}  // namespace ink
