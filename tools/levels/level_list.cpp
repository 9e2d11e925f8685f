/*
 * Turns a typed list such as 7,1-3 into the ascending level numbers 1, 2, 3, 7 without repeats,
 * and refuses the whole list at the first piece that is malformed or out of range.
 */
#include "tools/levels/level_list.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

#include "utils/constants.h"

namespace ink::levels {

int MaxLevel() { return Constants::MAX_LEVEL; }

std::vector<int> AllLevels() {
  std::vector<int> out;
  for (int n = 1; n <= MaxLevel(); ++n) out.push_back(n);
  return out;
}

namespace {

// The whole string has to be used up: from_chars stops at the x of 7x, leaving p short of end, so
// that gives none, as do an empty string and a number too big for int.
std::optional<int> number(const std::string& s) {
  int v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || ec != std::errc() || p != end) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::vector<int>> ParseLevelList(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<int>> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::set<int> chosen;
  std::stringstream ss(text);
  std::string piece;
  while (std::getline(ss, piece, ',')) {
    // Without a dash, substr(0, npos) is the whole piece and b copies a, so 7 is handled as the
    // range 7-7.
    const auto dash = piece.find('-');
    const std::optional<int> a = number(piece.substr(0, dash));
    const std::optional<int> b = dash == std::string::npos ? a : number(piece.substr(dash + 1));
    if (!a || !b) return fail("'" + piece + "' is not a level number or a range such as 4-9");
    if (*a < 1 || *b > MaxLevel() || *a > *b)
      return fail("'" + piece + "' is outside 1-" + std::to_string(MaxLevel()) + " or runs backwards");
    for (int n = *a; n <= *b; ++n) chosen.insert(n);
  }
  if (chosen.empty()) return fail("no levels given");
  return std::vector<int>(chosen.begin(), chosen.end());
}

}  // namespace ink::levels
