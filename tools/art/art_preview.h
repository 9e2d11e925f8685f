#pragma once
// Pictures of the art for a look by eye, drawn by the engine as the game
// draws them (SkeletonGraphic on a canvas, SkeletonAnimation in the world):
//
//   DIR/<asset>.png          one row per animation, its key frames side by
//                            side with their times; a cross marks the origin
//   DIR/screen_play.png      640 x 1136: level 1 with the hand on its first
//                            point and the hint button
//   DIR/screen_hint_tutorial.png   the shade, the hint button and the pointer
//   DIR/screen_complete.png  the level-complete moment: mascot and confetti
//
// The assets are read from the resources folder (what the game would show);
// one that differs from what the generator makes now is reported as stale.
// Main thread; boots one headless engine per picture, so none may be running.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ink::art {

struct ArtPreviewOptions {
  std::filesystem::path resources;
  std::filesystem::path out;
  std::vector<std::string> only;  // asset names; empty: every asset and the screens
};

// Answers 0 when every picture was written, 1 otherwise.
int RunArtPreview(const ArtPreviewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ink::art
