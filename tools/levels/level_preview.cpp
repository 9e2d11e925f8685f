/*
 * Draws each chosen level twice, early in its run and again after EndLevel, saves both pictures as
 * PNG files and gathers small copies on one labelled sheet. RunPreview drives this: each level
 * gets its own LevelBench, is stepped undrawn to just before each picture, then drawn for one
 * frame and read back. Shrink makes the thumbnails, which are put in play order after the loop and
 * handed to ContactSheet. That lays out the grid with blit, and Labels turns the captions into
 * pixels.
 */
#include "tools/levels/level_preview.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/components/render_system.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/level_config_manager.h"
#include "gameplay/level_tryout.h"
#include "tools/levels/level_bench.h"

namespace ink::levels {

namespace {

constexpr int kShotWidth = 640;
constexpr int kShotHeight = 1136;
constexpr double kPreviewDt = 1.0 / 30.0;
constexpr double kBeforeAt = 0.8;     // seconds into "before"
constexpr double kAfterAt = 1.4;      // seconds after EndLevel: "after" took over at 0.5
constexpr int kThumbWidth = 96;
constexpr int kThumbHeight = 170;
constexpr int kColumns = 6;
constexpr int kGap = 3;       // between the two pictures of a pair
constexpr int kPad = 12;      // around each pair
constexpr int kLabel = 22;    // height of the label row
constexpr int kFontSize = 14;
const engine::Rgba8 kSheetColour{0xE9, 0xDF, 0xCC, 0xFF};
const engine::Rgba8 kLabelColour{0x2E, 0x2A, 0x26, 0xFF};

// Draws src over dst with its top left corner at x0, y0. Pixels that fall outside dst are skipped,
// so an offset may be negative or run past the edge.
void blit(engine::RgbaImage& dst, const engine::RgbaImage& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      const int dx = x0 + x, dy = y0 + y;
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      const engine::Rgba8 s = src.at(x, y);
      if (s.a == 255) {
        dst.set(dx, dy, s);
        continue;
      }
      const engine::Rgba8 d = dst.at(dx, dy);
      // Weighted average by the top pixel's alpha; adding 127 rounds to nearest. With alpha 128,
      // 200 over 100 gives (25600 + 12700 + 127) / 255 = 150. The under pixel's own alpha is
      // ignored and the result is opaque.
      auto mix = [a = s.a](uint8_t top, uint8_t under) {
        return static_cast<uint8_t>((top * a + under * (255 - a) + 127) / 255);
      };
      dst.set(dx, dy, {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), 255});
    }
  }
}

// Text lines drawn with DejaVu Sans through SDL_ttf; draws nothing without the font.
class Labels {
 public:
  Labels() {
    ready_ = TTF_Init() == 0;
    const engine::FontFamily family = engine::FontFamily::dejaVuSans();
    if (ready_ && family.valid()) font_ = TTF_OpenFont(family.bold.empty() ? family.regular.c_str() : family.bold.c_str(), kFontSize);
  }
  // The font has to be closed before TTF_Quit shuts the library down, and TTF_Quit is called only
  // to match a TTF_Init that succeeded.
  ~Labels() {
    if (font_) TTF_CloseFont(font_);
    if (ready_) TTF_Quit();
  }
  // A copy would close the same font a second time and call TTF_Quit once too often.
  Labels(const Labels&) = delete;
  Labels& operator=(const Labels&) = delete;

  // The text in `colour`, transparent around it.
  engine::RgbaImage Render(const std::string& text, engine::Rgba8 colour) const {
    engine::RgbaImage img;
    if (!font_) return img;
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255});
    if (!drawn) return img;
    // RGBA32 puts the bytes in memory as r, g, b, a on either byte order, which lets the rows
    // below be copied without reordering.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y) {
      // Rows are copied one at a time because the surface's pitch can be larger than width * 4,
      // while the image's rows are packed.
      const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
      std::copy(row, row + img.width * 4, img.pixels.begin() + static_cast<ptrdiff_t>(y) * img.width * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
  }

 private:
  bool ready_ = false;
  TTF_Font* font_ = nullptr;
};

}  // namespace

// Each output pixel averages the box of source pixels it covers. From 640 to 96 wide the step is
// 6.67, so column 0 averages source columns 0-5 and column 1 averages 6-12. An empty source gives
// an opaque black image.
engine::RgbaImage Shrink(const engine::RgbaImage& image, int width, int height) {
  engine::RgbaImage out = engine::RgbaImage::filled(width, height, {0, 0, 0, 255});
  if (image.empty()) return out;
  const double sx = static_cast<double>(image.width) / width, sy = static_cast<double>(image.height) / height;
  for (int y = 0; y < height; ++y) {
    // The box is at least one pixel high, and likewise wide below, so enlarging repeats source
    // pixels instead of averaging nothing.
    const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
      unsigned r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int yy = y0; yy < y1 && yy < image.height; ++yy) {
        for (int xx = x0; xx < x1 && xx < image.width; ++xx) {
          const engine::Rgba8 p = image.at(xx, yy);
          r += p.r, g += p.g, b += p.b, a += p.a, ++n;
        }
      }
      if (n) out.set(x, y, {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n),
                            static_cast<uint8_t>(a / n)});
    }
  }
  return out;
}

engine::RgbaImage ContactSheet(const std::vector<SheetCell>& cells, int columns) {
  int tw = kThumbWidth, th = kThumbHeight;
  // The first cell's before picture sets the size for the whole grid, which is why all thumbnails
  // have to match it.
  if (!cells.empty()) tw = cells.front().before.width, th = cells.front().before.height;
  // With 96 x 170 thumbnails a cell is 2 * 96 + 3 + 24 = 219 wide and 170 + 22 + 24 = 216 high.
  const int cellW = 2 * tw + kGap + 2 * kPad, cellH = th + kLabel + 2 * kPad;
  // Never more columns than cells, and never fewer than one, which also keeps the divisions by
  // cols valid for an empty list.
  const int cols = std::max(1, std::min(columns, static_cast<int>(cells.size())));
  // Rounds up: 8 cells in 6 columns give (8 + 5) / 6 = 2 rows.
  const int rows = std::max(1, (static_cast<int>(cells.size()) + cols - 1) / cols);
  engine::RgbaImage sheet = engine::RgbaImage::filled(cols * cellW, rows * cellH, kSheetColour);
  const Labels labels;
  for (size_t i = 0; i < cells.size(); ++i) {
    // The remainder picks the column and the quotient the row: cell 7 of a 6-column sheet is in
    // column 1, row 1, so at the default size x = 219 + 12 and y = 216 + 12.
    const int x = static_cast<int>(i) % cols * cellW + kPad, y = static_cast<int>(i) / cols * cellH + kPad;
    blit(sheet, cells[i].before, x, y);
    blit(sheet, cells[i].after, x + tw + kGap, y);
    const std::string text = (cells[i].play > 0 ? std::to_string(cells[i].play) : std::string("-")) + " \u00b7 LV_" +
                             std::to_string(cells[i].asset);
    const engine::RgbaImage label = labels.Render(text, kLabelColour);
    // Centres the label under the pair: in the 195 pixels of a default pair, a label 75 wide
    // starts 60 in.
    blit(sheet, label, x + (2 * tw + kGap - label.width) / 2, y + th + (kLabel - label.height) / 2 + 2);
  }
  return sheet;
}

// A level that is missing, does not load or cannot be saved only turns the answer to 1 and the
// loop goes on; an output folder that cannot be made or an absent renderer ends the run at once.
int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  if (ec) {
    err << "preview: cannot make " << options.out.string() << ": " << ec.message() << "\n";
    return 1;
  }
  bool ok = true;
  std::vector<SheetCell> cells;
  for (int n : options.levels) {
    // Declared inside the loop so that one level's engine is gone, also after a continue, before
    // the next one boots.
    LevelBench bench({.resources = options.resources, .screenWidth = kShotWidth, .screenHeight = kShotHeight,
                      .frameDt = kPreviewDt, .scene = "LevelPreview"});
    engine::RenderSystem* render = bench.GetEngine().render();
    if (!render) {
      err << "preview: no renderer\n";
      return 1;
    }
    if (!bench.HasLevelFile(n)) {
      err << "LV_" << n << ": no level asset\n";
      ok = false;
      continue;
    }
    LevelTryout* tryout = bench.Play(n);
    GameLevelController* level = tryout->Level();
    if (!level) {
      err << "LV_" << n << ": does not load\n";
      ok = false;
      continue;
    }
    SheetCell cell;
    cell.asset = n;
    if (LevelConfigManager* table = LevelConfigManager::getInstance()) {
      table->InitConfigs();
      for (size_t row = 0; row < table->m_ListLevelConfigs.size(); ++row) {
        if (table->m_ListLevelConfigs[row].m_PrefabNumber == n) {
          // Rows count from 0 and play levels from 1. The first matching row wins, and play stays
          // 0 when none matches.
          cell.play = static_cast<int>(row) + 1;
          break;
        }
      }
    }
    if (engine::TextMesh* title = tryout->m_Title.get()) title->text = "LEVEL " + std::to_string(cell.play > 0 ? cell.play : n);

    // Only the two frames that are kept are drawn.
    const std::string stem = "LV_" + std::to_string(n);
    bench.SetDrawing(false);
    // Stops one frame short, so the single drawn frame below brings the time to about 0.8 s.
    bench.RunFor(kBeforeAt - kPreviewDt);
    bench.SetDrawing(true);
    bench.RunFrames(1);
    engine::RgbaImage shot = render->readPixels();
    // The save stands left of && so that it still runs after an earlier failure has made ok false.
    ok = engine::savePngImage(shot, options.out / (stem + "_before.png")) && ok;
    cell.before = Shrink(shot, kThumbWidth, kThumbHeight);
    // The wait for the second picture counts from this call, so it has to come after the first
    // picture has been read.
    level->EndLevel();
    bench.SetDrawing(false);
    bench.RunFor(kAfterAt - kPreviewDt);
    bench.SetDrawing(true);
    bench.RunFrames(1);
    shot = render->readPixels();
    ok = engine::savePngImage(shot, options.out / (stem + "_after.png")) && ok;
    cell.after = Shrink(shot, kThumbWidth, kThumbHeight);
    cells.push_back(std::move(cell));
  }
  // Play order; assets no row plays go last.
  std::stable_sort(cells.begin(), cells.end(), [](const SheetCell& a, const SheetCell& b) {
    // Play 0 is swapped for a number far above real rows, which sorts it last; the stable sort
    // keeps such assets in the order they were asked for.
    const int pa = a.play > 0 ? a.play : 1 << 20, pb = b.play > 0 ? b.play : 1 << 20;
    return pa < pb;
  });
  const std::filesystem::path sheet = options.out / "contact_sheet.png";
  if (!cells.empty()) ok = engine::savePngImage(ContactSheet(cells, kColumns), sheet) && ok;
  out << "preview: " << cells.size() << " level(s) drawn in " << options.out.string()
      << (cells.empty() ? "" : " (contact sheet: " + sheet.string() + ")") << "\n";
  return ok ? 0 : 1;
}

}  // namespace ink::levels
