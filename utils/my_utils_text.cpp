// MyUtils: random helpers, sizes and colours.

#include <array>
#include <random>
#include <string>

#include "utils/my_utils.h"

namespace ink {

// The returned function keeps a reference to rng, so rng must outlive it, and each draw advances
// the caller's generator.
MyUtils::IntRange MyUtils::RangeOf(std::mt19937& rng) {
  return [&rng](int min, int maxExclusive) {
    // An empty or reversed range gives min without drawing, because the distribution requires its
    // upper bound not to be below the lower. A call with (0, 3) can give 0, 1 or 2.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(rng);
  };
}

std::string MyUtils::RandomName() {
  static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 rng(std::random_device{}());
  // Both bounds are inclusive, hence size() - 1; size() itself would index past the last
  // character.
  std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
  std::string name(8, ' ');
  for (char& c : name) c = kChars[pick(rng)];
  return name;
}

double MyUtils::ConvertBytesToMb(int64_t bytes) {
  // The count becomes a float before dividing, so large values keep only about seven significant
  // digits. 1572864 bytes give 1.5.
  return static_cast<double>(static_cast<float>(bytes) / 1024.0f / 1024.0f);
}

double MyUtils::ConvertKbToMb(int64_t kilobytes) { return static_cast<double>(static_cast<float>(kilobytes) / 1024.0f); }

namespace {

// Returns -1 for a character that is not a hex digit, which parseHex tests before using the value.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds only A to Z, so the result does not depend on the locale.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA".
bool parseHex(std::string_view hex, engine::Color& out) {
  const size_t n = hex.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  const bool shortForm = n <= 4;
  const size_t channels = shortForm ? n : n / 2;
  // Alpha starts at 1, so the forms without an alpha part come out opaque.
  std::array<float, 4> c{0, 0, 0, 1};
  for (size_t i = 0; i < channels; ++i) {
    int v = 0;
    if (shortForm) {
      const int d = hexValue(hex[i]);
      if (d < 0) return false;
      // Multiplying by 17 repeats the digit: 8 becomes 136, the same as "88", and f becomes 255.
      v = d * 17;
    } else {
      const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
      if (hi < 0 || lo < 0) return false;
      v = hi * 16 + lo;
    }
    c[i] = static_cast<float>(v) / 255.0f;
  }
  // Reached only when all digits were valid; a failed parse leaves out untouched.
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// hex is stored without '#', the form parseHex expects.
struct NamedColor {
  std::string_view name;
  std::string_view hex;
};
// The colour names of the engine's rich text (as the log markup uses them).
constexpr NamedColor kNamedColors[] = {
    {"aqua", "00ffff"},   {"black", "000000"},     {"blue", "0000ff"},  {"brown", "a52a2a"},
    {"cyan", "00ffff"},   {"darkblue", "0000a0"},  {"fuchsia", "ff00ff"}, {"green", "008000"},
    {"grey", "808080"},   {"gray", "808080"},      {"lightblue", "add8e6"}, {"lime", "00ff00"},
    {"magenta", "ff00ff"}, {"maroon", "800000"},   {"navy", "000080"},  {"olive", "808000"},
    {"orange", "ffa500"}, {"purple", "800080"},    {"red", "ff0000"},   {"silver", "c0c0c0"},
    {"teal", "008080"},   {"white", "ffffff"},     {"yellow", "ffff00"},
};

}  // namespace

engine::Color MyUtils::ParseColor(std::string_view colorHTML) {
  engine::Color out;
  const bool hasHash = colorHTML.find('#') != std::string_view::npos;
  // Adding the missing '#' sends both spellings down one path and guarantees that front() below
  // has a character, even for empty input.
  const std::string text = hasHash ? std::string(colorHTML) : "#" + std::string(colorHTML);
  if (text.front() == '#' && parseHex(std::string_view(text).substr(1), out)) return out;
  // Names are tried only for text without '#'. Text with a '#' that does not parse as hex goes
  // straight to the clear colour.
  if (!hasHash) {
    for (const NamedColor& n : kNamedColors) {
      if (equalsNoCase(colorHTML, n.name)) {
        parseHex(n.hex, out);
        return out;
      }
    }
  }
  return engine::Color::clear();
}

}  // namespace ink
