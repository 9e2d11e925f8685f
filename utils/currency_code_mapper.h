#pragma once
// Currency symbols by ISO 4217 code.
//
// Built once, on first use, from the culture table below (the platform has
// none of its own here): for each region in order, its currency code is
// added with the region's symbol unless the code is there already (the
// first region wins: EUR takes Andorra's "€", USD the first US-dollar
// region's "$"). Read-only afterwards; safe from any thread.

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace ink {

class CurrencyCodeMapper {
 public:
  struct Region {
    std::string_view region;    // ISO 3166 alpha-2
    std::string_view code;      // ISO 4217
    std::string_view symbol;    // as the region writes it
  };
  // The regions the table is built from, in the platform's order (by region code).
  static std::span<const Region> Regions();

  static const std::map<std::string, std::string, std::less<>>& SymbolsByCode();
  // The symbol of a currency code ("USD" -> "$"), or "" when unknown. Codes are upper case.
  static std::string GetSymbol(std::string_view code);
};

}  // namespace ink
