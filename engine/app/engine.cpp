/*
 * Builds the game's world and services from the options, drives them frame by frame and takes them
 * down again. The constructor claims the data folder, creates the World, lends it the services as
 * plain pointers and hooks rendering, tweens and audio into its step. run() then repeats frame()
 * until a quit or a limit, and turns recorded failures into the exit code. Start problems found in
 * the input script or the screenshot targets are collected rather than thrown, and run() refuses
 * to begin if there are some. Teardown order matters because the World's components may use the
 * services until they are gone.
 */
#include "engine/app/engine.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include <SDL.h>

#include "engine/audio/audio_device.h"
#include "engine/base/console.h"
#include "engine/components/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture_cache.h"
#include "engine/app/frame_pacer.h"
#include "engine/app/showcase_ui.h"
#include "engine/app/window_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_registry.h"
#include "engine/net/http_client.h"
#include "engine/prefs/pref_store.h"
#include "engine/tween/tween_service.h"

namespace engine {

namespace {
// Each Engine remembers the one it replaced in previous_ and puts it back when it is destroyed, so
// nested Engines must end in reverse order.
Engine* g_engine = nullptr;  // the running Engine (one at a time)

// A scripted tap's point: the centre of the UI element at the object path.
// Of several objects at that path, the first active one.
std::optional<Vec2> uiTapPoint(World& world, const std::string& path, std::string* error) {
  // "Canvas/Panel/Play" is split into the root's name "Canvas" and the rest "Panel/Play", which is
  // looked up below that root. A path without a slash names the root itself.
  const size_t slash = path.find('/');
  const std::string_view first = std::string_view(path).substr(0, slash);
  const std::string_view rest = slash == std::string::npos ? std::string_view{} : std::string_view(path).substr(slash + 1);
  SceneObject* found = nullptr;
  for (SceneObject* root : world.rootObjects()) {
    if (root->destroyed() || root->name() != first) continue;
    Transform* t = rest.empty() ? &root->transform() : root->transform().find(rest);
    if (!t) continue;
    SceneObject& o = t->gameObject();
    // An inactive match is kept until an active one turns up, so that the error can say "is
    // inactive" instead of "no such object". Once an active one is found, later matches are
    // ignored.
    if (!found || (!found->activeInHierarchy() && o.activeInHierarchy())) found = &o;
  }
  auto fail = [&](const char* why) -> std::optional<Vec2> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!found) return fail("no such object");
  if (!found->activeInHierarchy()) return fail("is inactive");
  const RectTransform* rect = found->getComponent<RectTransform>();
  if (!rect) return fail("is not a UI element (no RectTransform)");
  // A rect at (100, 40) of 200 by 60 gives the point (200, 70).
  const Rect r = rect->screenRect();
  return Vec2{r.x + r.width / 2, r.y + r.height / 2};
}
}  // namespace

Engine* Engine::current() { return g_engine; }

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  // Resolved paths handed between services must not get a relative root
  // put in front twice.
  if (!options_.resourcesDir.empty()) {
    auto absolute = std::filesystem::absolute(options_.resourcesDir, ec);
    if (!ec) options_.resourcesDir = absolute.lexically_normal();
  }
  // The preference store locks the data folder first: a second run on the
  // same folder stops here, before it touches anything in it.
  prefs_ = std::make_unique<PrefStore>(options_.dataDir / "prefs");
  if (prefs_->folderInUse()) {
    // Throwing here skips ~Engine(), so this must come before g_engine and the log file are
    // touched: nothing would undo them.
    prefs_.reset();
    throw DataFolderInUse("the data folder " + options_.dataDir.string() +
                          " is in use by another run of the game (its preferences are locked)");
  }
  previous_ = g_engine;
  g_engine = this;
  console::openLogFile(options_.dataDir / "inktrail.log");
  if (options_.verbose) console::setDebugToStderr(true);

  WorldConfig cfg;
  cfg.dataFolder = options_.dataDir;
  cfg.resourcesFolder = options_.resourcesDir;
  if (options_.fixedDt) {
    auto clock = std::make_unique<VirtualClock>(*options_.fixedDt);
    // The pointer is taken before the clock moves into the config, and is valid only as long as
    // the World that ends up owning it.
    virtualClock_ = clock.get();
    cfg.clock = std::move(clock);
  }
  world_ = std::make_unique<World>(std::move(cfg));
  Device& device = world_->device();
  // Gives the device a size even if no renderer can be made. When there is one, its actual size
  // replaces this further down.
  device.setScreenSize(options_.screenWidth, options_.screenHeight);
  if (options_.dpi) device.setDpi(*options_.dpi);
  if (options_.safeArea) device.setSafeArea(*options_.safeArea);

  http_ = std::make_unique<HttpClient>(world_->mainThreadQueue());
  audio_ = std::make_unique<AudioDevice>(options_.headless ? AudioBackend::Silent : AudioBackend::Real);
  tweens_ = std::make_unique<TweenService>();

  registerEngineComponents(world_->registry());
  registerUiComponents(world_->registry());
  registerShowcaseUi(world_->registry());
  // The World receives bare pointers while the Engine keeps ownership, so the services have to
  // outlive the World.
  world_->setService<AudioDevice>(audio_.get());
  world_->setService<TweenService>(tweens_.get());
  world_->setService<PrefStore>(prefs_.get());
  world_->setService<HttpClient>(http_.get());

  std::unique_ptr<Renderer> renderer;
  if (options_.headless) {
    renderer = Renderer::createHeadless(options_.screenWidth, options_.screenHeight);
  } else {
    WindowOptions w;
    w.title = options_.windowTitle;
    w.width = options_.screenWidth;
    w.height = options_.screenHeight;
    renderer = Renderer::createWindowed(w);
    // A missing window is not fatal: options_ is changed too, so options().headless tells later
    // callers what really happened.
    if (!renderer) {
      console::warning("no window could be opened; running headless");
      options_.headless = true;
      renderer = Renderer::createHeadless(options_.screenWidth, options_.screenHeight);
    }
  }
  if (renderer) {
    // Must happen before the next line moves the renderer away; from then on it is reached through
    // render_. If neither kind of renderer could be made, render_ stays null and every later use
    // has to test for that.
    renderer->textures().setResourceRoot(options_.resourcesDir);
    render_ = std::make_unique<RenderSystem>(std::move(renderer));
    world_->setService<RenderSystem>(render_.get());
    world_->setService<Renderer>(&render_->renderer());
    world_->setService<TextureCache>(&render_->renderer().textures());
    world_->setService<TextRenderer>(&render_->renderer().text());
    // The renderer's size counts from here on, since it may differ from the one requested.
    device.setScreenSize(render_->renderer().width(), render_->renderer().height());
    world_->hooks().render.push_back([this] { render_->render(*world_); });
  }

  // Audio follows the unscaled time step, while tweens receive both steps. The hook captures
  // `this`, which holds because the destructor drops the World, and the hooks with it, before
  // these services.
  world_->hooks().afterUpdate.push_back([this] {
    const Time& t = world_->time();
    tweens_->update(static_cast<float>(t.deltaTime), static_cast<float>(t.unscaledDeltaTime));
    audio_->update(t.unscaledDeltaTime);
  });

  if (!options_.inputScript.empty()) {
    std::string error;
    script_ = InputScript::load(options_.inputScript.string(), &error);
    // The Engine is still constructed without a script; the recorded message is what makes run()
    // answer 2.
    if (!script_) failStart("input script " + error);
    else script_->setTapLocator(&uiTapPoint);
  }
  for (const Screenshot& shot : options_.screenshots) {
    // A folder that cannot be made fails now, not seconds into the run.
    const std::filesystem::path folder = shot.file.parent_path();
    std::error_code fec;
    // The error code is not examined here; the test below asks whether the folder exists
    // afterwards. A target that is itself a folder is refused as well. A bare "shot.png" has no
    // parent, so nothing is created for it.
    if (!folder.empty()) std::filesystem::create_directories(folder, fec);
    if (std::filesystem::is_directory(shot.file, fec) ||
        (!folder.empty() && !std::filesystem::is_directory(folder, fec))) {
      failStart("screenshot " + shot.file.string() + " cannot be written there");
    }
  }
  pendingShots_ = options_.screenshots;
  // Ascending times let takeDueScreenshots() look only at the front, and let run() read the latest
  // time from the back. Shots with equal times come in no fixed order.
  std::sort(pendingShots_.begin(), pendingShots_.end(),
            [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
}

Engine::~Engine() {
  // Sent while the World and all services are still whole.
  if (world_) world_->notifyQuit();
  world_.reset();  // components may still use the services while they go
  if (render_) render_->present();
  render_.reset();
  tweens_.reset();
  audio_.reset();
  http_.reset();
  if (prefs_) {
    // Saved after the World is gone, so preferences that components write while they are being
    // destroyed are included.
    prefs_->save();
    prefs_.reset();
  }
  console::closeLogFile();
  if (options_.verbose) console::setDebugToStderr(false);
  // Done last, so Engine::current() still answers this Engine during the teardown above.
  if (g_engine == this) g_engine = previous_;
}

void Engine::failStart(const std::string& message) {
  console::error(message);
  // Keeps the first problem only; later ones are still printed to the console.
  if (startupError_.empty()) startupError_ = message;
}

bool Engine::loadFirstScene() {
  if (options_.scene.empty()) return true;
  return world_->loadScene(options_.scene);
}

void Engine::setReachable(bool reachable) {
  world_->device().setReachability(reachable ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable);
  http_->setReachable(reachable);
}

void Engine::fail(const std::string& message) {
  console::error(message);
  failed_ = true;
}

void Engine::frame() {
  const auto began = std::chrono::steady_clock::now();
  if (render_ && !render_->renderer().headless()) {
    // quit() only sets a flag: the current frame is completed, and run() leaves its loop
    // afterwards.
    if (pumpWindowEvents(*world_, render_->renderer())) quit();
  }
  if (script_) {
    // Fed before the step, so that this frame's update can see the touches. A script error does
    // not stop the run, but makes its exit code 1.
    script_->feed(*world_);
    for (const std::string& e : script_->takeErrors()) fail("input script " + options_.inputScript.string() + ": " + e);
  }
  world_->step();
  // Comes after the step, whose render hook has drawn this frame, and before present().
  takeDueScreenshots(world_->time().realtimeSinceStartup);
  if (render_) render_->present();
  frameStats_.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

void Engine::takeDueScreenshots(double now) {
  // The small tolerance absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, and a
  // shot at 1.0 should still be due. All shots that are due together are taken from the same
  // frame.
  while (!pendingShots_.empty() && now + 1e-9 >= pendingShots_.front().seconds) {
    const Screenshot shot = pendingShots_.front();
    // Removed before the attempt, so a failed shot is reported once and not retried on every
    // frame.
    pendingShots_.erase(pendingShots_.begin());
    if (!render_) {
      console::error("screenshot " + shot.file.string() + " skipped: no renderer");
      failed_ = true;
    } else if (render_->saveScreenshot(shot.file)) {
      console::info("screenshot " + shot.file.string());
    } else {
      console::error("screenshot " + shot.file.string() + " could not be written");
      failed_ = true;
    }
  }
}

// The rate a real-clock run is paced at; 0 when the window's vsync paces it.
double Engine::pacingRate() const {
  if (!render_ || render_->renderer().headless()) return 60;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(render_->renderer().sdlRenderer(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC))
    return 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(render_->renderer().sdlWindow());
  // A display that cannot be queried, or that reports a rate of 0, falls back to 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

int Engine::run() {
  if (!startupError_.empty()) return 2;
  long frames = 0;
  std::optional<FramePacer> pacer;
  if (!options_.fixedDt) {
    // Without a pacer the loop runs freely: on the virtual clock, or when pacingRate() answers 0
    // because vsync already holds the frames back.
    if (const double hz = pacingRate(); hz > 0) pacer.emplace(hz);
  }
  // Screenshots past the end of a limited run are still taken: run on to them.
  if (options_.seconds && !pendingShots_.empty())
    options_.seconds = std::max(*options_.seconds, pendingShots_.back().seconds);
  while (!quitRequested_) {
    if (options_.frames && frames >= *options_.frames) break;
    // Strictly greater, so a clock standing exactly on the limit still gets one more frame. Both
    // limits are tested before a frame, and whichever is reached first ends the run.
    if (options_.seconds && world_->clock().now() > *options_.seconds + 1e-9) break;
    frame();
    ++frames;
    if (pacer) pacer->wait();
  }
  // A run that ends on its time limit may stop before a frame reached a
  // shot's time exactly (a real clock's frames, or a coarse step): the last
  // frame stands for the end of the run.
  if (!quitRequested_ && options_.seconds) takeDueScreenshots(*options_.seconds);
  // Read after the last screenshots, since a failure there counts too.
  return failed_ ? 1 : 0;
}

int runPrefsDump(const std::filesystem::path& dataDir) {
  PrefDump dump = dumpPrefsAsJson(dataDir / "prefs");
  if (!dump.ok) {
    // Errors go to standard error, which leaves standard output with nothing but the JSON for a
    // program that reads it.
    std::cerr << "inktrail: cannot read the preferences in " << (dataDir / "prefs").string() << ": " << dump.error << "\n";
    return 1;
  }
  std::cout << dump.json << "\n";
  return 0;
}

}  // namespace engine
