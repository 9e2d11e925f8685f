#pragma once
// Pictures of level assets for a look by eye: each level's "before" (a
// moment into its loop) and "after" (once "after" has taken over from
// "complete") rendered in the LevelPreview scene, and a contact sheet of
// all of them in play order.
//
//   DIR/LV_<n>_before.png, DIR/LV_<n>_after.png   640 x 1136, as the game's headless screen
//   DIR/contact_sheet.png                         small before|after pairs, "play · LV_asset" under each
//
// Main thread; boots one engine per level (LevelBench), so none may be
// running.

#include <filesystem>
#include <ostream>
#include <vector>

#include "engine/render/render_types.h"

namespace ink::levels {

struct PreviewOptions {
  std::filesystem::path resources;
  std::filesystem::path out;
  std::vector<int> levels;  // asset numbers; those without an asset are reported and skipped
};

// Answers 0 when every asked level was drawn, 1 otherwise.
int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err);

// An area-averaged copy of `image` at width × height.
engine::RgbaImage Shrink(const engine::RgbaImage& image, int width, int height);

struct SheetCell {
  int play = 0;   // play-order level, 0 when no row of the table plays the asset
  int asset = 0;
  engine::RgbaImage before, after;  // thumbnails, all the same size
};
// The cells in the order given, in a grid of `columns`.
engine::RgbaImage ContactSheet(const std::vector<SheetCell>& cells, int columns);

}  // namespace ink::levels
