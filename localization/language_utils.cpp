/*
 * Looks up translated texts by id and language, and upper-cases UTF-8 text. The shorter look-ups
 * all end in the three-argument GetLocalizeString, which holds the fall-back order.
 */
#include "localization/language_utils.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "analytics/game_player_prefs.h"
#include "data/db_helper.h"
#include "engine/base/utf8.h"

namespace ink {

namespace {

// The C library's UTF-8 locale for case mapping, made once and kept for
// the process (never the global locale, which the engine leaves alone).
locale_t Utf8Locale() {
  // If the locale cannot be made this stays null, and ToUpper then leaves letters beyond ASCII
  // unchanged apart from the Turkish pair.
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
    const auto [c, length] = engine::decodeUtf8(std::string_view(text).substr(i));
    // Length 0 marks a byte that does not decode; copying one byte and moving on by one keeps the
    // loop advancing.
    if (length == 0) {
      out += text[i++];  // kept as it was
      continue;
    }
    i += length;
    char32_t upper = c;
    if (turkish && c == 'i') {
      upper = 0x130;  // İ
    } else if (turkish && c == 0x131) {
      upper = 'I';
    } else if (c >= 'a' && c <= 'z') {
      // ASCII needs no locale: 'a' (97) becomes 'A' (65).
      upper = c - 32;
    } else if (c >= 0x80 && locale) {
      upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    }
    engine::appendUtf8(out, upper);
  }
  return out;
}

std::string LanguageUtils::GetLocalizeString(const std::string& name_code, const std::string& local,
                                             const std::string& default_value) {
  std::optional<DBGameLanguage> row = DBHelper::GetLanguageByNameCode(name_code);
  if (!row || !row->languages) return default_value;
  const LanguageTable& texts = *row->languages;
  // An empty translation counts as missing here, but the "en" entry below is returned even when
  // empty.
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

// With "" as the default, a missing row and an empty text give the same answer.
bool LanguageUtils::CheckExist(const std::string& name_code) { return !GetLocalizeString(name_code, "").empty(); }

}  // namespace ink
