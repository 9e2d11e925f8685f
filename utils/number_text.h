#pragma once
// Number and text formatting: abbreviated counts, decimal rounding,
// percentages and capitalisation.
//
// "The default number format" here is the shortest text that reads back as
// the same value (std::to_chars): 0.1f is "0.1", 99999.5f is "99999.5",
// large and tiny values use an exponent ("1e+20", "1e-07").

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ink {

class AbbrevationUtils {
 public:
  struct Row {
    float threshold;
    float divisor;
    std::string_view suffix;
  };
  // Sorted by threshold. The "K" row starts at one hundred thousand.
  static constexpr std::array<Row, 3> abbrevations{{
      {100000.0f, 1000.0f, "K"},
      {1000000.0f, 1000000.0f, "M"},
      {1000000000.0f, 1000000000.0f, "B"},
  }};

  // From the largest threshold down, the first row with |number| >=
  // threshold gives floor(number / divisor) and its suffix: 150000 -> "150K",
  // -150000 -> "-150K", 2500000 -> "2M". Below every threshold (and for
  // infinities and NaN) the number in the default format: 99999 -> "99999".
  static std::string AbbreviateNumber(float number);
};

// Decimal rounding of the number as it is written (its shortest decimal
// text), a midpoint going to the even neighbour: 2.5 -> 2, 0.125 at 2
// decimals -> 0.12, 1.115 at 2 -> 1.12 (the double nearest 1.115 lies a
// hair below it, but it is written and meant as 1.115). The result is the
// double nearest the rounded decimal. `num` below 0 counts as 0;
// infinities and NaN come back as they are.
class FloatValueRound {
 public:
  static double roundValue(float f, int num);
  // f * 100 (in single precision) in the default format and "%": 0.5 -> "50%".
  static std::string percentValue(float f);
};

class DoubleValueRound {
 public:
  static double roundValue(double f, int num);
  static std::string percentValue(double f);
};

class StringCase {
 public:
  // The first character upper-cased and the rest unchanged; "" for an
  // empty or missing input. Knows the letters of Latin (with Vietnamese),
  // Greek and Cyrillic; other first characters stay as they are.
  static std::string FirstCharToUpper(std::optional<std::string_view> input);
};

// The default number format of a value (see above).
std::string DefaultNumberText(float value);
std::string DefaultNumberText(double value);

}  // namespace ink
