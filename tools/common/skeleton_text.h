#pragma once
// Skeleton documents as the generators write them (docs/skeleton-format.md):
// numbers rounded to three decimals, colours as "#RRGGBB"/"#RRGGBBAA", and
// the whole document printed one line per bone, slot and timeline so that a
// designer can read it and a diff shows what changed.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"

namespace ink::tools {

using OrderedJson = nlohmann::ordered_json;

// v rounded to 0.001, never "-0".
double Round3(double v);
// "#RRGGBB", or "#RRGGBBAA" when the colour is not opaque.
std::string HexColor(engine::Color c);
// A point as [x, y], rounded.
OrderedJson Point(engine::Vec2 p);

// The skeleton as text: one line per bone, slot and timeline.
std::string PrintSkeleton(const OrderedJson& skeleton);

}  // namespace ink::tools
