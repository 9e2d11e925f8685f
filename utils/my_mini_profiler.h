#pragma once
// MyMiniProfiler: the frame-rate overlay of test builds. Shows
// "<fps>/<target fps> <screen diagonal in inches>", for example
// "58/60 6.10", coloured by the frame rate: below 30 colorBad, below 40
// colorWarning, below 50 colorMedium, else colorGood.
//
// Lifecycle:
// - awake(): the first live overlay becomes the instance, moves to the
//   persistent scene and is named "MyMiniProfiler"; a later one, while the
//   instance lives, destroys its own scene object.
// - start(): without Constants::TEST_MODE the overlay destroys its scene
//   object (it never shows in a shipped build); otherwise it measures the
//   screen diagonal once (MyUtils::GetScreenSizeInInches).
// - update(), while active: fps = 1 / the engine's smoothed frame time (0
//   while that is 0, say at time scale 0), truncated for the text; the
//   target is Application::targetFrameRate().
// Nothing in the game creates one: a scene places it, or a test build calls
// getInstance(), which instantiates "Prefabs/Utils/MyMiniProfiler" (a
// canvas with the Text lbFPS in its top-left corner). Main thread only.

#include <string>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
class Text;
}  // namespace engine

namespace ink {

class MyMiniProfiler : public engine::Component {
 public:
  std::string_view typeName() const override { return "MyMiniProfiler"; }

  static inline engine::Handle<MyMiniProfiler> instance;
  static constexpr const char* kResourcePath = "Prefabs/Utils/MyMiniProfiler";

  engine::Handle<engine::Text> lbFPS;
  engine::Color colorGood{0, 1, 0, 1};
  engine::Color colorMedium{1, 1, 1, 1};
  engine::Color colorWarning{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  engine::Color colorBad{1, 0, 0, 1};
  float screenSize = 0;  // inches, measured at start

  // The live overlay: the registered one, else one in the loaded scenes,
  // else a new instance of the template; null when there is no World or
  // the template cannot be instantiated.
  static MyMiniProfiler* getInstance();

  // Activates the overlay's object (only in test mode).
  void Show();
  // Deactivates the overlay's object.
  void Hide();

  // The figures of one frame step (exposed for tests).
  static std::string FrameText(float fps, int targetFrameRate, float screenSizeInches);
  engine::Color ColorFor(float fps) const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
};

void RegisterMyMiniProfiler(engine::ComponentRegistry& registry);

}  // namespace ink
