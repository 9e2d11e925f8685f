#pragma once
// The art of the main game screen, made from code: every asset, where it
// goes and how it is shown. `inktrail-art generate` writes them (see
// art_tool.h); docs/art.md describes each one for the scenes that use them.

#include <string>
#include <vector>

#include "tools/art/skeleton_builder.h"

namespace ink::art {

enum class Shown {
  Canvas,  // a SkeletonGraphic on a canvas: 1 unit = pixelsPerUnit (100) canvas pixels
  World,   // a SkeletonAnimation in the world: 1 unit = 1 world unit
  Template,  // an object template (instantiated by resource path)
};

struct ArtAsset {
  std::string name;          // "hint_button"
  std::string resourcePath;  // "Anim/UI/hint_button" (the file is this plus ".json")
  Shown shown = Shown::Canvas;
  std::string summary;       // one line for `list`
  OrderedJson (*make)() = nullptr;
  // The animations a scene relies on, with whether each loops.
  struct Clip {
    std::string name;
    bool loop = true;
  };
  std::vector<Clip> clips;
};

// Every asset, in the order they are listed and previewed.
const std::vector<ArtAsset>& ArtCatalogue();
// The asset of that name, or null.
const ArtAsset* FindArt(const std::string& name);
// The text of the asset's file as generated.
std::string AssetText(const ArtAsset& asset);

// The recipes, one per file.
OrderedJson HintButton();
OrderedJson PointingHand();
OrderedJson HintPointer();
OrderedJson CongratsMascot();
OrderedJson Confetti();
OrderedJson ConfettiEmitter();

}  // namespace ink::art
