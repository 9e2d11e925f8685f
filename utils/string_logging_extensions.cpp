/*
 * Wraps message text in rich-text tags; the Colors form looks up the colour's name and passes it
 * to the form that takes a colour string.
 */
#include "utils/string_logging_extensions.h"

namespace ink {

std::string_view StringLoggingExtensions::ColorName(Colors c) {
  // Indexed by the enumeration's value, so the names must stay in the same order as Colors.
  static constexpr std::string_view kNames[] = {"aqua",  "black",   "blue",   "brown", "cyan",   "darkblue", "fuchsia",
                                                "green", "grey",    "lightblue", "lime", "magenta", "maroon", "navy",
                                                "olive", "purple",  "red",    "silver", "teal",  "white",    "yellow"};
  auto i = static_cast<size_t>(c);
  // A value outside the table, including a negative one that turns into a huge size_t, gives
  // "white".
  return i < std::size(kNames) ? kNames[i] : std::string_view("white");
}

std::string StringLoggingExtensions::Colored(std::string_view message, Colors color) {
  return Colored(message, ColorName(color));
}

std::string StringLoggingExtensions::Colored(std::string_view message, std::string_view colorCode) {
  return "<color=" + std::string(colorCode) + ">" + std::string(message) + "</color>";
}

std::string StringLoggingExtensions::Sized(std::string_view message, int size) {
  return "<size=" + std::to_string(size) + ">" + std::string(message) + "</size>";
}

std::string StringLoggingExtensions::Bold(std::string_view message) { return "<b>" + std::string(message) + "</b>"; }

std::string StringLoggingExtensions::Italics(std::string_view message) { return "<i>" + std::string(message) + "</i>"; }

}  // namespace ink
