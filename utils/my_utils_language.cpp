// MyUtils: the device language as a language code.
#include <array>
#include <cctype>
#include <utility>

#include "engine/base/console.h"
#include "engine/core/device.h"
#include "utils/my_utils.h"

namespace ink {

namespace {

// System language -> code. Codes are the game's own: a few differ from ISO
// 639 (Belarusian "by", Chinese "cn", Hebrew "iw", Indonesian "in",
// Vietnamese "vn").
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kLanguageCodes{{
    {"Afrikaans", "af"},  {"Arabic", "ar"},     {"Basque", "eu"},         {"Belarusian", "by"}, {"Bulgarian", "bg"},
    {"Catalan", "ca"},    {"Chinese", "cn"},    {"Czech", "cs"},          {"Danish", "da"},     {"Dutch", "nl"},
    {"English", "en"},    {"Estonian", "et"},   {"Faroese", "fo"},        {"Finnish", "fi"},    {"French", "fr"},
    {"German", "de"},     {"Greek", "el"},      {"Hebrew", "iw"},         {"Hungarian", "hu"},  {"Icelandic", "is"},
    {"Indonesian", "in"}, {"Italian", "it"},    {"Japanese", "ja"},       {"Korean", "ko"},     {"Latvian", "lv"},
    {"Lithuanian", "lt"}, {"Norwegian", "no"},  {"Polish", "pl"},         {"Portuguese", "pt"}, {"Romanian", "ro"},
    {"Russian", "ru"},    {"Serbo-Croatian", "sh"}, {"Slovak", "sk"},     {"Slovenian", "sl"},  {"Spanish", "es"},
    {"Swedish", "sv"},    {"Thai", "th"},       {"Turkish", "tr"},        {"Ukrainian", "uk"},  {"Vietnamese", "vn"},
}};

}  // namespace

// The match is exact and case-sensitive: "French" gives "fr", "french" gives none. None, rather
// than a default, leaves the choice of fallback to the caller.
std::optional<std::string> MyUtils::LanguageCodeOf(std::string_view systemLanguage) {
  for (const auto& [name, code] : kLanguageCodes) {
    if (name == systemLanguage) return std::string(code);
  }
  return std::nullopt;
}

std::string MyUtils::GetLanguageCode() {
  engine::World* world = engine::World::current();
  // Two cases end in "en": no running World, tested before device() is reached, and a system
  // language that is not in the table.
  const std::string code = world ? LanguageCodeOf(world->device().systemLanguage()).value_or("en") : "en";
  std::string upper = code;
  // toupper is defined only for EOF and values that fit an unsigned char, so a negative char must
  // be cast first. The upper-case copy serves the log alone: for French the log shows "FR" and the
  // caller gets "fr".
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  engine::console::info("Lang: " + upper);
  return code;
}

}  // namespace ink
