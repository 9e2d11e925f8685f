#pragma once
// Rich-text markup for log texts (and for the engine's text renderer).

#include <string>
#include <string_view>

namespace ink {

class StringLoggingExtensions {
 public:
  enum class Colors {
    aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime,
    magenta, maroon, navy, olive, purple, red, silver, teal, white, yellow
  };
  static std::string_view ColorName(Colors c);

  // "<color={0}>{1}</color>"
  static std::string Colored(std::string_view message, Colors color);
  static std::string Colored(std::string_view message, std::string_view colorCode);
  // "<size={0}>{1}</size>"
  static std::string Sized(std::string_view message, int size);
  // "<b>{0}</b>", "<i>{0}</i>"
  static std::string Bold(std::string_view message);
  static std::string Italics(std::string_view message);
};

using Colors = StringLoggingExtensions::Colors;

}  // namespace ink
