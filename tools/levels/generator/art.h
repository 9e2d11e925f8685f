#pragma once
// Drawing a figure as the two skeletal pictures of its level: "before"
// (the route as a guide over the waiting picture) and "after" (the inked
// route, the picture in colour, "complete" and "after").

#include <string>

#include <nlohmann/json.hpp>

#include "tools/common/skeleton_text.h"
#include "tools/levels/generator/figure.h"

namespace ink::levels {

using OrderedJson = nlohmann::ordered_json;

// How plainly the before picture shows the route; subtler with the level's
// place in the play order.
enum class Clue {
  Dotted,  // close dots all along it, shimmering from the start; a big start dot
  Sparse,  // dots further apart, the start dot kept
  Faint,   // a thin pale line
};
const char* ClueName(Clue clue);

OrderedJson BeforeSkeleton(const Figure& f, Clue clue, const std::string& name);
OrderedJson AfterSkeleton(const Figure& f, const std::string& name);

// The skeleton as text: one line per bone, slot and timeline, so that a
// designer can read and edit it.
using tools::PrintSkeleton;

// Bounds of everything the figure draws (route and parts), min and max.
struct Bounds {
  Vec2 lo{1e9f, 1e9f};
  Vec2 hi{-1e9f, -1e9f};
  void add(Vec2 p, float r = 0);
};
Bounds ArtBounds(const Figure& f);


}  // namespace ink::levels
