#pragma once
// LanguageUtils: localised texts of the local database by id.
//
//   std::string title = LanguageUtils::GetLocalizeString("level_title", "LEVEL {0}");  // the player's language
//   std::string ok = LanguageUtils::GetLocalizeShort("btn_ok");                         // the id when missing
//
// A text id names one DBGameLanguage row (ids match without regard to
// case). The text is the row's entry for the language asked for; an
// absent or empty entry falls back to the row's "en" entry. The default is
// answered only when there is no row (or the row has no translations): a
// row without the language and without "en" gives the empty text.
//
// The player's language is the preference "my_localize" (default "en";
// GamePlayerPrefs::GetLocalize). Main thread only; the first look-up opens
// the database (data/db_service.h).

#include <string>
#include <string_view>

namespace ink {

class LanguageUtils {
 public:
  static std::string GetLocalizeString(const std::string& name_code, const std::string& local,
                                       const std::string& default_value);
  static std::string GetLocalizeString(const std::string& name_code, const std::string& default_value);
  // GetLocalizeString(name_code, name_code).
  static std::string GetLocalizeShort(const std::string& name_code);
  // A non-empty text exists for the id in the player's language (or "en").
  static bool CheckExist(const std::string& name_code);

  // `text` with every letter in upper case (Latin with its accents and
  // Vietnamese, Greek, Cyrillic...: the full Unicode table of the C
  // library's UTF-8 locale). For Turkish ("tr") i is İ and ı is I.
  // Bytes that are not UTF-8 stay as they are.
  static std::string ToUpper(const std::string& text, std::string_view language = {});
};

}  // namespace ink
