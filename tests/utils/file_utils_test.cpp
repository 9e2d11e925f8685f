/*
 * Checks the file helpers of MyUtils on real files under the fixture's data directory. Text goes
 * to the Data folder or to a named folder, and pictures go to CachedImages, under a given name or
 * the MD5 digest of their URL. The log lines are part of what is checked, so a changed message
 * fails here too. The overloads report failure differently: some throw, others return false or no
 * value, and callers depend on which.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/console.h"
#include "tests/support/world_fixture.h"
#include "utils/my_utils.h"

using namespace ink;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public test::WorldFixture {
 protected:
  std::string P() const { return dataDir().string(); }

  // Keeps just the texts, in order; tests that care about the level read the captured lines
  // directly.
  std::vector<std::string> texts(const engine::ConsoleCapture& c) const {
    std::vector<std::string> out;
    for (const auto& l : c.lines()) out.push_back(l.text);
    return out;
  }
};

TEST_F(FileUtilsTest, SaveAndReadUnderData) {
  const std::string path = P() + "/Data/save.json";
  EXPECT_FALSE(MyUtils::IsFileExist("save.json"));
  // The path is given although the file does not exist yet.
  EXPECT_EQ(MyUtils::GetFilePath("save.json"), path);
  {
    // The block ends the capture, so each one holds the lines of a single call.
    engine::ConsoleCapture capture;
    MyUtils::SaveStringToFile("{\"lv\":3}", "save.json");
    EXPECT_EQ(texts(capture), (std::vector<std::string>{"Save string from file: " + path, "Data: {\"lv\":3}"}));
  }
  EXPECT_TRUE(MyUtils::IsFileExist("save.json"));
  EXPECT_EQ(test::readFile(path), "{\"lv\":3}");
  {
    engine::ConsoleCapture capture;
    EXPECT_EQ(MyUtils::ReadStringFromFile("save.json"), "{\"lv\":3}");
    EXPECT_EQ(texts(capture), (std::vector<std::string>{"Read string from file: " + path, "Data: {\"lv\":3}"}));
  }
  // Writing replaces the file; UTF-8 goes out as it is, with no byte-order mark.
  MyUtils::SaveStringToFile("Xin chào", "save.json");
  EXPECT_EQ(test::readFile(path), "Xin chào");
}

TEST_F(FileUtilsTest, MissingFileReadsAsNone) {
  engine::ConsoleCapture capture;
  EXPECT_EQ(MyUtils::ReadStringFromFile("nothing.txt"), std::nullopt);
  EXPECT_EQ(MyUtils::ReadStringFromFile("Levels", "nothing.txt"), std::nullopt);
  // Both lines are logged even when there is nothing to read, with an empty text after "Data: ".
  // The one-argument read looks in Data, the other in the folder it is given.
  EXPECT_EQ(texts(capture), (std::vector<std::string>{"Read string from file: " + P() + "/Data/nothing.txt", "Data: ",
                                                      "Read string from file: " + P() + "/Levels/nothing.txt",
                                                      "Data: "}));
  // A folder is not a file.
  fs::create_directories(P() + "/Data/folder");
  EXPECT_FALSE(MyUtils::IsFileExist("folder"));
  EXPECT_EQ(MyUtils::ReadStringFromFile("folder"), std::nullopt);
}

TEST_F(FileUtilsTest, ReadDropsAByteOrderMark) {
  // The file is written directly so that the three bytes of the UTF-8 mark are really on disk.
  // Left in place, they would become part of the text returned.
  test::writeFile(P() + "/Data/bom.txt", "\xEF\xBB\xBFhello");
  EXPECT_EQ(MyUtils::ReadStringFromFile("bom.txt"), "hello");
}

TEST_F(FileUtilsTest, SaveIntoAFolderOfTheDataPath) {
  const std::string path = P() + "/Cache/Lang/vi.json";
  {
    engine::ConsoleCapture capture;
    // Neither Cache nor Lang exists yet, so the save has to create the whole chain of folders.
    EXPECT_TRUE(MyUtils::SaveStringToFile("{}", "Cache/Lang", "vi.json"));
    EXPECT_EQ(texts(capture), (std::vector<std::string>{"Save string from file: " + path, "Data: {}"}));
  }
  EXPECT_EQ(test::readFile(path), "{}");
  engine::ConsoleCapture capture;
  EXPECT_EQ(MyUtils::ReadStringFromFile("Cache/Lang", "vi.json"), "{}");
  EXPECT_EQ(capture.lines().front().text, "Read string from file: " + path);
}

TEST_F(FileUtilsTest, FolderSaveTurnsErrorsIntoFalse) {
  // A plain file under the folder's name makes it impossible to create the folder.
  test::writeFile(P() + "/blocked", "a file where the folder should be");
  engine::ConsoleCapture capture;
  EXPECT_FALSE(MyUtils::SaveStringToFile("x", "blocked", "a.txt"));
  auto lines = capture.lines();
  // The two usual save lines are logged before the write is tried, so the warning comes third.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].level, engine::LogLevel::Warning);
  // Comparing rfind(text, 0) with 0 tests for a prefix. The rest of the message describes the
  // error and is not fixed here.
  EXPECT_EQ(lines[2].text.rfind("Save string fail: ", 0), 0u) << lines[2].text;
}

TEST_F(FileUtilsTest, DataSaveLetsErrorsThrough) {
  // The two-argument save has no result to report failure with, so it throws. First a file blocks
  // the Data folder, then a folder takes the place of the target file.
  test::writeFile(P() + "/Data", "a file where the folder should be");
  EXPECT_THROW(MyUtils::SaveStringToFile("x", "a.txt"), fs::filesystem_error);
  fs::remove(P() + "/Data");
  fs::create_directories(P() + "/Data/dir.txt");
  EXPECT_THROW(MyUtils::SaveStringToFile("x", "dir.txt"), fs::filesystem_error);
}

// Names that would leave their folder are refused before any file is touched.
TEST_F(FileUtilsTest, NamesThatLeaveTheirFolderAreRefused) {
  // One file outside Data and one inside it. Both are read again at the end to show that no
  // refused call changed them.
  test::writeFile(P() + "/secret.txt", "kept");
  test::writeFile(P() + "/Data/inside.txt", "inside");
  // The names step upwards, contain a separator of either kind, are empty or absolute, or hold a
  // zero byte. That last one needs the explicit length 3, since the string would otherwise stop
  // after "a".
  const std::string badNames[] = {"../secret.txt", "sub/x.txt", "..", ".", "", "a\\b", "/etc/passwd",
                                  std::string("a\0b", 3)};
  const engine::RgbaImage picture = engine::RgbaImage::filled(1, 1, {1, 2, 3, 255});
  for (const std::string& name : badNames) {
    SCOPED_TRACE("file name '" + name + "'");
    engine::ConsoleCapture capture;
    // A refused name gets the answer that suits each call: the existence check and the folder save
    // return false, the texture read gives no value, and the others throw.
    EXPECT_FALSE(MyUtils::IsFileExist(name));
    EXPECT_THROW(MyUtils::GetFilePath(name), fs::filesystem_error);
    EXPECT_THROW(MyUtils::SaveStringToFile("x", name), fs::filesystem_error);
    EXPECT_THROW(MyUtils::ReadStringFromFile(name), fs::filesystem_error);
    EXPECT_THROW(MyUtils::ReadStringFromFile("Data", name), fs::filesystem_error);
    EXPECT_FALSE(MyUtils::SaveStringToFile("x", "Data", name));
    EXPECT_THROW(MyUtils::SaveTextureToFile(picture, name), fs::filesystem_error);
    EXPECT_EQ(MyUtils::GetTextureFromFile(name), std::nullopt);
    // Only the three-argument save's warning: no "Save string from file" or "Read string" line.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text.rfind("Save string fail: ", 0), 0u) << capture.lines()[0].text;
  }
  // Every part of a folder path must be a plain name too. "Data/" and "Data//x" contain an empty
  // part and "./Data" a dot, so they are refused although they would lead to ordinary places.
  for (const char* folder : {"..", "../Data", "Data/../..", "/tmp", "", "Data/", "Data//x", "./Data"}) {
    SCOPED_TRACE(std::string("folder '") + folder + "'");
    EXPECT_FALSE(MyUtils::SaveStringToFile("x", folder, "secret.txt"));
    EXPECT_THROW(MyUtils::ReadStringFromFile(folder, "secret.txt"), fs::filesystem_error);
  }
  EXPECT_EQ(test::readFile(P() + "/secret.txt"), "kept");
  EXPECT_EQ(test::readFile(P() + "/Data/inside.txt"), "inside");
  // Plain names, and folders of plain names, still work.
  EXPECT_TRUE(MyUtils::IsFileExist("inside.txt"));
  EXPECT_EQ(MyUtils::ReadStringFromFile("Data", "inside.txt"), "inside");
  // "..x" starts with two dots but is an ordinary name, so the rule must judge the whole name and
  // not its beginning.
  EXPECT_TRUE(MyUtils::SaveStringToFile("y", "Data/more", "..x"));
  EXPECT_EQ(test::readFile(P() + "/Data/more/..x"), "y");
}

// ------------------------------------------------------------- image cache

TEST(Md5Sum, KnownDigests) {
  struct Case {
    const char* text;
    const char* digest;
  };
  // The digests are compared as lower-case hex. Cached pictures are named by them, so another
  // spelling would no longer find files already cached. The 80-character text is longer than MD5's
  // 64-byte block and so needs a second round.
  for (auto [in, out] : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
                         {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                         {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                         {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
                         {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                          "57edf4a22be3c955ac49da2e2107b67a"}}) {
    EXPECT_EQ(MyUtils::Md5Sum(in), out) << in;
  }
  // UTF-8 bytes of the text.
  EXPECT_EQ(MyUtils::Md5Sum("chào"), MyUtils::Md5Sum(std::string("ch\xC3\xA0o")));
}

// The size of 3 by 2 reveals swapped width and height. The pixels mix alpha values, and one is
// fully transparent but still blue, so a format that drops or rescales hidden colour would not
// give the same bytes back.
engine::RgbaImage samplePicture() {
  engine::RgbaImage img = engine::RgbaImage::filled(3, 2, {0, 0, 0, 255});
  img.set(0, 0, {255, 0, 0, 255});
  img.set(1, 0, {0, 255, 0, 128});
  img.set(2, 0, {0, 0, 255, 0});
  img.set(0, 1, {10, 20, 30, 40});
  return img;
}

TEST_F(FileUtilsTest, ImageCacheRoundTrip) {
  const std::string url = "https://cdn.example.com/banner.png";
  const engine::RgbaImage picture = samplePicture();
  // The digest stands in for the URL because a URL contains slashes, which a plain file name may
  // not.
  const std::string file = P() + "/CachedImages/" + MyUtils::Md5Sum(url);
  MyUtils::CacheImage(picture, url);
  EXPECT_TRUE(fs::is_regular_file(file));

  engine::ConsoleCapture capture;
  std::optional<engine::RgbaImage> back = MyUtils::LoadImageCache(url);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  // The pixels must match exactly, so the cache has to store them without loss.
  EXPECT_EQ(back->pixels, picture.pixels);
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().front().text, "Load image cache: " + url + " from file: " + file);

  // Here the given name is used as it is, not its digest, in the same folder as the cached
  // pictures.
  EXPECT_EQ(MyUtils::SaveTextureToFile(picture, "ScreenShot.png"), P() + "/CachedImages/ScreenShot.png");
  EXPECT_TRUE(MyUtils::GetTextureFromFile("ScreenShot.png"));
}

TEST_F(FileUtilsTest, MissingOrBrokenCacheFileIsNone) {
  EXPECT_EQ(MyUtils::LoadImageCache("https://never.cached/x.png"), std::nullopt);
  // The file exists but cannot be decoded, which gives the same answer as a missing one.
  test::writeFile(P() + "/CachedImages/broken", "not an image");
  EXPECT_EQ(MyUtils::GetTextureFromFile("broken"), std::nullopt);
  // A picture without pixels cannot be encoded, and saving it throws.
  EXPECT_THROW(MyUtils::SaveTextureToFile(engine::RgbaImage{}, "empty.png"), std::runtime_error);
}

}  // namespace
