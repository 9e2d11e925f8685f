#include "localization/language_utils.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "analytics/game_player_prefs.h"
#include "data/db_helper.h"

namespace ink {

namespace {

// Decodes one UTF-8 sequence at `i`; answers the code point and moves `i`
// on. A malformed byte comes back as itself (length 1) with ok false.
char32_t Decode(const std::string& s, size_t& i, bool& ok) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    n = 1;
    c = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    c = b0 & 0x07;
  }
  ok = n > 0 && i + n <= s.size();
  for (size_t k = 1; ok && k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) ok = false;
    c = (c << 6) | (b & 0x3F);
  }
  if (!ok) {
    ++i;
    return b0;
  }
  i += n;
  return c;
}

void Encode(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The C library's UTF-8 locale for case mapping, made once and kept for
// the process (never the global locale, which the engine leaves alone).
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string LanguageUtils::ToUpper(const std::string& text, std::string_view language) {
  const bool turkish = language == "tr";
  const locale_t locale = Utf8Locale();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool ok = false;
    const size_t start = i;
    const char32_t c = Decode(text, i, ok);
    if (!ok) {
      out += text[start];  // kept as it was
      continue;
    }
    char32_t upper = c;
    if (turkish && c == 'i') {
      upper = 0x130;  // İ
    } else if (turkish && c == 0x131) {
      upper = 'I';
    } else if (c >= 'a' && c <= 'z') {
      upper = c - 32;
    } else if (c >= 0x80 && locale) {
      upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    }
    Encode(out, upper);
  }
  return out;
}

std::string LanguageUtils::GetLocalizeString(const std::string& name_code, const std::string& local,
                                             const std::string& default_value) {
  std::optional<DBGameLanguage> row = DBHelper::GetLanguageByNameCode(name_code);
  if (!row || !row->languages) return default_value;
  const LanguageTable& texts = *row->languages;
  if (auto it = texts.find(local); it != texts.end() && !it->second.empty()) return it->second;
  if (auto it = texts.find("en"); it != texts.end()) return it->second;
  return {};
}

std::string LanguageUtils::GetLocalizeString(const std::string& name_code, const std::string& default_value) {
  return GetLocalizeString(name_code, GamePlayerPrefs::GetLocalize(), default_value);
}

std::string LanguageUtils::GetLocalizeShort(const std::string& name_code) {
  return GetLocalizeString(name_code, name_code);
}

bool LanguageUtils::CheckExist(const std::string& name_code) { return !GetLocalizeString(name_code, "").empty(); }

}  // namespace ink
