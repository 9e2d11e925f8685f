/*
 * Translates between layer names, numbers and masks through one constant table.
 */
#include "gameplay/game_layers.h"

#include <array>
#include <utility>

#include "gameplay/game_tag.h"

namespace ink {

namespace {
// A layer added to GameLayers is found by name only once it has a pair here, and the array size
// must grow with it.
constexpr std::array<std::pair<std::string_view, int>, 3> kLayers{{
    {"Default", GameLayers::Default},
    {"UI", GameLayers::UI},
    {GameTag::DrawSegment, GameLayers::DrawSegment},
}};
}  // namespace

int GameLayers::NameToLayer(std::string_view name) {
  for (const auto& [n, layer] : kLayers) {
    if (n == name) return layer;
  }
  return -1;
}

std::string_view GameLayers::LayerToName(int layer) {
  for (const auto& [n, l] : kLayers) {
    if (l == layer) return n;
  }
  return {};
}

int GameLayers::GetMask(std::string_view name) {
  const int layer = NameToLayer(name);
  // The -1 must not reach the shift, which is undefined for negative counts; "UI" gives 1 << 5 =
  // 32.
  return layer < 0 ? 0 : 1 << layer;
}

}  // namespace ink
