#pragma once
// Lists of level asset numbers as the level tool takes them on its command
// line: "1-3,7,20-22" (ranges inclusive, any order, repeats dropped).

#include <optional>
#include <string>
#include <vector>

namespace ink::levels {

// The highest level asset number (Constants::MAX_LEVEL).
int MaxLevel();

// 1..MaxLevel().
std::vector<int> AllLevels();

// The numbers of a list, ascending; none (and `error` set) when a piece is
// not a number or a range "a-b" with 1 <= a <= b <= MaxLevel().
std::optional<std::vector<int>> ParseLevelList(const std::string& text, std::string* error);

}  // namespace ink::levels
