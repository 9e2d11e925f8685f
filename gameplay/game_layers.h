#pragma once
// The game's named layers. Scene objects carry a numeric layer (0..31);
// this table gives the game's layer names their numbers, and masks are
// 1 << layer.
//
//   int layer = GameLayers::NameToLayer(GameTag::DrawSegment);   // 8
//   int mask = GameLayers::GetMask(GameTag::DrawSegment);        // 1 << 8

#include <string_view>

namespace ink {

struct GameLayers {
  static constexpr int Default = 0;
  static constexpr int UI = 5;
  static constexpr int DrawSegment = 8;

  // The number of a named layer, or -1 when the name is not a layer.
  static int NameToLayer(std::string_view name);
  // The name of a layer number, or empty.
  static std::string_view LayerToName(int layer);
  // The bit mask of a named layer; 0 when the name is not a layer.
  static int GetMask(std::string_view name);
};

}  // namespace ink
