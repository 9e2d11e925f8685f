#pragma once
// UTF-8 code points: reading one from the start of a text, writing one.

#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The code point at the start of `text` and its length in bytes. Length 0
// when the text is empty or does not start with a well-formed sequence
// (cut short, a stray continuation byte, an overlong form, a surrogate or a
// value past U+10FFFF).
std::pair<char32_t, size_t> decodeUtf8(std::string_view text);

// Appends `c` (a code point up to U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace engine
