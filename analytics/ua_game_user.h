#pragma once
// UAGameUser: one install record of the user-acquisition reporter.
//
// ToJson() writes a compact JSON object with the fields in declaration
// order, every value a JSON string; an absent value is written as "".

#include <optional>
#include <string>

namespace ink {

struct UAGameUser {
  std::optional<std::string> gameId;
  std::optional<std::string> userId;
  std::optional<std::string> network;
  std::optional<std::string> campaign;
  std::optional<std::string> adgroup;
  std::optional<std::string> creative;
  std::optional<std::string> platform;
  std::optional<std::string> source;   // "Adjust" or "Kochava"
  std::optional<std::string> rawData;  // the source's raw data as JSON object text

  std::string ToJson() const;
};

}  // namespace ink
