/*
 * Turns a seed into a damaged input by applying one to three random edits, each working on the
 * result of the last. For JSON most edits go through a light token scan, so that much of the
 * structure survives and the damage reaches deeper into a reader; when a structured edit doesn't
 * apply, a raw byte edit takes its place. Every choice is drawn through below(), so adding,
 * removing or reordering draws changes the mutants a given seed produces.
 */
#include "tests/fuzz/mutator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace fuzz {
namespace {

// Values at or beyond the limits of common number types: 2147483648 is one past the largest signed
// 32-bit integer, and 1e400 overflows a double.
constexpr std::array<std::string_view, 22> kNumbers = {
    "1e400", "-1e400", "3e38", "-3.4e38", "3.5e38", "1e308", "-1e308", "2147483647", "2147483648", "-2147483649",
    "99999999999", "9223372036854775807", "18446744073709551615", "-9223372036854775808", "1e-320", "-0",
    "0.5", "-1", "0", "65536", "4294967296", "1e30"};

constexpr std::array<std::string_view, 12> kValues = {
    "null", "true", "false", "\"\"", "\"x\"", "[]", "{}", "[[]]", "{\"\":{}}", "-1", "1e400", "\"\\u0000\""};

constexpr std::array<uint32_t, 10> kWords = {0u, 1u, 0x7Fu, 0xFFu, 0x7FFFu, 0xFFFFu, 0x10000u,
                                             0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};

// Spans of a JSON text found by a light scan (enough for mutations; the
// text need not be valid).
struct Token {
  size_t begin, end;  // [begin, end)
  enum Kind { Number, String, Container } kind;
};

// Tokens come out in order of their end, because a container is recorded only at its closing
// bracket: "[1]" gives the number [1, 2) and then the container [0, 3). Brackets are paired
// without comparing their kinds, an unclosed one yields no token, and true, false and null are
// skipped.
std::vector<Token> scanJson(const std::string& s) {
  std::vector<Token> out;
  std::vector<size_t> open;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      size_t j = i + 1;
      while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
      out.push_back({i, std::min(j + 1, s.size()), Token::String});
      i = j;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t j = i + 1;
      while (j < s.size() && std::string_view("0123456789.eE+-").find(s[j]) != std::string_view::npos) ++j;
      out.push_back({i, j, Token::Number});
      // The loop's own ++i then lands on the first character after the number.
      i = j - 1;
    } else if (c == '{' || c == '[') {
      open.push_back(i);
    } else if ((c == '}' || c == ']') && !open.empty()) {
      out.push_back({open.back(), i + 1, Token::Container});
      open.pop_back();
    }
  }
  return out;
}

}  // namespace

std::string Mutator::mutate(const std::string& input, bool json, const std::vector<std::string>& others) {
  std::string s = input;
  const int count = 1 + static_cast<int>(below(3));
  for (int k = 0; k < count; ++k) {
    // Three rounds in four try a JSON edit; a false return means s is unchanged and falls through
    // to the byte edit.
    if (json && below(4) != 0 && mutateJson(s)) continue;
    mutateBytes(s, others);
  }
  return s;
}

void Mutator::mutateBytes(std::string& s, const std::vector<std::string>& others) {
  // An earlier round may have cut the text to nothing; the draw of a position and the s[at]
  // accesses need at least one byte.
  if (s.empty()) s.push_back('x');
  const size_t at = below(s.size());
  switch (below(9)) {
    case 0:  // flip a bit
      s[at] = static_cast<char>(s[at] ^ (1 << below(8)));
      break;
    case 1: {  // an interesting byte
      static constexpr char bytes[] = {'\0', '\x7f', '\x80', '\xff', '{', '[', '"', ']', '}', '\\', ',', ':'};
      s[at] = bytes[below(sizeof bytes)];
      break;
    }
    case 2: {  // an interesting 16- or 32-bit value, either byte order (header sizes and counts)
      const uint32_t v = kWords[below(kWords.size())];
      const size_t width = below(2) ? 4 : 2;
      const bool big = below(2);
      // Writes over existing bytes and stops at the end of the text, so the length stays the same.
      // 0x7FFF at width 2 becomes 7F FF in big-endian order and FF 7F in little-endian; width 2
      // keeps only the low half of larger words.
      for (size_t i = 0; i < width && at + i < s.size(); ++i) {
        const size_t shift = 8 * (big ? width - 1 - i : i);
        s[at + i] = static_cast<char>((v >> shift) & 0xFF);
      }
      break;
    }
    case 3: {  // insert random bytes
      std::string junk(1 + below(16), '\0');
      for (char& c : junk) c = static_cast<char>(below(256));
      s.insert(at, junk);
      break;
    }
    case 4:  // erase a range
      // Since at < s.size(), the bound is at least 1, and 1 to 64 bytes go without passing the
      // end.
      s.erase(at, 1 + below(std::min<size_t>(s.size() - at, 64)));
      break;
    case 5: {  // repeat a range
      const std::string range = s.substr(at, 1 + below(std::min<size_t>(s.size() - at, 64)));
      std::string repeated;
      // At most 200 copies of 64 bytes, so this adds no more than 12800 bytes.
      for (size_t n = 1 + below(200); n > 0; --n) repeated += range;
      s.insert(at, repeated);
      break;
    }
    case 6:  // cut short
      s.resize(at);
      break;
    case 7:
      if (!others.empty()) {  // splice another seed in
        const std::string& other = others[below(others.size())];
        if (!other.empty()) {
          const size_t from = below(other.size());
          // Keeps the text before the position and drops the rest, then appends at least one byte
          // of the other seed.
          s = s.substr(0, at) + other.substr(from, 1 + below(other.size() - from));
        }
      }
      break;
    default:  // overwrite a range with one byte
      std::fill(s.begin() + static_cast<std::ptrdiff_t>(at),
                s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), at + 1 + below(8))), static_cast<char>(below(256)));
      break;
  }
}

bool Mutator::mutateJson(std::string& s) {
  const std::vector<Token> tokens = scanJson(s);
  if (tokens.empty()) return false;
  // Picks evenly among the tokens of one kind, or returns null when there are none. The pointer
  // refers into tokens, whose offsets describe s before the edit.
  auto pick = [&](Token::Kind kind) -> const Token* {
    std::vector<const Token*> of;
    for (const Token& t : tokens) {
      if (t.kind == kind) of.push_back(&t);
    }
    return of.empty() ? nullptr : of[below(of.size())];
  };
  const Token& any = tokens[below(tokens.size())];
  switch (below(7)) {
    case 0:
      if (const Token* n = pick(Token::Number)) {  // an extreme number
        s.replace(n->begin, n->end - n->begin, kNumbers[below(kNumbers.size())]);
        return true;
      }
      return false;
    case 1:  // a value of another type
      s.replace(any.begin, any.end - any.begin, kValues[below(kValues.size())]);
      return true;
    case 2: {  // deep nesting around a value
      static constexpr size_t depths[] = {64, 257, 300, 5000, 100000};
      const size_t depth = depths[below(std::size(depths))];
      const bool objects = below(2);
      std::string open, close;
      for (size_t i = 0; i < depth; ++i) {
        open += objects ? "{\"a\":" : "[";
        close += objects ? "}" : "]";
      }
      // The closers go in first: inserting at the beginning would shift any.end.
      s.insert(any.end, close);
      s.insert(any.begin, open);
      return true;
    }
    case 3: {  // a member given twice: "key": value repeated after itself
      const Token* key = pick(Token::String);
      if (!key) return false;
      size_t colon = key->end;
      while (colon < s.size() && s[colon] == ' ') ++colon;
      // A string without a colon after it is a value, not a key, so there is no member to repeat.
      if (colon >= s.size() || s[colon] != ':') return false;
      const auto value = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return t.begin > colon; });
      if (value == tokens.end()) return false;
      const std::string member = s.substr(key->begin, value->end - key->begin);
      // With a number as the value, "a": 1 becomes "a": 1, "a": 1.
      s.insert(value->end, ", " + member);
      return true;
    }
    case 4:
      if (const Token* c = pick(Token::Container)) {  // an element repeated many times
        const std::string item = s.substr(c->begin, c->end - c->begin);
        std::string many;
        const size_t n = 1 + below(below(2) ? 300 : 20000);
        // The size check comes before each append, so the total can pass 2 MiB by at most one item
        // and its comma.
        for (size_t i = 0; i < n && many.size() < (2u << 20); ++i) many += "," + item;
        // Copies are added only where the container is itself followed by a comma or a closing
        // bracket, which leaves out the outermost one.
        if (c->end < s.size() && (s[c->end] == ',' || s[c->end] == ']' || s[c->end] == '}')) {
          s.insert(c->end, many);
          return true;
        }
      }
      return false;
    case 5:
      if (const Token* str = pick(Token::String)) {  // a huge string
        const size_t n = below(2) ? 1000 : (256u << 10);
        // Inserted just after the opening quote, so the original content and closing quote still
        // follow the 1000 or 262144 added characters.
        s.insert(str->begin + 1, std::string(n, below(2) ? 'a' : '/'));
        return true;
      }
      return false;
    default:  // a structural character gone
      // Removes the token's first character: an opening quote or bracket, or a number's sign or
      // leading digit.
      s.erase(any.begin, 1);
      return true;
  }
}

}  // namespace fuzz
