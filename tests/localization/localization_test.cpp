// Localised texts: the database texts with their fall-backs, LocalizeText on
// UI texts, the per-level ids, and the packaged texts of the game.
#include <gtest/gtest.h>

#include "analytics/game_player_prefs.h"
#include "data/db_helper.h"
#include "engine/core/serialization.h"
#include "engine/ui/text.h"
#include "gameplay/game_utils.h"
#include "localization/language_utils.h"
#include "localization/localization_components.h"
#include "localization/localize_text.h"
#include "tests/support/engine_fixture.h"
#include "utils/game_event.h"
#include "utils/notification_center.h"

namespace ink {
namespace {

// Passing std::nullopt gives a row with no language table at all, which is not the same as a table
// that lacks a language: the lookup answers the first with the caller's default and the second
// with an empty string.
DBGameLanguage Row(int id, std::string code, std::optional<LanguageTable> languages) {
  DBGameLanguage row;
  row.id = id;
  row.name_code = std::move(code);
  row.languages = std::move(languages);
  return row;
}

// The components are registered in the constructor because label() parses templates that name the
// LocalizeText type.
class Localisation : public test::EngineFixture {
 protected:
  Localisation() { RegisterLocalizationComponents(world().registry()); }

  // Replaces the packaged rows by these.
  void useRows(const std::vector<DBGameLanguage>& rows) { ASSERT_TRUE(DBHelper::SaveConfigs<DBGameLanguage>(rows)); }

  // A UI text with a LocalizeText, as a template would make it.
  engine::SceneObject& label(const std::string& templateText, const std::string& nameCode, bool isCap) {
    // The label goes through the template parser rather than addComponent, so the field names
    // name_code and isCap are tested along with the behaviour.
    const engine::Json doc = {
        {"format", "inktrail.objects"},
        {"version", 1},
        {"roots",
         {{{"name", "Label"},
           {"components",
            {{{"type", "Text"}, {"fields", {{"text", templateText}}}},
             {{"type", "LocalizeText"}, {"fields", {{"name_code", nameCode}, {"isCap", isCap}}}}}}}}}};
    std::string error;
    std::shared_ptr<engine::ObjectTemplate> tmpl = engine::ObjectTemplate::parse(doc, "Test/Label", &error);
    EXPECT_TRUE(tmpl) << error;
    engine::SceneObject* object = world().instantiate(*tmpl);
    EXPECT_NE(object, nullptr);
    // One frame runs before the label is handed back, so a test can read shown() straight away.
    runFrames(1);
    return *object;
  }
  static const std::string& shown(engine::SceneObject& object) { return object.getComponent<engine::Text>()->text; }
  static void changeLanguage(const std::string& code) {
    // The choice is stored before the notification goes out, so a label that looks up the language
    // while handling the event finds the new code.
    GamePlayerPrefs::SaveLocalize(code);
    NotificationCenter::DefaultCenter()->PostNotification(nullptr, GameEvent::EVENT_LOCALIZE_CHANGE);
  }
};

TEST_F(Localisation, TheChosenLanguageThenEnglishAndTheDefaultOnlyWithoutARow) {
  // The four rows differ in what they lack: nothing, a filled French text, an English text, and
  // the whole table.
  useRows({Row(1, "play", LanguageTable{{"en", "Play"}, {"fr", "Jouer"}}),
           Row(2, "play_fr_empty", LanguageTable{{"en", "Play"}, {"fr", ""}}),
           Row(3, "only_fr", LanguageTable{{"fr", "Jouer"}}),
           Row(4, "no_texts", std::nullopt)});
  struct Case {
    const char* id;
    const char* local;
    const char* expected;
  };
  // For example, "play" in "de" has no German text and falls back to "Play", and an empty French
  // text counts as none. "only_fr" in "de" has a row but neither language, so it gives "" and not
  // "default". Ids match whatever their case.
  const Case cases[] = {
      {"play", "fr", "Jouer"},
      {"play", "de", "Play"},
      {"PLAY", "fr", "Jouer"},
      {"Play_Fr_Empty", "fr", "Play"},
      {"only_fr", "de", ""},
      {"only_fr", "fr", "Jouer"},
      {"no_texts", "fr", "default"},
      {"missing", "fr", "default"},
      {"", "fr", "default"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageUtils::GetLocalizeString(c.id, c.local, "default"), c.expected) << c.id << " in " << c.local;
  }
  // Without a default to return, the short form falls back to the id itself.
  EXPECT_EQ(LanguageUtils::GetLocalizeShort("missing_id"), "missing_id");
  EXPECT_EQ(LanguageUtils::GetLocalizeShort("play"), "Play");
  EXPECT_TRUE(LanguageUtils::CheckExist("play"));
  EXPECT_FALSE(LanguageUtils::CheckExist("only_fr")) << "no en text and the choice is en";
  EXPECT_FALSE(LanguageUtils::CheckExist("missing"));
  // The two-argument form reads the player's choice.
  EXPECT_EQ(LanguageUtils::GetLocalizeString("play", "x"), "Play");
  GamePlayerPrefs::SaveLocalize("fr");
  EXPECT_EQ(LanguageUtils::GetLocalizeString("play", "x"), "Jouer");
  // The same row did not exist for the player a moment ago: CheckExist depends on the stored
  // choice, which is now "fr".
  EXPECT_TRUE(LanguageUtils::CheckExist("only_fr"));
}

TEST_F(Localisation, PerLevelIdsAreBuiltFromTheNumbers) {
  // The number sits inside the id: level 3 gives lv_3_hint, and bubble 2 of that level gives
  // lv_3_bubble_2.
  useRows({Row(1, "lv_3_hint", LanguageTable{{"en", "Hint 3"}}), Row(2, "lv_3_question", LanguageTable{{"en", "Q 3"}}),
           Row(3, "lv_12_complete", LanguageTable{{"en", "Done 12"}, {"vn", "Xong 12"}}),
           Row(4, "lv_3_bubble_2", LanguageTable{{"en", "Bubble 3.2"}})});
  EXPECT_EQ(GameUtils::GetLevelHintStr(3, "d"), "Hint 3");
  EXPECT_EQ(GameUtils::GetLevelQuestionStr(3, "d"), "Q 3");
  EXPECT_EQ(GameUtils::GetLevelCompleteStr(12, "d"), "Done 12");
  EXPECT_EQ(GameUtils::GetLevelBubbleStr(3, 2, "d"), "Bubble 3.2");
  // Only bubble 2 has a row, so bubble 1 gets the caller's default and not its neighbour's text.
  EXPECT_EQ(GameUtils::GetLevelBubbleStr(3, 1, "d"), "d");
  EXPECT_EQ(GameUtils::GetLevelHintStr(4, "d"), "d");
  GamePlayerPrefs::SaveLocalize("vn");
  EXPECT_EQ(GameUtils::GetLevelCompleteStr(12, "d"), "Xong 12");
}

TEST_F(Localisation, ALabelShowsItsTextUpperCasedWhenAskedAndFollowsALanguageChange) {
  // No rows are replaced here, so the expected words are those of the packaged texts.
  engine::SceneObject& title = label("Settings", "popup_setting_title", true);
  EXPECT_EQ(shown(title), "SETTINGS");
  engine::SceneObject& level = label("LEVEL {0}", "level_title", false);
  engine::SceneObject& asleep = label("Music", "setting_music", false);
  asleep.setActive(false);

  changeLanguage("vn");
  EXPECT_EQ(shown(title), "CÀI ĐẶT");
  // The placeholder stays as it is; localising a label does not fill in {0}.
  EXPECT_EQ(shown(level), "MÀN {0}");
  EXPECT_EQ(shown(asleep), "Music") << "a disabled label waits";
  changeLanguage("ru");
  EXPECT_EQ(shown(title), "НАСТРОЙКИ");
  asleep.setActive(true);
  // No frame runs after setActive, so the refresh has to happen within the activation itself.
  EXPECT_EQ(shown(asleep), "Музыка") << "and refreshes when enabled again";
  changeLanguage("xx");
  EXPECT_EQ(shown(title), "SETTINGS") << "a language without texts shows English";
}

TEST_F(Localisation, ALabelWithoutARowKeepsTheTextItHas) {
  engine::SceneObject& unknown = label("Keep me", "no_such_text", false);
  EXPECT_EQ(shown(unknown), "Keep me");
  // Upper-casing does not depend on finding a row: the template's own text is capitalised too.
  engine::SceneObject& capped = label("Keep me", "no_such_text", true);
  EXPECT_EQ(shown(capped), "KEEP ME");

  engine::SceneObject& next = label("Next", "btn_next", false);
  changeLanguage("de");
  EXPECT_EQ(shown(next), "Weiter");
  // The table is emptied before the language changes, so the lookup finds no row. The label then
  // keeps "Weiter", neither clearing it nor returning to the template's "Next".
  useRows({});
  changeLanguage("fr");
  EXPECT_EQ(shown(next), "Weiter") << "a text once localised stays when its row goes";

  // A row that has neither the language nor English empties the label, in upper case too.
  useRows({Row(1, "only_it", LanguageTable{{"it", "Solo"}})});
  // The choice is still "fr" from above, and the row has only "it". A row that exists but yields
  // nothing replaces the template text with "", unlike a missing row.
  engine::SceneObject& empty = label("Template", "only_it", true);
  EXPECT_EQ(shown(empty), "");
}

TEST(LanguageUtils, UpperCaseKnowsTheLettersOfTheGamesLanguages) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // Without a language code, "i" becomes a plain "I", so "müzik" gives "MÜZIK". The ß has no
  // single capital here and stays, and bytes that are not valid UTF-8 pass through unchanged while
  // the letters around them are still raised.
  const Case cases[] = {
      {"level {0}", "LEVEL {0}"},
      {"màn chơi", "MÀN CHƠI"},
      {"cài đặt, gợi ý, tiếp theo", "CÀI ĐẶT, GỢI Ý, TIẾP THEO"},
      {"настройки", "НАСТРОЙКИ"},
      {"ayarlar, müzik, şimdi, ğ", "AYARLAR, MÜZIK, ŞIMDI, Ğ"},
      {"schließen, über", "SCHLIEßEN, ÜBER"},
      {"paramètres, ça, œuvre", "PARAMÈTRES, ÇA, ŒUVRE"},
      {"configurações, próximo", "CONFIGURAÇÕES, PRÓXIMO"},
      {"\xff broken \xc3", "\xff BROKEN \xc3"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageUtils::ToUpper(c.text), c.upper) << c.text;
  // With "tr" the two Turkish letters stay apart: i becomes İ and ı becomes I.
  EXPECT_EQ(LanguageUtils::ToUpper("müzik, ipucu, ılık", "tr"), "MÜZİK, İPUCU, ILIK") << "the Turkish dotted i";
}

}  // namespace
}  // namespace ink
