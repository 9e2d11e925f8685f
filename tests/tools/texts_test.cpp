// inktrail-texts: the game's texts source, the checks it makes, and the
// packaged files it writes (the committed ones must be what it makes).
#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"
#include "tools/texts/game_texts.h"

namespace ink::texts {
namespace {

// Both paths hang on the INK_SOURCE_DIR macro, not on the working directory, so the test reads the
// source tree wherever it is started.
const std::filesystem::path kSource = std::filesystem::path(INK_SOURCE_DIR) / "data/content/game_texts.json";
const std::filesystem::path kResources = std::filesystem::path(INK_SOURCE_DIR) / "resources";

TEST(GameTexts, TheCommittedPackagedFilesAreWhatTheSourceMakes) {
  std::vector<std::string> problems;
  std::optional<GameTexts> texts = ReadGameTexts(kSource, &problems);
  ASSERT_TRUE(texts) << (problems.empty() ? "" : problems.front());
  // Asks only that these languages are present; further ones in the source do not fail the test.
  for (const char* code : {"en", "es", "fr", "de", "pt", "it", "ru", "tr", "vn"}) {
    EXPECT_NE(std::find(texts->languages.begin(), texts->languages.end(), code), texts->languages.end()) << code;
  }
  const std::vector<std::string> differences = Compare(*texts, kResources);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(differences.empty()) << differences.front() << "\n(run build/inktrail-texts to make them again)";
}

TEST(GameTexts, WrittenFilesMatchAndAChangedTextIsNoticed) {
  std::vector<std::string> problems;
  std::optional<GameTexts> texts = ReadGameTexts(kSource, &problems);
  ASSERT_TRUE(texts);
  test::TempDir out("ink-texts");
  std::string error;
  ASSERT_TRUE(WritePackaged(*texts, out.path(), &error)) << error;
  EXPECT_TRUE(Compare(*texts, out.path()).empty());
  std::string again;
  // The first write left files in the folder, so this one has to replace them instead of stopping
  // at what exists.
  ASSERT_TRUE(WritePackaged(*texts, out.path(), &again)) << "writing over the files works too: " << again;

  // Changes the texts in memory only; the files keep the old wording. at() throws if the row has
  // no "fr" entry, where operator[] on a map would quietly add one.
  texts->rows[1].languages->at("fr") = "Autre chose";
  const std::vector<std::string> differences = Compare(*texts, out.path());
  // One changed text counts twice: once for its row and once for quill_maze_language, in that
  // order. The assertion also guards the two index reads below.
  ASSERT_EQ(differences.size(), 2u);
  EXPECT_NE(differences[0].find("the row " + texts->rows[1].name_code + " differs"), std::string::npos) << differences[0];
  EXPECT_NE(differences[1].find("quill_maze_language"), std::string::npos) << differences[1];
}

// Each case puts one faulty "texts" list into an otherwise valid source that lists en and fr. The
// reader must return nothing and name the fault. Text ids are compared without regard to case: "a"
// followed by "A" is reported as given twice.
TEST(GameTexts, ASourceWithFaultsIsRefusedWithEveryProblemNamed) {
  struct Case {
    const char* what;
    std::string texts;  // the "texts" list
    const char* problem;
  };
  const Case cases[] = {
      {"a language missing", R"([{"id":1,"name_code":"a","languages":{"en":"A"}}])", "a: no fr text"},
      {"an empty text", R"([{"id":1,"name_code":"a","languages":{"en":"A","fr":""}}])", "a: no fr text"},
      {"a language not listed", R"([{"id":1,"name_code":"a","languages":{"en":"A","fr":"A","de":"A"}}])",
       "the language de is not listed"},
      {"a placeholder lost", R"([{"id":1,"name_code":"a","languages":{"en":"A {0}","fr":"A"}}])",
       "the fr text has other placeholders"},
      {"an id twice", R"([{"id":1,"name_code":"a","languages":{"en":"A","fr":"A"}},
                          {"id":1,"name_code":"b","languages":{"en":"B","fr":"B"}}])", "b: the id 1"},
      {"a text id twice", R"([{"id":1,"name_code":"a","languages":{"en":"A","fr":"A"}},
                              {"id":2,"name_code":"A","languages":{"en":"B","fr":"B"}}])", "A: the text id is given twice"},
      {"an upper-case id", R"([{"id":1,"name_code":"Level","languages":{"en":"A","fr":"A"}}])", "Level: a text id is"},
      {"a text that is no text", R"([{"id":1,"name_code":"a","languages":{"en":1,"fr":"A"}}])", "not a text"},
  };
  test::TempDir dir("ink-texts-src");
  for (const Case& c : cases) {
    const std::filesystem::path file = dir.path() / "texts.json";
    // The same file is overwritten for each case; the case supplies just the list, and the closing
    // brace completes the object.
    test::writeFile(file, R"({"format":"inktrail.texts","version":1,"languages":["en","fr"],"texts":)" + c.texts + "}");
    std::vector<std::string> problems;
    EXPECT_FALSE(ReadGameTexts(file, &problems)) << c.what;
    bool named = false;
    // Looks through all the problems for a part of the message, since one fault may be reported
    // along with others and the full wording may change.
    for (const std::string& p : problems) named = named || p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(named) << c.what << ": " << (problems.empty() ? "no problem" : problems.front());
  }
  // The list of texts is empty here, so no row can be blamed for the refusal.
  test::writeFile(dir.path() / "texts.json", R"({"format":"inktrail.texts","version":1,"languages":["fr"],"texts":[]})");
  std::vector<std::string> problems;
  EXPECT_FALSE(ReadGameTexts(dir.path() / "texts.json", &problems)) << "en is the fall-back of every text";
}

}  // namespace
}  // namespace ink::texts
