/*
 * Turns the text of a language option into a language name, trying it first as a name in any
 * letter case, then as a locale.
 */
#include "localization/device_language.h"

#include <cctype>

#include "engine/app/command_line.h"
#include "engine/core/device.h"
#include "utils/my_utils.h"

namespace ink {

namespace {

// "serbo-croatian" -> "Serbo-Croatian", "chinese simplified" -> "Chinese Simplified".
std::string Capitalised(std::string_view value) {
  std::string out;
  bool wordStart = true;
  for (char c : value) {
    // toupper and tolower are undefined for negative char values, so bytes above 127 are made
    // unsigned first.
    const auto u = static_cast<unsigned char>(c);
    out += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = c == ' ' || c == '-';
  }
  return out;
}

}  // namespace

std::optional<std::string> DeviceLanguage::FromOption(std::string_view value) {
  if (value.empty()) return std::nullopt;
  const std::string name = Capitalised(value);
  if (MyUtils::LanguageCodeOf(name) || name == "Chinese Simplified" || name == "Chinese Traditional" ||
      name == "Unknown") {
    return name;
  }
  // The raw value is passed, since capitalising would turn "vi_VN.UTF-8" into "Vi_vn.utf-8".
  const std::string fromLocale = engine::languageFromLocale(std::string(value));
  // Here "Unknown" means the lookup failed, whereas a typed "unknown" was already accepted above.
  if (fromLocale != "Unknown") return fromLocale;
  return std::nullopt;
}

void DeviceLanguage::AddOption(engine::CommandLine& commandLine, std::optional<std::string>& target) {
  commandLine.addOption({"language", "NAME",
                         "device language: a name (Vietnamese, \"Chinese Simplified\") or a locale (vi_VN.UTF-8)",
                         [&target](const std::string& value) {
                           // The lambda holds a reference, so target must outlive parsing; a bad
                           // value also clears an earlier good one.
                           target = FromOption(value);
                           if (target) return std::string();
                           return "unknown language '" + value +
                                  "' (a name such as Vietnamese, or a locale such as vi_VN.UTF-8)";
                         }});
}

}  // namespace ink
