#pragma once
// The device language of a desktop run. By default it comes from the
// locale (LC_ALL, LC_MESSAGES, LANG; engine/core/device.h); the game's
// `--language NAME` option sets it for testing:
//
//   inktrail --language Vietnamese      (a language name, any case)
//   inktrail --language "Chinese Simplified"
//   inktrail --language fr_FR.UTF-8     (or a locale)

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class CommandLine;
}

namespace ink {

struct DeviceLanguage {
  // The system-language name the option value stands for; none when it is
  // neither a known name nor a locale of a known language.
  static std::optional<std::string> FromOption(std::string_view value);
  // Adds --language to the command line; a good value lands in `target`.
  static void AddOption(engine::CommandLine& commandLine, std::optional<std::string>& target);
};

}  // namespace ink
