// The device language: the locale, the --language option, the language
// code table and the packaged language file read in that language.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/command_line.h"
#include "engine/core/device.h"
#include "localization/device_language.h"
#include "localization/language_config.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_fixture.h"
#include "utils/my_utils.h"

namespace ink {
namespace {

// The part before the underscore picks the language, and encoding or modifier is ignored. Chinese
// is the case where the country matters: CN and TW give different names, and a bare zh gives a
// third.
TEST(DeviceLanguage, LocalesNameTheirLanguage) {
  struct Case {
    const char* locale;
    const char* language;
  };
  const Case cases[] = {
      {"vi_VN.UTF-8", "Vietnamese"}, {"en_GB.UTF-8", "English"},  {"pt_BR", "Portuguese"},
      {"zh_CN.UTF-8", "Chinese Simplified"}, {"zh_TW.UTF-8", "Chinese Traditional"}, {"zh", "Chinese"},
      {"sr_RS@latin", "Serbo-Croatian"}, {"nb_NO.UTF-8", "Norwegian"}, {"he_IL", "Hebrew"},
      {"be_BY", "Belarusian"}, {"hi_IN", "Unknown"}, {"C", "Unknown"}, {"C.UTF-8", "Unknown"}, {"", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::languageFromLocale(c.locale), c.language) << c.locale;
}

// Sets the variables from the weakest to the strongest, so each step shows the new one overriding
// those before it.
TEST(DeviceLanguage, LcAllThenLcMessagesThenLang) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // Copied into strings because the pointer from getenv may not survive unsetenv. The optional
  // keeps a variable that was unset apart from one that was empty.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* v = std::getenv(names[i])) saved[i] = v;
    unsetenv(names[i]);
  }
  EXPECT_EQ(engine::localeFromEnvironment(), "");
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(engine::localeFromEnvironment(), "fr_FR.UTF-8");
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  EXPECT_EQ(engine::localeFromEnvironment(), "de_DE.UTF-8");
  setenv("LC_ALL", "", 1);
  EXPECT_EQ(engine::localeFromEnvironment(), "de_DE.UTF-8") << "an empty variable does not count";
  setenv("LC_ALL", "vi_VN.UTF-8", 1);
  EXPECT_EQ(engine::localeFromEnvironment(), "vi_VN.UTF-8");
  // The temporary folder lives until the end of this statement, so it exists while the device
  // answers.
  EXPECT_EQ(engine::Device(test::TempDir().path()).systemLanguage(), "Vietnamese");
  // The environment belongs to the whole process, so later tests would see these values. The
  // checks above are EXPECTs, which do not return early, so a failure still gets here.
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    else unsetenv(names[i]);
  }
}

// Names match regardless of case and come back in the table's spelling; other values are tried as
// a locale. The literal name "Unknown" is accepted, but a locale that leads to no known language,
// such as xx_YY, is refused.
TEST(DeviceLanguage, TheOptionTakesANameOrALocale) {
  struct Case {
    const char* value;
    std::optional<std::string> language;
  };
  const Case cases[] = {
      {"Vietnamese", "Vietnamese"}, {"vietnamese", "Vietnamese"}, {"chinese simplified", "Chinese Simplified"},
      {"serbo-croatian", "Serbo-Croatian"}, {"fr_FR.UTF-8", "French"}, {"ru", "Russian"}, {"Unknown", "Unknown"},
      {"Klingon", std::nullopt}, {"xx_YY", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceLanguage::FromOption(c.value), c.language) << c.value;

  engine::CommandLine cli;
  // Handed to AddOption, and filled in when parse meets the option, so it must outlive the
  // parser's use.
  std::optional<std::string> language;
  DeviceLanguage::AddOption(cli, language);
  const char* good[] = {"inktrail", "--language", "vi_VN.UTF-8"};
  EXPECT_EQ(cli.parse(3, good).outcome, engine::CommandLine::Outcome::Run);
  EXPECT_EQ(language, "Vietnamese");
  const char* bad[] = {"inktrail", "--language", "Klingon"};
  const engine::CommandLine::Result refused = cli.parse(3, bad);
  EXPECT_EQ(refused.outcome, engine::CommandLine::Outcome::Error);
  EXPECT_NE(refused.message.find("unknown language"), std::string::npos) << refused.message;
}

// These are the keys of the language file, not a clean set of ISO codes: Vietnamese is vn, not vi,
// and Chinese is cn, not zh. Replacing them with standard codes would make look-ups miss their
// texts. The two specific Chinese variants have no code.
TEST(DeviceLanguage, CodesOfTheTable) {
  struct Case {
    const char* language;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"English", "en"},    {"Vietnamese", "vn"}, {"Chinese", "cn"},  {"Belarusian", "by"}, {"Hebrew", "iw"},
      {"Indonesian", "in"}, {"Serbo-Croatian", "sh"}, {"Ukrainian", "uk"}, {"Turkish", "tr"},
      {"Chinese Simplified", std::nullopt}, {"Chinese Traditional", std::nullopt}, {"Unknown", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MyUtils::LanguageCodeOf(c.language), c.code) << c.language;
}

class LanguageFile : public test::EngineFixture {
 protected:
  // Sets the language before each look-up. The single LanguageConfig serves one language after
  // another, so the device language has to be read at look-up time.
  std::string find(const std::string& systemLanguage, const std::string& id) {
    world().device().setSystemLanguage(systemLanguage);
    return LanguageConfig::getInstance()->FindTextByLanguage(id);
  }
};

// Two kinds of gap behave differently. A language without a code, like Chinese Simplified, is
// looked up under en, while one whose code has no text in the file, like Chinese with cn, gives an
// empty string.
TEST_F(LanguageFile, TextsInTheDeviceLanguageWithoutAFallBack) {
  EXPECT_EQ(find("Vietnamese", "level_title"), "MÀN {0}");
  EXPECT_TRUE(console().contains("Lang: VN"));
  EXPECT_EQ(find("Chinese Simplified", "level_title"), "LEVEL {0}") << "looked up under en";
  EXPECT_EQ(find("Turkish", "btn_next"), "İleri");
  EXPECT_EQ(find("Chinese", "level_title"), "") << "cn: the file has no such texts and there is no fall-back";
  EXPECT_EQ(find("English", "no_such_id"), "");
  EXPECT_EQ(LanguageConfig::getInstance(), LanguageConfig::getInstance()) << "one instance";
}

class NoLanguageFile : public test::WorldFixture {};

// The first look-up tries to load and logs the failure; the second does not try again, so the
// count stays at 1.
TEST_F(NoLanguageFile, EveryLookUpIsEmptyAndEachLoadSaysSoOnce) {
  LanguageConfig* config = LanguageConfig::getInstance();
  EXPECT_EQ(config->FindTextByLanguage("level_title"), "");
  EXPECT_EQ(config->FindTextByLanguage("btn_ok"), "");
  EXPECT_EQ(console().count("File not found: quill_maze_language"), 1u);
  // Dropping the parsed data makes the next look-up load again, which brings the count to 2.
  config->jLanguage.reset();
  EXPECT_EQ(config->FindTextByLanguage("btn_ok"), "");
  EXPECT_EQ(console().count("File not found: quill_maze_language"), 2u);

  addResource("Data/quill_maze_language.json", R"({"btn_ok": {"en": "OK", "fr": 5}, "broken": 3})");
  // An explicit load is needed, since look-ups do not retry after a failed one and would not
  // notice the new file.
  config->LoadLanguage();
  world().device().setSystemLanguage("English");
  EXPECT_EQ(config->FindTextByLanguage("btn_ok"), "OK");
  world().device().setSystemLanguage("French");
  EXPECT_EQ(config->FindTextByLanguage("btn_ok"), "") << "a value that is no text";
  // Here the whole entry is the number 3 where an object of codes is expected; the look-up yields
  // an empty string and does not throw.
  EXPECT_EQ(config->FindTextByLanguage("broken"), "");
}

}  // namespace
}  // namespace ink
