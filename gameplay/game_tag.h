#pragma once
// Names shared by the stroke code and whatever places stroke segments.

#include <string_view>

namespace ink {

struct GameTag {
  // The physics layer of stroke segments.
  static constexpr std::string_view DrawSegment = "DrawSegment";
};

}  // namespace ink
