/*
 * Draws contact sheets of animated art and three mock game screens, and saves them as PNG files.
 * RunArtPreview() checks the request and the files on disk, then calls drawSheet() per asset and
 * the screen functions when no names were given. Each of those builds a local Stage, fills it with
 * posed art, shapes and labels, and calls shoot() last, once everything is in place. The Stage
 * owns the engine and its temporary folder and ends with the function, so one engine is gone
 * before the next starts.
 */
#include "tools/art/art_preview.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/app/engine.h"
#include "engine/components/render_system.h"
#include "engine/components/skeleton_animation.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/skeleton_graphic.h"
#include "engine/ui/text.h"
#include "tools/art/inspect.h"
#include "tools/art/palette.h"
#include "tools/common/asset_files.h"

namespace ink::art {

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

constexpr float kPixelsPerUnit = 100;  // the design canvas and the game camera alike
constexpr int kMargin = 18;
constexpr int kRowTitle = 36;
constexpr int kFrameLabel = 26;
constexpr int kFrames = 6;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 1136;

// Nothing here reports a string that does not parse, so pass well-formed colours only.
Color colour(const char* hex) {
  Color c;
  engine::parseHexColor(hex, c);
  return c;
}

fs::path makeTempFolder() {
  // mkdtemp() writes the final name over the X's in place, so the pattern has to be a writable
  // string. When it fails, the name is composed from the process id instead.
  std::string pattern = (fs::temp_directory_path() / "inktrail-art-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return fs::temp_directory_path() / ("inktrail-art-" + std::to_string(getpid()));
  return pattern;
}

// One headless engine drawing one picture: a world camera where one unit is
// 100 pixels, a canvas of one unit per pixel above it and an overlay canvas
// for marks. Positions are pixels from the bottom-left.
class Stage {
 public:
  Stage(const fs::path& resources, int width, int height, const std::string& scene = {})
      : data_(makeTempFolder()), width_(width), height_(height) {
    engine::EngineOptions o;
    o.headless = true;
    o.fixedDt = 1.0 / 60.0;
    o.dataDir = data_;
    o.resourcesDir = resources;
    o.screenWidth = width;
    o.screenHeight = height;
    o.screenSet = true;
    engine_ = std::make_unique<engine::Engine>(std::move(o));
    // The scene keeps its own camera, and positions on such a stage are world units. With no scene
    // name, or when loading fails, the stage makes its own camera and positions are pixels.
    if (!scene.empty() && world().loadScene(scene)) {
      engine_->frame();
    } else {
      SceneObject& cam = world().createObject("Main Camera");
      cam.setTag("MainCamera");
      // Puts pixel (0, 0) at world (0, 0). On a 640 x 1136 stage the camera stands at (3.2, 5.68)
      // and its half height is 5.68, so the view covers exactly 6.4 x 11.36 units.
      cam.transform().setPosition({width / 2.0f / kPixelsPerUnit, height / 2.0f / kPixelsPerUnit, -10});
      auto& c = cam.addComponent<engine::Camera>();
      c.orthographicSize = height / 2.0f / kPixelsPerUnit;
      c.backgroundColor = colour(palette::kDesk);
      worldFromPixels_ = true;
    }
    canvas_ = &world().createObject("Canvas");
    canvas_->addComponent<engine::Canvas>().sortingOrder = 0;
    overlay_ = &world().createObject("Overlay");
    overlay_->addComponent<engine::Canvas>().sortingOrder = 10;
  }
  ~Stage() {
    // The engine was given this folder as its data folder, so it has to go first. Members are
    // destroyed only after this body, which would leave the engine running while its folder is
    // deleted. The error code keeps a failed removal from throwing out of a destructor.
    engine_.reset();
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  engine::World& world() { return engine_->world(); }
  bool canDraw() { return engine_->render() != nullptr; }

  // World position of a pixel (for stages of our own camera) or a world
  // point as given (for a scene's camera).
  Vec2 toWorld(Vec2 px) const { return worldFromPixels_ ? px / kPixelsPerUnit : px; }

  // A rounded rectangle in the world: its centre as toWorld() takes it,
  // its size and corner in pixels.
  void rect(Vec2 centrePx, Vec2 sizePx, float cornerPx, const Color& c, int layer, int order = 0) {
    SceneObject& o = world().createObject("Rect");
    o.transform().setPosition({toWorld(centrePx).x, toWorld(centrePx).y, 0});
    auto& r = o.addComponent<engine::SpriteRenderer>();
    // Size and corner are divided on every stage, unlike the centre, which toWorld() may pass
    // through: 250 pixels are always 2.5 units.
    r.shape = engine::RoundedRectShape{sizePx / kPixelsPerUnit, cornerPx / kPixelsPerUnit};
    r.color = c;
    r.sortingLayer = layer;
    r.orderInLayer = order;
  }

  SceneObject& ui(SceneObject& parent, const std::string& name, Vec2 atPx, Vec2 sizePx) {
    SceneObject& o = world().createObject(name);
    o.transform().setParent(&parent.transform(), false);
    auto& rt = o.addComponent<engine::RectTransform>();
    // With both anchors in the parent's bottom-left corner, the anchored position counts from
    // there and sizeDelta is the full size. The pivot keeps its default; callers pass the centre
    // of the element.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = atPx;
    rt.sizeDelta = sizePx;
    return o;
  }

  engine::Text& label(const std::string& text, Vec2 atPx, Vec2 sizePx, float fontSize, const Color& c, bool bold,
                      engine::HAlign align = engine::HAlign::Centre) {
    auto& t = ui(*canvas_, "Label", atPx, sizePx).addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = c;
    t.hAlign = align;
    t.vAlign = engine::VAlign::Middle;
    // A text wider than its box runs over the sides instead of breaking into a second line.
    t.wrap = false;
    return t;
  }

  // A canvas skeleton held `time` seconds into `animation`.
  engine::SkeletonGraphic& canvasArt(const std::string& path, Vec2 atPx, float zoom, const std::string& animation,
                                     bool loop, float time) {
    // Woken with its path set, as a template would wake it.
    SceneObject& o = ui(*canvas_, path, atPx, {10, 10});
    o.setActive(false);
    auto& g = o.addComponent<engine::SkeletonGraphic>();
    // Zoom goes into the pixel density here, so zoom 2 draws one skeleton unit as 200 pixels;
    // worldArt() scales the object instead.
    g.pixelsPerUnit = kPixelsPerUnit * zoom;
    g.skeletonPath = path;
    o.setActive(true);
    hold(g.state(), animation, loop, time);
    // hold() has already moved the animation to its time; a zero time scale stops the frames run
    // by shoot() from moving it on.
    g.timeScale = 0;
    return g;
  }

  // A world skeleton held likewise.
  engine::SkeletonAnimation& worldArt(const std::string& path, Vec2 at, float zoom, const std::string& animation,
                                      bool loop, float time, int layer) {
    SceneObject& o = world().createObject(path);
    const Vec2 w = toWorld(at);
    o.transform().setPosition({w.x, w.y, 0});
    o.transform().setLocalScale({zoom, zoom, 1});
    auto& s = o.addComponent<engine::SkeletonAnimation>();
    s.skeletonPath = path;
    s.sortingLayer = layer;
    // Loaded by hand, after the path is set, because the next line needs the animation state.
    // Without a state the pose is skipped and the object is still returned.
    s.load();
    if (s.state()) hold(*s.state(), animation, loop, time);
    s.timeScale = 0;
    return s;
  }

  // A small cross at a pixel, over everything.
  void cross(Vec2 atPx) {
    const Color c = colour("#E2797AE0");
    ui(*overlay_, "CrossH", atPx, {15, 2}).addComponent<engine::Image>().color = c;
    ui(*overlay_, "CrossV", atPx, {2, 15}).addComponent<engine::Image>().color = c;
  }

  // Both frames advance the world by the fixed step, which held art ignores because its time scale
  // is 0.
  engine::RgbaImage shoot() {
    engine_->frame();
    engine_->frame();
    return engine_->render()->readPixels();
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static void hold(engine::anim::AnimationState& state, const std::string& animation, bool loop, float time) {
    // An empty name leaves the skeleton in its rest pose.
    if (animation.empty()) return;
    state.setAnimation(0, animation, loop);
    state.update(time);
  }

  fs::path data_;
  int width_, height_;
  std::unique_ptr<engine::Engine> engine_;
  // Both canvases belong to the engine's world, so these pointers are good only until the
  // destructor resets the engine.
  SceneObject* canvas_ = nullptr;
  SceneObject* overlay_ = nullptr;
  bool worldFromPixels_ = false;
};

// Zoom multiplies the 100 pixels per unit for one asset's sheet, and so the cell size too: 2 gives
// 200 pixels per unit, 0.5 gives 50. The cell is the colour behind each frame.
struct SheetStyle {
  float zoom = 1;
  const char* cell = palette::kPaper;
};

SheetStyle styleOf(const ArtAsset& a) {
  if (a.name == "hint_button" || a.name == "pointing_hand") return {2.0f, palette::kPaper};
  if (a.name == "hint_pointer") return {1.5f, "#8F8A82"};  // the paper under the tutorial's shade
  if (a.name == "confetti") return {0.5f, palette::kPaper};
  return {1.0f, palette::kPaper};
}

std::string seconds(float t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", static_cast<double>(t));
  return buf;
}

// The key frames: for a loop, evenly over one turn; for a one-shot, its
// start and end included.
std::vector<float> frameTimes(float duration, bool loop) {
  std::vector<float> times;
  // For a loop of 1.2 s the step is 1.2 / 6, giving 0, 0.2 up to 1.0, since a frame at 1.2 would
  // repeat the first. For a one-shot it is 1.2 / 5, giving 0, 0.24 up to 1.2.
  for (int k = 0; k < kFrames; ++k)
    times.push_back(duration * static_cast<float>(k) / static_cast<float>(loop ? kFrames : kFrames - 1));
  return times;
}

bool drawSheet(const ArtAsset& asset, const ArtPreviewOptions& options, std::ostream& err) {
  const engine::anim::SkeletonLoadResult loaded = LoadArt(asset);
  if (!loaded) {
    err << asset.name << ": " << loaded.error << "\n";
    return false;
  }
  const SheetStyle style = styleOf(asset);
  // One box holds the rest pose and the full reach of every clip, so all cells share one size and
  // one origin, and frames can be compared across rows.
  Box box = DrawnBox(*PoseAt(loaded.data, "", false, 0));
  for (const ArtAsset::Clip& clip : asset.clips) box.add(AnimationBox(loaded.data, clip.name, clip.loop));
  const float scale = kPixelsPerUnit * style.zoom;
  const int pad = 14;
  // Rounded up so that a part pixel is not cut off. At scale 100 a box of 1.5 x 0.75 units gives a
  // cell of 150 + 28 by 75 + 28, that is 178 x 103.
  const int cellW = static_cast<int>(std::ceil(box.size().x * scale)) + 2 * pad;
  const int cellH = static_cast<int>(std::ceil(box.size().y * scale)) + 2 * pad;
  const int rows = static_cast<int>(asset.clips.size());
  // With those 178 x 103 cells the width is 18 + 6 * 196 = 1194, and two clips make the height 18
  // + 2 * 183 = 384.
  const int width = kMargin + kFrames * (cellW + kMargin);
  const int height = kMargin + rows * (kRowTitle + cellH + kFrameLabel + kMargin);

  Stage stage(options.resources, width, height);
  if (!stage.canDraw()) {
    err << "preview: no renderer\n";
    return false;
  }
  const Color ink = colour(palette::kInk);
  for (int r = 0; r < rows; ++r) {
    const ArtAsset::Clip& clip = asset.clips[static_cast<size_t>(r)];
    const engine::anim::Animation* anim = loaded.data->findAnimation(clip.name);
    // A clip the skeleton lacks gives up the whole sheet, and no file is saved for it.
    if (!anim) {
      err << asset.name << ": no animation \"" << clip.name << "\"\n";
      return false;
    }
    // Rows from the top down; pixels count from the bottom.
    const int top = height - kMargin - r * (kRowTitle + cellH + kFrameLabel + kMargin);
    stage.label(clip.name + "  \u00b7  " + seconds(anim->duration) + (clip.loop ? ", loop" : ", once"),
                {width / 2.0f, top - kRowTitle / 2.0f}, {static_cast<float>(width), kRowTitle}, 22, ink, true,
                engine::HAlign::Centre);
    const std::vector<float> times = frameTimes(anim->duration, clip.loop);
    for (int k = 0; k < kFrames; ++k) {
      const float left = static_cast<float>(kMargin + k * (cellW + kMargin));
      const float cellTop = static_cast<float>(top - kRowTitle);
      const Vec2 centre{left + cellW / 2.0f, cellTop - cellH / 2.0f};
      // The shadow sits 3 pixels right and 4 down. It shares the cell's layer but has the lower
      // order, so the cell covers it, and both lie under the art in layer 0.
      stage.rect(centre + Vec2{3, -4}, {static_cast<float>(cellW), static_cast<float>(cellH)}, 14,
                 colour("#5A46281F"), -10, 0);
      stage.rect(centre, {static_cast<float>(cellW), static_cast<float>(cellH)}, 14, colour(style.cell), -10, 1);
      // Places the skeleton's origin so that the box's low corner lands one pad inside the cell.
      // With a low corner of (-0.75, -0.25) at scale 100, the origin is 14 + 75 = 89 pixels from
      // the left and 14 + 25 = 39 from the bottom.
      const Vec2 origin{left + pad - box.lo.x * scale, cellTop - cellH + pad - box.lo.y * scale};
      const float t = times[static_cast<size_t>(k)];
      // The same origin serves both ways of drawing, because the stage's camera and canvas agree
      // on where a pixel lies.
      if (asset.shown == Shown::World) {
        stage.worldArt(asset.resourcePath, origin, style.zoom, clip.name, clip.loop, t, 0);
      } else {
        stage.canvasArt(asset.resourcePath, origin, style.zoom, clip.name, clip.loop, t);
      }
      stage.cross(origin);
      stage.label(seconds(t), {centre.x, cellTop - cellH - kFrameLabel / 2.0f}, {static_cast<float>(cellW), kFrameLabel},
                  16, colour("#6C655C"), false);
    }
  }
  const fs::path file = options.out / (asset.name + ".png");
  return engine::savePngImage(stage.shoot(), file);
}

// ---- the screens: the art where the game will show it ----

constexpr Vec2 kHintButton{548, 112};  // canvas pixels, bottom-right of the screen

void hintButton(Stage& stage, const std::string& animation, float t) {
  stage.canvasArt("Anim/UI/hint_button", kHintButton, 1, animation, true, t);
}

bool screenPlay(const ArtPreviewOptions& options) {
  Stage stage(options.resources, kScreenWidth, kScreenHeight, "LevelPreview");
  // The title is optional: without it, or without its text component, the picture is drawn all the
  // same.
  if (SceneObject* title = stage.world().find("Title"))
    if (auto* text = title->getComponent<engine::TextMesh>()) text->text = "LEVEL 1";
  stage.worldArt("Anim/Levels/LV_1_before", {0, 0}, 1, "before", true, 0.8f, -2);
  // The demonstration's hand on level 1's second hint point.
  stage.worldArt("Anim/UI/pointing_hand", {2.1f, -1.6f}, 1, "idle", true, 0.3f, 10);
  hintButton(stage, "idle", 0.6f);
  return engine::savePngImage(stage.shoot(), options.out / "screen_play.png");
}

bool screenHintTutorial(const ArtPreviewOptions& options) {
  Stage stage(options.resources, kScreenWidth, kScreenHeight, "LevelPreview");
  if (SceneObject* title = stage.world().find("Title"))
    if (auto* text = title->getComponent<engine::TextMesh>()) text->text = "LEVEL 2";
  stage.worldArt("Anim/Levels/LV_2_before", {0, 0}, 1, "before", true, 0.8f, -2);
  // 14 x 24 units, well over the size of the screen, in a layer above the level's drawing. The
  // button, pointer and text stay bright because they are on the canvas, above the world.
  stage.rect({0, 0}, {1400, 2400}, 0, colour("#1E1A16A0"), 50);  // the shade (world units here: centred)
  hintButton(stage, "focus", 0.15f);
  stage.canvasArt("Anim/UI/hint_pointer", kHintButton + Vec2{-62, 66}, 1, "bob", true, 0.5f);
  stage.label("Tap the bulb for a free hint!", {320, 400}, {600, 60}, 34, colour(palette::kWhite), true);
  return engine::savePngImage(stage.shoot(), options.out / "screen_hint_tutorial.png");
}

bool screenComplete(const ArtPreviewOptions& options) {
  Stage stage(options.resources, kScreenWidth, kScreenHeight, "LevelPreview");
  if (SceneObject* title = stage.world().find("Title"))
    if (auto* text = title->getComponent<engine::TextMesh>()) text->text = "LEVEL 1";
  stage.worldArt("Anim/Levels/LV_1_after", {0, 0}, 1, "after", true, 1.0f, -2);
  stage.rect({0, 0}, {1400, 2400}, 0, colour("#2E2A2699"), 50);  // the popup's veil
  // A stand-in for the popup's panel and Next button (the scene's own art).
  stage.rect({0, -0.3f}, {530, 660}, 40, colour(palette::kInk), 60, 0);
  stage.rect({0, -0.3f}, {516, 646}, 34, colour(palette::kPaper), 60, 1);
  stage.rect({0, -2.75f}, {250, 86}, 43, colour(palette::kInk), 60, 2);
  stage.rect({0, -2.75f}, {238, 74}, 37, colour(palette::kLeaf), 60, 3);
  stage.label("LEVEL COMPLETE!", {320, 790}, {520, 60}, 42, colour(palette::kInk), true);
  // The label is placed in canvas pixels and the button in world units from the centre: y -2.75 is
  // 568 - 275 = 293.
  stage.label("NEXT", {320, 293}, {238, 74}, 34, colour(palette::kWhite), true);
  stage.canvasArt("Anim/UI/congrats_mascot", {320, 420}, 1, "clap", true, 0.16f);
  stage.canvasArt("Anim/UI/confetti", {320, 720}, 1, "burst", false, 0.55f);
  return engine::savePngImage(stage.shoot(), options.out / "screen_complete.png");
}

}  // namespace

int RunArtPreview(const ArtPreviewOptions& options, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  fs::create_directories(options.out, ec);
  if (ec) {
    err << "preview: cannot make " << options.out.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // All names are checked before any engine starts, so a mistyped one ends the run with nothing
  // drawn.
  for (const std::string& name : options.only) {
    if (!FindArt(name)) {
      err << "preview: no asset \"" << name << "\"\n";
      return 1;
    }
  }
  bool ok = true;
  int drawn = 0;
  for (const ArtAsset& asset : ArtCatalogue()) {
    if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), asset.name) == options.only.end())
      continue;
    const fs::path file = options.resources / (asset.resourcePath + ".json");
    const std::optional<std::string> committed = tools::ReadFileText(file);
    // A missing file fails the run but not the loop, so the other pictures are still made. A file
    // that merely differs is reported below and leaves the result alone.
    if (!committed) {
      err << "preview: " << file.string() << " is missing (run inktrail-art generate)\n";
      ok = false;
      continue;
    }
    if (*committed != AssetText(asset))
      err << "preview: " << file.string() << " is not what the generator makes now (run inktrail-art generate)\n";
    // Skipped only after the checks above, so template files are still reported when missing or
    // out of date.
    if (asset.shown == Shown::Template) continue;  // particles: seen in the game, not as key frames
    if (drawSheet(asset, options, err)) ++drawn;
    else ok = false;
  }
  if (options.only.empty()) {
    // A screen that fails does not stop the ones after it; it only turns the exit code to 1.
    for (bool (*screen)(const ArtPreviewOptions&) : {screenPlay, screenHintTutorial, screenComplete}) {
      if (screen(options)) ++drawn;
      else ok = false;
    }
  }
  out << "preview: " << drawn << " picture(s) in " << options.out.string() << "\n";
  return ok ? 0 : 1;
}

}  // namespace ink::art
