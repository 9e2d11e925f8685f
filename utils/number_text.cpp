// Number and text formatting.

#include "utils/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/base/utf8.h"

namespace ink {

namespace {

template <class F>
std::string shortest(F value) {
  // std::to_chars picks the shorter of fixed and scientific notation, fixed on a tie: 10000 stays
  // 10000, while 100000 becomes 1e+05.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Rounds the shortest decimal text of `value` at `num` decimals, half to
// even, and reads the result back as a double.
template <class F>
double roundDecimal(F value, int num) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  num = std::max(num, 0);
  char buf[64];
  // Going by the text makes 2.675 at 2 decimals a true tie: digits 2675 and keep 3 leave 267 with
  // next digit 5, and as 7 is odd the result is 2.68. For 0.125 the kept 12 ends even, giving
  // 0.12.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));  // [-]d[.ddd]e(+|-)xx
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view expText = text.substr(e + 1);
  // std::from_chars accepts no leading plus sign and would leave the exponent at 0.
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  // digits = d0 d1 d2 ... meaning 0.d0d1d2... * 10^(exponent + 1); keep
  // the first `keep` of them (those down to the 10^-num place).
  const long long keep = static_cast<long long>(exponent) + 1 + num;
  if (keep >= static_cast<long long>(digits.size())) return static_cast<double>(value);
  std::string kept;
  bool up = false;
  // A negative keep means the value is below a tenth of the last place and becomes zero, as 0.004
  // does at 1 decimal. With keep 0 no digit is kept, but the first can still round up: 0.07 at 1
  // decimal gives 0.1.
  if (keep >= 0) {
    kept = digits.substr(0, static_cast<size_t>(keep));
    const char next = digits[static_cast<size_t>(keep)];
    const bool restNonZero =
        digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
    const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    up = next > '5' || (next == '5' && (restNonZero || lastOdd));
  }
  if (kept.empty()) kept = "0";
  if (up) {
    // Carries through trailing nines: 9.96 at 1 decimal has kept 99, which turns to 00 and then
    // 100, read with e-1 as 10.
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) kept.insert(0, 1, '1');
    else ++kept[i - 1];
  }
  const std::string decimal = (negative ? "-" : "") + kept + "e-" + std::to_string(num);
  double out = 0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), out);
  return out;
}

// Upper case of the letters the game's languages use.
char32_t upper(char32_t c) {
  auto pairEvenUpper = [](char32_t x) { return (x & 1) ? x - 1 : x; };  // upper at even, lower at odd
  auto pairOddUpper = [](char32_t x) { return (x & 1) ? x : x - 1; };   // upper at odd, lower at even
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // Must come before the pair rule for this range, which would turn dotless ı into İ.
  if (c == 0x131) return 'I';
  if (c >= 0x100 && c <= 0x137) return pairEvenUpper(c);
  if (c >= 0x139 && c <= 0x148) return pairOddUpper(c);
  if (c >= 0x14A && c <= 0x177) return pairEvenUpper(c);
  if (c >= 0x179 && c <= 0x17E) return pairOddUpper(c);
  if (c == 0x17F) return 'S';
  if (c == 0x1A1) return 0x1A0;  // ơ
  if (c == 0x1B0) return 0x1AF;  // ư
  if (c >= 0x1E00 && c <= 0x1E95) return pairEvenUpper(c);
  if (c >= 0x1EA0 && c <= 0x1EFF) return pairEvenUpper(c);  // Vietnamese
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  // Final ς shares its capital with σ; the subtraction below would give U+03A2, which is no
  // letter.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return pairEvenUpper(c);
  return c;
}

}  // namespace

// The separate float overload keeps 0.1f as 0.1; widened to double it would read
// 0.10000000149011612.
std::string DefaultNumberText(float value) { return shortest(value); }
std::string DefaultNumberText(double value) { return shortest(value); }

std::string AbbrevationUtils::AbbreviateNumber(float number) {
  if (std::isfinite(number)) {
    // The table is read from its last row back, so the first threshold reached is the highest only
    // while the rows ascend. Infinity, NaN and numbers below every threshold come out as plain
    // shortest text.
    for (auto row = abbrevations.rbegin(); row != abbrevations.rend(); ++row) {
      if (std::abs(number) >= row->threshold) {
        // Only whole units are shown, so a quotient of 1.9 gives 1.
        const double whole = std::floor(static_cast<double>(number / row->divisor));
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr) + std::string(row->suffix);
      }
    }
  }
  return shortest(number);
}

double FloatValueRound::roundValue(float f, int num) { return roundDecimal(f, num); }
// The percentage is not rounded: 0.125 gives 12.5%.
std::string FloatValueRound::percentValue(float f) { return shortest(f * 100.0f) + "%"; }
double DoubleValueRound::roundValue(double f, int num) { return roundDecimal(f, num); }
std::string DoubleValueRound::percentValue(double f) { return shortest(f * 100.0) + "%"; }

std::string StringCase::FirstCharToUpper(std::optional<std::string_view> input) {
  if (!input || input->empty()) return {};
  auto [c, length] = engine::decodeUtf8(*input);
  if (length == 0) return std::string(*input);
  std::string out;
  engine::appendUtf8(out, upper(c));
  out += input->substr(length);
  return out;
}

}  // namespace ink
