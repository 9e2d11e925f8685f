/*
 * Writes the record's JSON text piece by piece, so the keys keep the order of the table below
 * instead of the sorted order of a default nlohmann::json object.
 */
#include "analytics/ua_game_user.h"

#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

namespace ink {

std::string UAGameUser::ToJson() const {
  const std::initializer_list<std::pair<const char*, const std::optional<std::string>*>> fields = {
      {"gameId", &gameId},     {"userId", &userId},     {"network", &network},
      {"campaign", &campaign}, {"adgroup", &adgroup},   {"creative", &creative},
      {"platform", &platform}, {"source", &source},     {"rawData", &rawData}};
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : fields) {
    if (!first) out += ',';
    first = false;
    out += nlohmann::json(name).dump();
    out += ':';
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD, where a plain dump()
    // would throw.
    out += nlohmann::json(value->value_or(std::string())).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  out += '}';
  return out;
}

}  // namespace ink
