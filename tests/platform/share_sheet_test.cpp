/*
 * Runs ShareSheet::shareFile on real temporary folders and checks what a call leaves behind: the
 * ShareResult, a numbered copy in the share folder and a JSON line in the record file.
 * ShareSettings picks the outcome, but a file that cannot be shared fails even when the setting is
 * Shared. Copy numbers go on from those already on disk, so a new ShareSheet on the same folder
 * keeps earlier copies, while the record starts afresh and the former one is set aside.
 */
#include "platform/share_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/console.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test::readLines;

// Leaves subject and text at their defaults. Passing an empty mime produces the request that is
// refused for having no type.
ShareRequest request(fs::path file, std::string mime = "image/png") {
  ShareRequest r;
  r.file = std::move(file);
  r.mimeType = std::move(mime);
  return r;
}

// Settings that make the sheet answer with the given outcome.
ShareSettings outcome(ShareOutcome o) {
  ShareSettings s;
  s.outcome = o;
  return s;
}

TEST(ShareSheetTest, ASharedFileIsCopiedAndRecordedAndLaterChangesDoNotReachTheCopy) {
  ::test::TempDir dir("ink-share");
  const fs::path shot = dir.path() / "CachedImages" / "ScreenShot.png";
  ::test::writeFile(shot, "first picture");
  double now = 0;
  // The clock reads now by reference, so the test sets the time of each share by assigning to it.
  // It must be declared before the sheet that uses it.
  ShareSheet sheet(dir.path(), {}, [&now] { return now; });
  now = 1.25;
  ShareResult first = sheet.shareFile({.file = shot, .mimeType = "image/png", .subject = "Look", .text = "my trail"});
  ASSERT_EQ(first.outcome, ShareOutcome::Shared) << first.error;
  EXPECT_EQ(first.copy, dir.path() / "share" / "1-ScreenShot.png");

  // The game overwrites its file; what was shared stays as it was.
  ::test::writeFile(shot, "second, longer picture");
  now = 2;
  ShareResult second = sheet.shareFile(request(shot));
  ASSERT_EQ(second.outcome, ShareOutcome::Shared);
  EXPECT_EQ(second.copy.filename(), "2-ScreenShot.png");
  // Reading the first copy after the source was overwritten proves that it holds its own bytes and
  // does not refer to the source file.
  EXPECT_EQ(::test::readFile(first.copy), "first picture");
  EXPECT_EQ(::test::readFile(second.copy), "second, longer picture");

  const auto lines = readLines(sheet.recordFile());
  ASSERT_EQ(lines.size(), 2u);
  // The time is that of the call, 1.25, and not the 0 of the sheet's construction. "first picture"
  // has 13 characters, hence 13 bytes; the second text has 22. The file entry holds only the name
  // of the copy, while source is the full path.
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"t": 1.25, "outcome": "shared", "source": ")" + shot.string() +
                                            R"(", "mime": "image/png", "subject": "Look", "text": "my trail",
                                               "bytes": 13, "file": "1-ScreenShot.png"})"));
  EXPECT_EQ(lines[1]["t"], 2);
  EXPECT_EQ(lines[1]["bytes"], 22);
  EXPECT_EQ(sheet.sharesMade(), 2);
}

TEST(ShareSheetTest, CopiesAreNeverOverwrittenAcrossRunsAndNamesAreMadePlain) {
  ::test::TempDir dir("ink-share");
  const fs::path odd = dir.path() / "a picture;rm -rf $(x).png";
  ::test::writeFile(odd, "bytes");
  {
    ShareSheet sheet(dir.path());
    // Spaces, the semicolon, the dollar sign and the brackets each become an underscore, while
    // letters, hyphens and the dot stay. The space, "$" and "(" before the x therefore give three
    // underscores in a row.
    EXPECT_EQ(sheet.shareFile(request(odd)).copy.filename(), "1-a_picture_rm_-rf___x_.png");
  }
  ::test::writeFile(dir.path() / "share" / "7-kept.png", "a copy of an earlier run");
  ShareSheet next(dir.path());  // the next run
  // The first share of this run gets 8, one above the 7 found on disk, although the earlier run
  // itself only reached 1. Counting from 1 again could collide with a kept copy.
  EXPECT_EQ(next.shareFile(request(odd)).copy.filename(), "8-a_picture_rm_-rf___x_.png");
  EXPECT_EQ(::test::readFile(dir.path() / "share" / "7-kept.png"), "a copy of an earlier run");
  EXPECT_EQ(readLines(next.recordFile()).size(), 1u) << "the record holds this run";
  // The single line of the first run has moved here, so starting a new sheet does not lose it.
  EXPECT_EQ(readLines(dir.path() / "share" / "shares.previous.jsonl").size(), 1u);
}

TEST(ShareSheetTest, CancelledFailedAndUnshareableFilesAreRecordedWithoutACopy) {
  ::test::TempDir dir("ink-share");
  const fs::path file = dir.path() / "shot.png";
  ::test::writeFile(file, "picture");
  ::test::writeFile(dir.path() / "empty.png", "");
  // A folder with an image name exists on disk but is no regular file, and must be reported like a
  // missing one.
  fs::create_directories(dir.path() / "folder.png");
  // setting is what the sheet is told to answer and outcome is what it must answer. They differ in
  // the last four rows, where the file or the type is unusable and overrides the configured
  // Shared.
  struct Case {
    const char* what;
    ShareOutcome setting;
    fs::path file;
    std::string mime;
    ShareOutcome outcome;
    const char* error;
  };
  const Case cases[] = {
      {"dismissed", ShareOutcome::Cancelled, file, "image/png", ShareOutcome::Cancelled, ""},
      {"no app", ShareOutcome::Failed, file, "image/png", ShareOutcome::Failed, "no app takes the file"},
      {"missing", ShareOutcome::Shared, dir.path() / "gone.png", "image/png", ShareOutcome::Failed, "no such file"},
      {"a folder", ShareOutcome::Shared, dir.path() / "folder.png", "image/png", ShareOutcome::Failed, "no such file"},
      {"empty", ShareOutcome::Shared, dir.path() / "empty.png", "image/png", ShareOutcome::Failed, "empty"},
      {"no type", ShareOutcome::Shared, file, "", ShareOutcome::Failed, "no MIME type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::test::TempDir data("ink-share-data");
    engine::ConsoleCapture console;
    // The data folder is new for each row, so the record must hold exactly one line and anything
    // else in the share folder comes from this row.
    ShareSheet sheet(data.path(), outcome(c.setting));
    ShareResult r = sheet.shareFile(request(c.file, c.mime));
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_TRUE(r.copy.empty());
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    const auto lines = readLines(sheet.recordFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["outcome"], toString(c.outcome));
    EXPECT_FALSE(lines[0].contains("file"));
    // Only a failure carries an error entry and a console warning; dismissing the sheet is a
    // normal result. This also covers the dismissed row's error text, since searching for an empty
    // string succeeds in any text.
    EXPECT_EQ(lines[0].contains("error"), c.outcome == ShareOutcome::Failed);
    EXPECT_EQ(console.contains(engine::LogLevel::Warning, "ShareSheet: cannot share"), c.outcome == ShareOutcome::Failed);
    int entries = 0;
    // Adds 1 for each entry other than the record file, so a leftover copy makes the sum nonzero.
    for (const auto& e : fs::directory_iterator(sheet.folder())) entries += e.path().filename() != "shares.jsonl";
    EXPECT_EQ(entries, 0) << "no copy";
  }
}

TEST(ShareSheetTest, TheSandboxSectionNamesTheOutcome) {
  EXPECT_EQ(ShareSettings::fromSection(Sandbox().section("share")).outcome, ShareOutcome::Shared);
  EXPECT_EQ(ShareSettings::fromSection(Sandbox::parse(R"({"share": {"outcome": "cancelled"}})").section("share")).outcome,
            ShareOutcome::Cancelled);
  // A string that names no outcome throws rather than falling back to Shared, so a misspelt
  // setting cannot pass unnoticed.
  EXPECT_THROW(ShareSettings::fromSection(Sandbox::parse(R"({"share": {"outcome": "maybe"}})").section("share")),
               SandboxError);
  EXPECT_NE(validateSandbox(Sandbox::parse(R"({"share": {"outcome": 3}})")), "");
  EXPECT_EQ(validateSandbox(Sandbox::parse(R"({"share": {"outcome": "failed"}})")), "");
}

}  // namespace
}  // namespace platform
