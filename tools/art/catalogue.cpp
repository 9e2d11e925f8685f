/*
 * Ties each asset's name, path and clips to the recipe function that builds it. The table stores
 * function pointers, so listing or finding an asset builds nothing. AssetText runs the recipe
 * afresh on each call and picks the printer by how the asset is shown.
 */
#include "tools/art/catalogue.h"

namespace ink::art {

const std::vector<ArtAsset>& ArtCatalogue() {
  static const std::vector<ArtAsset> assets = {
      {"hint_button", "Anim/UI/hint_button", Shown::Canvas,
       "the hint button's face: a smiling light bulb on a blue badge", HintButton, {{"idle", true}, {"focus", true}}},
      {"pointing_hand", "Anim/UI/pointing_hand", Shown::World,
       "the demonstration's pointing hand; the fingertip is the origin", PointingHand, {{"idle", true}, {"tap", true}}},
      {"hint_pointer", "Anim/UI/hint_pointer", Shown::Canvas,
       "the hint tutorial's arrow, pointing down-right; the tip is the origin", HintPointer, {{"bob", true}}},
      {"congrats_mascot", "Anim/UI/congrats_mascot", Shown::Canvas,
       "Inky, the level-complete mascot; the origin is on the ground", CongratsMascot,
       {{"go_in", false}, {"clap", true}, {"go_out", false}}},
      {"confetti", "Anim/UI/confetti", Shown::Canvas, "the popup's confetti burst; the origin is where it comes from",
       Confetti, {{"burst", false}}},
      {"confetti_emitter", "Prefabs/Effects/ConfettiBurst", Shown::Template,
       "world particle confetti: one ParticleEmitter per colour", ConfettiEmitter, {}},
  };
  return assets;
}

// Matches the exact name, case included; the pointer refers to the static table, so callers don't
// own it.
const ArtAsset* FindArt(const std::string& name) {
  for (const ArtAsset& a : ArtCatalogue())
    if (a.name == name) return &a;
  return nullptr;
}

std::string AssetText(const ArtAsset& asset) {
  const OrderedJson doc = asset.make();
  // A template holds objects rather than a skeleton, so it is dumped as ordinary JSON, indented by
  // two.
  if (asset.shown == Shown::Template) return doc.dump(2) + "\n";
  return tools::PrintSkeleton(doc);
}

}  // namespace ink::art
