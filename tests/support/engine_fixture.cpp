/*
 * Boots a complete engine for each test and lets the test advance it one frame at a time. The
 * constructor turns off console echo and boots with the default options, so a test body starts
 * with a running engine; calling boot again replaces that engine.
 */
#include "tests/support/engine_fixture.h"

#include "engine/components/render_system.h"

namespace test {

EngineFixture::EngineFixture() {
  engine::console::setEchoToStderr(false);
  boot(defaultOptions());
}

EngineFixture::~EngineFixture() {
  engine_.reset();
  engine::console::setEchoToStderr(true);
}

engine::EngineOptions EngineFixture::defaultOptions() const {
  engine::EngineOptions o;
  o.headless = true;
  o.fixedDt = kStep;
  o.dataDir = data_.path();
  o.resourcesDir = std::filesystem::path(INK_SOURCE_DIR) / "resources";
  o.screenWidth = 640;
  o.screenHeight = 1136;
  return o;
}

void EngineFixture::boot(engine::EngineOptions options) {
  // The old engine is destroyed before the new one is built, so the two never use the data folder
  // at once.
  engine_.reset();
  options.dataDir = data_.path();
  engine_ = std::make_unique<engine::Engine>(std::move(options));
}

void EngineFixture::runFrames(int n) {
  for (int i = 0; i < n; ++i) engine_->frame();
}

void EngineFixture::runFor(double seconds) {
  const double end = world().clock().now() + seconds - 1e-9;
  while (world().clock().now() < end) engine_->frame();
}

void EngineFixture::loadScene(const std::string& name) {
  ASSERT_TRUE(world().loadScene(name)) << name;
  runFrames(1);
}

EngineFixture::Pixel EngineFixture::pixelAt(int x, int y) {
  auto* r = engine_->render();
  // Without a renderer, the result is transparent black.
  if (!r) return {0, 0, 0, 0};
  engine::RgbaImage img = r->readPixels();
  engine::Rgba8 p = img.atScreen(x, y);
  return {p.r, p.g, p.b, p.a};
}

}  // namespace test
