/*
 * Keeps one frame-rate overlay and refreshes its label each frame. getInstance() finds or
 * instantiates it, awake() settles which overlay is the registered one, and start() either removes
 * it or measures the screen. After that update() turns the smoothed frame time into a rate and
 * passes it to FrameText and ColorFor. The instance handle is the state shared between overlays.
 */
#include "utils/my_mini_profiler.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "utils/application.h"
#include "utils/constants.h"
#include "utils/my_utils.h"

namespace ink {

namespace {

// "0.00": two decimals, a midpoint of the exact value rounded away from zero.
std::string twoDecimals(float value) {
  if (!std::isfinite(value)) return "0.00";
  const double hundredths = std::round(static_cast<double>(value) * 100.0);  // exact for a float
  const bool negative = hundredths < 0;
  // Sign and digits are handled apart, so the remainder is never negative: 6.05 gives 605, then
  // "6" and "05" after padding. A value such as -0.001 rounds to zero, which is not below 0, and
  // prints "0.00" without a minus.
  const long long n = std::llround(std::abs(hundredths));
  std::string fraction = std::to_string(n % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(n / 100) + "." + fraction;
}

int truncateToInt(float value) {
  if (!(value == value)) return 0;
  // Converting a float outside the int range is undefined, so the ends are clamped first. INT_MAX
  // has no exact float, hence the test against 2^31 with >=; -2^31 is exact and may pass to the
  // cast.
  if (value >= 2147483648.0f) return INT_MAX;
  if (value < -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

MyMiniProfiler* MyMiniProfiler::getInstance() {
  if (MyMiniProfiler* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (MyMiniProfiler* found = world->findObjectOfType<MyMiniProfiler>(true)) {
    instance = engine::Handle<MyMiniProfiler>(found);
    return found;
  }
  engine::SceneObject* made = world->instantiate(kResourcePath);
  MyMiniProfiler* created = made ? made->getComponent<MyMiniProfiler>() : nullptr;
  // An awake() run during instantiate may already have registered an overlay; that one is kept.
  if (created && !instance.get()) instance = engine::Handle<MyMiniProfiler>(created);
  return created;
}

void MyMiniProfiler::Show() {
  if (Constants::TEST_MODE) gameObject().setActive(true);
}

void MyMiniProfiler::Hide() { gameObject().setActive(false); }

std::string MyMiniProfiler::FrameText(float fps, int targetFrameRate, float screenSizeInches) {
  return std::to_string(truncateToInt(fps)) + "/" + std::to_string(targetFrameRate) + " " +
         twoDecimals(screenSizeInches);
}

engine::Color MyMiniProfiler::ColorFor(float fps) const {
  // The tests must stay in ascending order, as the first match wins: 30 is colorWarning, 40
  // colorMedium, 50 colorGood, and a rate of 0 is colorBad.
  if (fps < 30) return colorBad;
  if (fps < 40) return colorWarning;
  if (fps < 50) return colorMedium;
  return colorGood;
}

void MyMiniProfiler::awake() {
  if (MyMiniProfiler* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    // Leaves before the handle is touched, so the surviving overlay stays registered.
    return;
  }
  instance = engine::Handle<MyMiniProfiler>(this);
  world().dontDestroyOnLoad(gameObject());
  gameObject().setName("MyMiniProfiler");
}

void MyMiniProfiler::start() {
  if (!Constants::TEST_MODE) {
    world().destroy(gameObject());
    return;
  }
  screenSize = MyUtils::GetScreenSizeInInches(world().device());
}

void MyMiniProfiler::update() {
  if (!Constants::TEST_MODE) return;  // going away (see start)
  const double smooth = world().time().smoothDeltaTime;
  // A smoothed time of 0.016 s gives 62.5, shown as "62"; a time of 0 would otherwise divide by
  // zero.
  const float fps = smooth > 0 ? static_cast<float>(1.0 / smooth) : 0.0f;
  if (engine::Text* label = lbFPS.get()) {
    label->text = FrameText(fps, Application::targetFrameRate(), screenSize);
    label->color = ColorFor(fps);
  }
}

void RegisterMyMiniProfiler(engine::ComponentRegistry& registry) {
  // screenSize is left out because start() measures it on the running device.
  registry.add<MyMiniProfiler>("MyMiniProfiler")
      .field("lbFPS", &MyMiniProfiler::lbFPS)
      .field("colorGood", &MyMiniProfiler::colorGood)
      .field("colorMedium", &MyMiniProfiler::colorMedium)
      .field("colorWarning", &MyMiniProfiler::colorWarning)
      .field("colorBad", &MyMiniProfiler::colorBad);
}

}  // namespace ink
