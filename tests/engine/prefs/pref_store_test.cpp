/*
 * Exercises the preference store against real folders under the system temp directory. Most tests
 * change values, save, close the store, then open the folder again or render its log as JSON to
 * see what reached the disk. Damage is made by editing the log's bytes directly, while failing or
 * delayed disk calls come from a faulty file system passed in through the options. A folder admits
 * one store at a time, so the inner blocks matter: they close one store before the next opens. The
 * JSON dump takes no lock and can run beside an open store.
 */
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <atomic>
#include <algorithm>
#include <sstream>

#include "engine/base/console.h"
#include "tests/engine/prefs/faulty_file_system.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;

// A file that cannot be opened reads as an empty string, so comparing two results does not prove
// that either file exists.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates no folders and reports no failure, so the parent folder must exist before the call.
void writeFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A failed dump marks the test as failed but does not stop it; the caller still gets whatever JSON
// text came back.
std::string dumpOf(const fs::path& folder) {
  PrefDump d = dumpPrefsAsJson(folder);
  EXPECT_TRUE(d.ok) << d.error;
  return d.json;
}

// Gives each test its own root_, with the store folder dir_ one level below it. dir_ is named but
// not created, so the first store opened in a test also has to create its folder.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests carry slashes in their names, as in "Cases/PrefFullDiskTest", and each
    // slash would turn into a further folder level in the path.
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = fs::temp_directory_path() / ("ink_prefs_" + std::to_string(::getpid()) + "_" + name);
    // An earlier run that was killed may have left a folder under the same process id and name;
    // its log would otherwise be loaded as stored values.
    fs::remove_all(root_);
    dir_ = root_ / "prefs";
    // Many tests provoke warnings on purpose. The setting outlives the test object, which is why
    // TearDown turns it on again.
    console::setEchoToStderr(false);
  }
  void TearDown() override {
    console::setEchoToStderr(true);
    fs::remove_all(root_);
  }
  fs::path log() const { return dir_ / "prefs.log"; }

  fs::path root_;
  fs::path dir_;
};

// ---------------------------------------------------------------- values

TEST_F(PrefStoreTest, TypedValuesDefaultsAndReplacement) {
  {
    PrefStore p(dir_);
    EXPECT_EQ(p.getInt("missing", 7), 7);
    EXPECT_EQ(p.getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(p.getString("missing", "def"), "def");
    EXPECT_FALSE(p.hasKey("missing"));

    // Each of these keys stands for one path through a save: a plain value per type, a change of
    // type, a key set and deleted before it was ever saved, and a delete of an unknown key.
    p.setInt("i", -42);
    p.setFloat("f", 2.25f);
    p.setString("s", "text");
    p.setInt("swap", 5);
    p.setString("swap", "now a text");  // replaces the integer
    p.setFloat("gone", 1.0f);
    p.deleteKey("gone");
    p.deleteKey("never there");

    // Reading as another type answers the default, and leaves the value alone.
    EXPECT_EQ(p.getFloat("i", 9.0f), 9.0f);
    EXPECT_EQ(p.getString("i", "d"), "d");
    EXPECT_EQ(p.getInt("f", 3), 3);
    EXPECT_EQ(p.getInt("s", 4), 4);
    // "swap" holds a text by now, so the integer read falls back to its default 0 and the earlier
    // 5 must not show through.
    EXPECT_EQ(p.getInt("swap", 0), 0);
    EXPECT_TRUE(p.hasKey("swap"));
    EXPECT_FALSE(p.hasKey("gone"));
    ASSERT_TRUE(p.save()) << p.lastError();
    EXPECT_TRUE(p.lastError().empty());

    // Two changes of type on one key between saves: only the last, the integer 11, may be found
    // after reopening.
    p.setString("swap", "x");
    p.setInt("swap", 11);  // and back again, before the next save
    ASSERT_TRUE(p.save());
  }
  PrefStore p(dir_);
  EXPECT_EQ(p.getInt("i"), -42);
  EXPECT_EQ(p.getFloat("f"), 2.25f);
  EXPECT_EQ(p.getString("s"), "text");
  EXPECT_EQ(p.getInt("swap"), 11);
  EXPECT_EQ(p.getString("swap", "none"), "none");
  EXPECT_FALSE(p.hasKey("gone"));
}

TEST_F(PrefStoreTest, DeleteAllThenNewValues) {
  {
    PrefStore p(dir_);
    p.setInt("a", 1);
    p.setInt("b", 2);
    ASSERT_TRUE(p.save());
    p.deleteAll();
    EXPECT_FALSE(p.hasKey("a"));
    // The order within one save matters here: if the deletion were applied after this value, "b"
    // would be missing from the reopened store.
    p.setInt("b", 3);  // set after deleteAll, in the same save
    ASSERT_TRUE(p.save());
  }
  {
    PrefStore p(dir_);
    EXPECT_FALSE(p.hasKey("a"));
    EXPECT_EQ(p.getInt("b"), 3);
    p.deleteAll();
    ASSERT_TRUE(p.save());
  }
  EXPECT_EQ(dumpOf(dir_), "{}");
}

// Values are compared as bit patterns because a float comparison would miss errors: NaN is unequal
// to itself, and -0 equals +0.
TEST_F(PrefStoreTest, FloatsKeepTheirExactBits) {
  const uint32_t bits[] = {
      0x00000000u, 0x80000000u,  // +0, -0
      0x00000001u, 0x807fffffu,  // denormals
      0x7f7fffffu, 0xff800000u,  // largest, -infinity
      0x7fc00001u, 0xffbfffffu,  // NaNs with payloads (quiet, signalling)
      0x3dcccccdu,               // 0.1f
  };
  {
    PrefStore p(dir_);
    for (uint32_t b : bits) p.setFloat("f" + std::to_string(b), std::bit_cast<float>(b));
    ASSERT_TRUE(p.save());
  }
  PrefStore p(dir_);
  for (uint32_t b : bits) {
    // The default 1.0f has a bit pattern that is not in the list, so a key that was lost cannot
    // pass as a match.
    EXPECT_EQ(std::bit_cast<uint32_t>(p.getFloat("f" + std::to_string(b), 1.0f)), b) << std::hex << b;
  }
}

TEST_F(PrefStoreTest, TextsAndKeysWithAnyBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after an embedded NUL; a plain literal converted to std::string
  // would end there and make both "nul" keys the same.
  const std::pair<std::string, std::string> cases[] = {
      {"", "value of the empty key"},
      {"empty", ""},
      {"newlines\n", "line one\nline two\r\n"},
      {"nul\0key"s, "a\0b\0\0"s},
      {"nul\0kez"s, "another key that only differs after the NUL"},
      {"не ascii 🎮", "ünïcödé ✓"},
      {"not utf-8", "\xff\xfe\x80 raw bytes"},
      {"big", std::string(200000, 'x') + "\n" + std::string(5, '\0')},
  };
  {
    PrefStore p(dir_);
    for (const auto& [k, v] : cases) p.setString(k, v);
    ASSERT_TRUE(p.save());
  }
  PrefStore p(dir_);
  for (const auto& [k, v] : cases) {
    EXPECT_TRUE(p.hasKey(k)) << k;
    EXPECT_EQ(p.getString(k, "?"), v) << k;
  }
  // Would be found if a key were cut at its NUL byte on the way to the disk or back.
  EXPECT_FALSE(p.hasKey("nul"));
}

TEST_F(PrefStoreTest, ChangesReachTheDiskOnlyOnSave) {
  PrefStore p(dir_);
  p.setInt("a", 1);
  ASSERT_TRUE(p.save());
  p.setInt("a", 2);
  p.setInt("b", 3);
  // The dump reads the file while p is still open, so it shows the saved 1 and not the 2 held in
  // memory. Parsing first makes the comparison independent of layout and key order.
  EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json({{"a", 1}}));
  ASSERT_TRUE(p.save());
  EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json({{"a", 2}, {"b", 3}}));
}

TEST_F(PrefStoreTest, SyncsHappenOnTheBackgroundThread) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  // Thresholds this small make 300 saves over ten keys trigger compactions, so their syncs are
  // covered as well as those of ordinary saves.
  PrefStore p(dir_, {.fileSystem = faulty, .compactMinBytes = 512, .compactFactor = 2});
  for (int i = 0; i < 300; ++i) {
    p.setInt("k" + std::to_string(i % 10), i);
    ASSERT_TRUE(p.save());
  }
  // Waits for outstanding background work, so that the counts read below are settled.
  ASSERT_TRUE(p.flush());
  EXPECT_GT(faulty->renames(), 0);  // compactions ran too
  auto threads = faulty->syncThreads();
  EXPECT_FALSE(threads.empty());
  // A sync on the calling thread would make save() wait for the disk; the set of syncing threads
  // must not contain this one.
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// ---------------------------------------------------------------- recovery

// A log of one change per save, and the state after each: the expected
// outcome of damage anywhere in it.
class PrefRecoveryTest : public PrefStoreTest {
 protected:
  // Builds the reference log. After each step it notes the file size and the dump, so ends_[i] and
  // states_[i] describe the log just after save i. The offsets hold only while the log is purely
  // appended to; a compaction in between would make ends_ disagree with bytes_.
  void SetUp() override {
    PrefStoreTest::SetUp();
    std::vector<std::function<void(PrefStore&)>> steps = {
        [](PrefStore& p) { p.setInt("level", 3); },
        [](PrefStore& p) { p.setFloat("volume", 0.75f); },
        [](PrefStore& p) { p.setString("name", std::string("ink\0trail\n", 10)); },
        [](PrefStore& p) { p.setInt("level", 4); },
        [](PrefStore& p) { p.deleteKey("volume"); },
        [](PrefStore& p) { p.setString("level", "replaced"); },
        [](PrefStore& p) { p.deleteAll(); },
        [](PrefStore& p) { p.setInt("coins", 120); },
        [](PrefStore& p) { p.setInt("gems", 5); },
    };
    PrefStore p(dir_);
    for (auto& step : steps) {
      step(p);
      ASSERT_TRUE(p.save());
      ends_.push_back(fs::file_size(log()));
      states_.push_back(dumpOf(dir_));
    }
    ASSERT_TRUE(p.flush());
    bytes_ = readFile(log());
  }

  // The state of the last save that ended at or before `offset`.
  std::string stateBefore(size_t offset) const {
    // ends_ grows with each save, so the last match in the loop is the newest save that fits.
    // Before the end of the first record the answer is the empty state.
    std::string state = "{}";
    for (size_t i = 0; i < ends_.size(); ++i) {
      if (ends_[i] <= offset) state = states_[i];
    }
    return state;
  }
  // Tells whether a cut at this offset leaves no partial bytes behind. Besides the end of each
  // save that holds for an empty file and for a cut at 8, where the first record starts.
  bool isBoundary(size_t offset) const {
    return offset == 0 || offset == 8 || std::find(ends_.begin(), ends_.end(), offset) != ends_.end();
  }

  std::vector<size_t> ends_;
  std::vector<std::string> states_;
  std::string bytes_;
};

TEST_F(PrefRecoveryTest, EveryTornTailKeepsTheLastWholeRecord) {
  // Runs up to and including the full size, so the undamaged log is checked too and must cause no
  // warning.
  for (size_t cut = 0; cut <= bytes_.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeFile(log(), bytes_.substr(0, cut));
    std::string expected = stateBefore(cut);
    ConsoleCapture capture;
    EXPECT_EQ(dumpOf(dir_), expected);  // read-only: the same answer, nothing repaired
    // The dump may not trim the tail; the store opened next has to find the same damage.
    EXPECT_EQ(fs::file_size(log()), cut);
    {
      PrefStore p(dir_);
      EXPECT_EQ(capture.count("prefs:"), isBoundary(cut) ? 0u : 2u)
          << "one warning from the dump, one from the store";
      p.setInt("after", 1);  // appending after the repaired tail must be readable
      ASSERT_TRUE(p.save());
    }
    // Drops the warnings counted above, so the last check sees only what the dump of the repaired
    // log prints.
    capture.clear();
    auto after = nlohmann::json::parse(dumpOf(dir_));
    EXPECT_EQ(after["after"], 1);
    after.erase("after");
    EXPECT_EQ(after, nlohmann::json::parse(expected));
    EXPECT_EQ(capture.count("prefs:"), 0u);
  }
}

TEST_F(PrefRecoveryTest, AFlippedByteKeepsEveryRecordBeforeIt) {
  // Starts at 8 because damage before the first record is handled differently: the whole file is
  // moved aside, as a later test shows.
  for (size_t at = 8; at < bytes_.size(); ++at) {
    // Flips the lowest and then the highest bit of the byte.
    for (unsigned char mask : {0x01, 0x80}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      std::string damaged = bytes_;
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      writeFile(log(), damaged);
      ConsoleCapture capture;
      {
        PrefStore p(dir_);
        EXPECT_TRUE(capture.contains(LogLevel::Warning, "dropped"));
      }
      // The record holding byte `at` ends after it, so stateBefore(at) is the state without that
      // record. If `at` equals ends_[2], the byte opens the fourth record and the first three
      // saves survive.
      EXPECT_EQ(dumpOf(dir_), stateBefore(at));
    }
  }
}

TEST_F(PrefRecoveryTest, TheWarningNamesWhatWasDropped) {
  // Damage the record of the fourth save ("level" = 4): the records after it
  // are intact but cannot be applied without it.
  std::string damaged = bytes_;
  // ends_[2] closes the third save and so is where the fourth record begins; the flipped bit lies
  // 12 bytes into it.
  damaged[ends_[2] + 12] ^= 0x40;
  writeFile(log(), damaged);
  ConsoleCapture capture;
  PrefStore p(dir_);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  const std::string& w = lines[0].text;
  EXPECT_NE(w.find("byte " + std::to_string(ends_[2])), std::string::npos) << w;
  EXPECT_NE(w.find("checksum"), std::string::npos) << w;
  // Nine saves less the three kept and the damaged fourth leave five: the delete of "volume", the
  // text in "level", the delete all, "coins" and "gems".
  EXPECT_NE(w.find("5 later intact records"), std::string::npos) << w;
  EXPECT_NE(w.find("\"coins\""), std::string::npos) << w;
  EXPECT_NE(w.find("(delete all)"), std::string::npos) << w;
  // The state after the third save: "level" is still 3, since neither the damaged 4 nor the later
  // text may be applied.
  EXPECT_EQ(p.getInt("level"), 3);
  EXPECT_EQ(p.getString("name"), std::string("ink\0trail\n", 10));
}

TEST_F(PrefRecoveryTest, ADamagedHeaderIsMovedAsideNotOverwritten) {
  std::string damaged = bytes_;
  damaged[1] = 'X';
  writeFile(log(), damaged);
  // The dump only reports the bad file. It must leave it in place, because the store opened below
  // is the one expected to move it.
  PrefDump d = dumpPrefsAsJson(dir_);
  EXPECT_FALSE(d.ok);
  EXPECT_NE(d.error.find("not a preference log"), std::string::npos) << d.error;
  ConsoleCapture capture;
  {
    PrefStore p(dir_);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "moved it to"));
    EXPECT_FALSE(p.hasKey("coins"));
    p.setInt("fresh", 1);
    ASSERT_TRUE(p.save());
  }
  // The old file has to survive byte for byte under its new name, while the fresh log starts
  // without any of its values.
  EXPECT_EQ(readFile(dir_ / "prefs.log.unreadable"), damaged);
  EXPECT_EQ(dumpOf(dir_), "{\n  \"fresh\": 1\n}");
}

// Each pass puts a different damaged log in place and opens a store on it. The second file must
// get a name of its own instead of replacing the first.
TEST_F(PrefRecoveryTest, EveryUnreadableLogSetAsideIsKept) {
  std::string first = bytes_, second = bytes_;
  first[1] = 'X';
  second[2] = 'Y';
  for (const std::string& damaged : {first, second}) {
    writeFile(log(), damaged);
    PrefStore p(dir_);
    EXPECT_FALSE(p.hasKey("coins"));
  }
  EXPECT_EQ(readFile(dir_ / "prefs.log.unreadable"), first) << "the evidence of the first damage is kept";
  EXPECT_EQ(readFile(dir_ / "prefs.log.unreadable-2"), second);
}

// ---------------------------------------------------------------- one store per folder

TEST_F(PrefStoreTest, ASecondStoreOnTheFolderIsRefusedAndWritesNothing) {
  ConsoleCapture capture;
  {
    PrefStore first(dir_);
    EXPECT_FALSE(first.folderInUse());
    first.setInt("a", 1);
    ASSERT_TRUE(first.save());
    {
      PrefStore second(dir_);
      EXPECT_TRUE(second.folderInUse());
      EXPECT_TRUE(capture.contains(LogLevel::Warning, "is in use by another preference store"));
      EXPECT_FALSE(second.hasKey("a")) << "it reads nothing either";
      // A refused store still accepts changes in memory; it is save() that has to fail, and "b"
      // must never show up in the folder.
      second.setInt("b", 2);
      EXPECT_FALSE(second.save());
      EXPECT_NE(second.lastError().find("in use"), std::string::npos) << second.lastError();
      EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json({{"a", 1}})) << "the dump reads without the lock";
    }
    // The refused store has been destroyed by now. Its end must not disturb the lock or the log of
    // the first one.
    first.setInt("a", 3);
    EXPECT_TRUE(first.save()) << first.lastError();
  }
  PrefStore again(dir_);
  EXPECT_FALSE(again.folderInUse()) << "the lock goes with its store";
  EXPECT_EQ(again.getInt("a"), 3);
  EXPECT_FALSE(again.hasKey("b"));
}

TEST_F(PrefStoreTest, AReadOnlyFolderIsReadAndItsWritesRefused) {
  {
    PrefStore p(dir_);
    p.setInt("level", 12);
    p.setString("name", "ink");
    ASSERT_TRUE(p.save());
  }
  const std::string before = readFile(log());
  auto readOnly = std::make_shared<FaultyFileSystem>();
  // Only opens for writing fail, so the log can still be read, as on a read-only mount.
  readOnly->failWritableOpens(EROFS);
  ConsoleCapture capture;
  {
    PrefStore p(dir_, {.fileSystem = readOnly});
    EXPECT_TRUE(p.readOnly());
    EXPECT_EQ(p.getInt("level"), 12) << "the player's values are there";
    EXPECT_EQ(p.getString("name"), "ink");
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "cannot be written; its 2 stored values are read"));
    p.setInt("level", 13);
    EXPECT_EQ(p.getInt("level"), 13) << "changes last this run";
    EXPECT_FALSE(p.save());
    // The second failing save is there for the count below: both return false, but the warning may
    // appear only once.
    EXPECT_FALSE(p.save());
    EXPECT_NE(p.lastError().find("cannot be written"), std::string::npos) << p.lastError();
    EXPECT_EQ(capture.count("the changes last only this run"), 1u) << "warned once";
  }
  EXPECT_EQ(readFile(log()), before) << "nothing written";
  // An empty read-only folder starts empty.
  fs::remove(log());
  PrefStore empty(dir_, {.fileSystem = readOnly});
  EXPECT_TRUE(empty.readOnly());
  EXPECT_FALSE(empty.hasKey("level"));
}

TEST_F(PrefStoreTest, ALeftoverCompactionFileIsIgnoredAndRemoved) {
  {
    PrefStore p(dir_);
    p.setInt("truth", 1);
    ASSERT_TRUE(p.save());
  }
  {
    // A crash between writing the snapshot and renaming it: the temp file
    // even looks valid, but it never became the log.
    PrefStore other(root_ / "other");
    other.setInt("truth", 2);
    other.setInt("stale", 3);
    ASSERT_TRUE(other.save());
  }
  // The other store is closed by now, so the copy is a complete, valid log. Had it been used,
  // "truth" would read 2 and "stale" would exist.
  fs::copy_file(root_ / "other" / "prefs.log", dir_ / "prefs.log.tmp");
  PrefStore p(dir_);
  EXPECT_EQ(p.getInt("truth"), 1);
  EXPECT_FALSE(p.hasKey("stale"));
  EXPECT_FALSE(fs::exists(dir_ / "prefs.log.tmp"));
}

// ---------------------------------------------------------------- errors

struct FullDiskCase {
  const char* name;
  size_t partial;       // bytes of the failing write that reach the file
  bool truncateFails;   // the store cannot even cut them off at once
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from PrefStoreTest.
class PrefFullDiskTest : public PrefStoreTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(PrefFullDiskTest, KeepsValuesInMemoryAndRetries) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  {
    PrefStore p(dir_, {.fileSystem = faulty});
    p.setInt("a", 1);
    ASSERT_TRUE(p.save());

    // Writes go on failing until heal(), which is why the second save below fails as well.
    faulty->failWrites(1, ENOSPC, GetParam().partial);
    if (GetParam().truncateFails) faulty->failTruncates(EIO);
    p.setString("b", std::string(300, 'b'));
    p.setInt("c", 3);
    EXPECT_FALSE(p.save());
    EXPECT_NE(p.lastError().find("ENOSPC"), std::string::npos) << p.lastError();
    EXPECT_EQ(p.getInt("c"), 3);  // still in memory
    // With "b" gone the next attempt is shorter than what the failed write left behind, so
    // leftover bytes would stick out past it unless the store removes them.
    p.deleteKey("b");             // the retry writes something shorter
    EXPECT_FALSE(p.save());
    EXPECT_FALSE(p.lastError().empty());

    faulty->heal();
    ASSERT_TRUE(p.save()) << p.lastError();
    ASSERT_TRUE(p.flush());
  }
  ConsoleCapture capture;
  EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json({{"a", 1}, {"c", 3}}));
  EXPECT_EQ(capture.count("prefs:"), 0u) << "no torn bytes may stay between records";
}

// The failing write starts with the record of "b": 8 + 1 + 4 + 1 + 4 + 300 = 318 bytes, its
// 300-byte text included. Stopping at 25 tears that record; stopping at 318 leaves it whole,
// though its save failed and "b" is deleted later, so it must not come back. The two stuck cases
// repeat this with truncation failing too. The names become part of the test names.
INSTANTIATE_TEST_SUITE_P(Cases, PrefFullDiskTest,
                         ::testing::Values(FullDiskCase{"NothingWritten", 0, false},
                                           FullDiskCase{"TornRecord", 25, false},
                                           FullDiskCase{"OneWholeRecord", 8 + 1 + 4 + 1 + 4 + 300, false},
                                           FullDiskCase{"TornAndStuck", 25, true},
                                           FullDiskCase{"WholeRecordAndStuck", 8 + 1 + 4 + 1 + 4 + 300, true}),
                         [](const auto& c) { return std::string(c.param.name); });

// save() answers once its write is done, and the sync follows in the background, so a sync failure
// can only surface in a later call. The two halves check flush() and save() as that call.
TEST_F(PrefStoreTest, AFailedSyncIsReportedThenRewritten) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  PrefStore p(dir_, {.fileSystem = faulty});
  p.setInt("a", 1);
  ASSERT_TRUE(p.save());
  ASSERT_TRUE(p.flush());

  // flush() is the next call after the failure.
  faulty->failSyncs(1, EIO, 1);
  // Holding the sync guarantees that save() returns before the failure happens; otherwise its
  // answer would depend on thread timing.
  faulty->holdSyncs();
  p.setInt("a", 2);
  EXPECT_TRUE(p.save());  // its write went through; the sync has not run yet
  int renames = faulty->renames();
  faulty->releaseSyncs();
  EXPECT_FALSE(p.flush());  // ... and starts the rewrite
  EXPECT_NE(p.lastError().find("EIO"), std::string::npos) << p.lastError();
  EXPECT_EQ(p.getInt("a"), 2);
  EXPECT_TRUE(p.flush()) << p.lastError();  // rewritten from memory meanwhile
  // The rewrite replaces the log through a rename, so the count must have risen since it was
  // sampled with the sync still held.
  EXPECT_GT(faulty->renames(), renames);

  // save() is the next call after the failure.
  int syncs = faulty->syncs();
  faulty->failSyncs(1, EIO, 1);
  faulty->holdSyncs();
  p.setInt("b", 3);
  EXPECT_TRUE(p.save());
  faulty->releaseSyncs();
  faulty->waitForSyncs(syncs + 1);
  // The store takes note of the failure just after the sync returns; a save
  // before that still rightly answers true.
  bool answer = true;
  // Calls save() without new changes until the failure is noticed. The limit turns a store that
  // never reports it into a failed test instead of an endless loop.
  for (int n = 0; n < 10000000 && answer; ++n) {
    answer = p.save();
    if (answer) std::this_thread::yield();
  }
  EXPECT_FALSE(answer);
  EXPECT_NE(p.lastError().find("EIO"), std::string::npos) << p.lastError();
  EXPECT_TRUE(p.flush()) << p.lastError();
  EXPECT_TRUE(p.save());
  EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json({{"a", 2}, {"b", 3}}));
}

TEST_F(PrefStoreTest, ASyncThatKeepsFailingIsNeverReportedAsSuccess) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  {
    PrefStore p(dir_, {.fileSystem = faulty});
    p.setInt("a", 1);
    ASSERT_TRUE(p.save());
    ASSERT_TRUE(p.flush());
    faulty->failSyncs(1, EIO);  // every sync from now on
    for (int i = 0; i < 4; ++i) {
      p.setInt("a", 10 + i);
      // The answer is ignored because it depends on whether the background sync has already
      // failed; flush() waits for the outcome and must say false in every round.
      p.save();
      EXPECT_FALSE(p.flush()) << "round " << i;
      EXPECT_NE(p.lastError().find("EIO"), std::string::npos);
    }
    faulty->heal();
    bool healed = false;
    // The first flush after healing may still report the earlier failure, so a few attempts are
    // allowed.
    for (int i = 0; i < 3 && !healed; ++i) healed = p.flush();
    EXPECT_TRUE(healed) << p.lastError();
  }
  // The last round set 10 + 3 = 13.
  EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json({{"a", 13}}));
}

TEST_F(PrefStoreTest, AFolderThatCannotBeCreatedIsRetriedOnSave) {
  // SetUp leaves root_ missing, and writeFile would silently write nothing without it.
  fs::create_directories(root_);
  writeFile(root_ / "blocked", "a file where the folder should be");
  // A regular file in the middle of the path blocks the folder's creation even for root, whom
  // permission bits would not stop.
  fs::path folder = root_ / "blocked" / "prefs";
  ConsoleCapture capture;
  PrefStore p(folder);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "cannot create"));
  p.setInt("a", 1);
  EXPECT_FALSE(p.save());
  EXPECT_NE(p.lastError().find("cannot create"), std::string::npos) << p.lastError();
  fs::remove(root_ / "blocked");
  // The save tries to create the folder again and then writes the change made while there was
  // none.
  EXPECT_TRUE(p.save()) << p.lastError();
  EXPECT_EQ(nlohmann::json::parse(dumpOf(folder)), nlohmann::json({{"a", 1}}));
}

// The log exists but cannot be opened at first, so the store starts empty and collects changes.
// When a later save gets the log open, its stored values must fill in beneath those changes,
// unless deleteAll() was called in the meantime.
TEST_F(PrefStoreTest, ALogOpenedLateGoesUnderTheChangesMadeMeanwhile) {
  enum class Before { Changes, DeleteAllAndChanges, DeleteAllAlone };
  for (Before before : {Before::Changes, Before::DeleteAllAndChanges, Before::DeleteAllAlone}) {
    SCOPED_TRACE(static_cast<int>(before));
    fs::remove_all(dir_);
    {
      PrefStore p(dir_);
      p.setInt("kept", 1);
      p.setInt("changed", 1);
      p.setInt("deleted", 1);
      ASSERT_TRUE(p.save());
    }
    auto faulty = std::make_shared<FaultyFileSystem>();
    faulty->failOpens(EACCES);
    {
      PrefStore p(dir_, {.fileSystem = faulty});
      EXPECT_FALSE(p.hasKey("kept"));
      // Nothing is loaded at this point, yet the call has to be remembered so that it also wipes
      // the values found in the log later.
      if (before != Before::Changes) p.deleteAll();
      if (before != Before::DeleteAllAlone) {
        p.setInt("changed", 2);
        p.deleteKey("deleted");  // not known yet: a no-op
        p.setInt("new", 3);
      }
      EXPECT_FALSE(p.save());
      EXPECT_NE(p.lastError().find("EACCES"), std::string::npos) << p.lastError();
      faulty->heal();
      ASSERT_TRUE(p.save()) << p.lastError();
      // Checks memory and not the file: the late load must also make old values visible in the
      // running store.
      EXPECT_EQ(p.getInt("kept", -1), before == Before::Changes ? 1 : -1);
    }
    // Indexed by the enum's value, so the entries must stay in the order Changes,
    // DeleteAllAndChanges, DeleteAllAlone. "deleted" is still 1 in the first because its delete
    // came before the key was known.
    nlohmann::json expected[] = {
        {{"kept", 1}, {"changed", 2}, {"deleted", 1}, {"new", 3}},
        {{"changed", 2}, {"new", 3}},
        nlohmann::json::object(),
    };
    EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), expected[static_cast<int>(before)]);
  }
}

// ---------------------------------------------------------------- compaction

TEST_F(PrefStoreTest, CompactionKeepsValuesAndBoundsTheLog) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  {
    PrefStore p(dir_, {.fileSystem = faulty, .compactMinBytes = 1024, .compactFactor = 2});
    for (int i = 0; i < 3000; ++i) {
      p.setInt("k" + std::to_string(i % 20), i);
      if (i % 7 == 0) p.setString("text", "round " + std::to_string(i));
      // Deletes a key other than the one just set: at i = 11, k11 is set and k16 deleted.
      // Deletions thus have to survive compaction too.
      if (i % 11 == 0) p.deleteKey("k" + std::to_string((i + 5) % 20));
      ASSERT_TRUE(p.save()) << p.lastError();
      if (i % 50 == 49) {
        // flush() also waits for a compaction in flight; without it the
        // saves may outrun the background thread.
        ASSERT_TRUE(p.flush());
        // There are at most 21 live keys, so a log growing past 8 KiB would mean that replaced
        // records are not being dropped.
        EXPECT_LT(fs::file_size(log()), 8u * 1024) << "save " << i;
      }
    }
    ASSERT_TRUE(p.flush());
    EXPECT_GT(faulty->renames(), 20);
  }
  // The same state as a store that never compacted.
  PrefStore plain(root_ / "plain", {.fileSystem = nullptr, .compactMinBytes = UINT64_MAX});
  // Must repeat the changes of the loop above exactly, since the two final dumps are compared as
  // text. One save at the end is enough here.
  for (int i = 0; i < 3000; ++i) {
    plain.setInt("k" + std::to_string(i % 20), i);
    if (i % 7 == 0) plain.setString("text", "round " + std::to_string(i));
    if (i % 11 == 0) plain.deleteKey("k" + std::to_string((i + 5) % 20));
  }
  ASSERT_TRUE(plain.save());
  EXPECT_EQ(dumpOf(dir_), dumpOf(root_ / "plain"));
  EXPECT_FALSE(fs::exists(dir_ / "prefs.log.tmp"));
}

// Parks a compaction between writing its snapshot and syncing it, saves more changes, then lets it
// finish. The promises and the flag live outside the store's block because the background thread
// uses them through the hook.
TEST_F(PrefStoreTest, SavesDuringACompactionAreKept) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  std::promise<void> reachedTempSync;
  std::promise<void> go;
  std::shared_future<void> goSignal = go.get_future().share();
  bool armed = true;  // only the background thread reads it while armed
  faulty->setHook([&, goSignal](std::string_view op, const fs::path& path) {
    if (op == "sync" && path.filename() == "prefs.log.tmp" && armed) {
      // Lets only the first temp file sync park; setting the promise a second time would throw.
      armed = false;
      reachedTempSync.set_value();
      goSignal.wait();
    }
  });
  {
    PrefStore p(dir_, {.fileSystem = faulty, .compactMinBytes = 2048, .compactFactor = 2});
    int i = 0;
    auto started = reachedTempSync.get_future();
    // Save until a compaction starts and parks at its temp file sync.
    while (started.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      p.setInt("k" + std::to_string(i % 8), i);
      ASSERT_TRUE(p.save());
      ++i;
      ASSERT_LT(i, 100000);
    }
    // These land in the old log after the snapshot was taken.
    for (int j = 0; j < 50; ++j) {
      p.setInt("during" + std::to_string(j), j);
      // j % 8 runs through every k key, so all eight are deleted after the snapshot that still
      // contains them.
      p.deleteKey("k" + std::to_string(j % 8));
      ASSERT_TRUE(p.save());
    }
    // Released only after the 50 saves, so they are certain to fall inside the compaction. The
    // flush below waits for that compaction and could not return earlier.
    go.set_value();
    ASSERT_TRUE(p.flush());
    EXPECT_GE(faulty->renames(), 1);
  }
  PrefStore p(dir_);
  for (int j = 0; j < 50; ++j) EXPECT_EQ(p.getInt("during" + std::to_string(j), -1), j);
  // A key found here would have come back from the snapshot, its later delete lost.
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(p.hasKey("k" + std::to_string(k)));
}

TEST_F(PrefStoreTest, AFailedCompactionLosesNothing) {
  auto faulty = std::make_shared<FaultyFileSystem>();
  // Set by the hook and read by the loop below on another thread, hence atomic. The exchange makes
  // the disk fill up only once.
  std::atomic<bool> filled{false};
  // The disk fills up just as a compaction writes its snapshot.
  faulty->setHook([&](std::string_view op, const fs::path& path) {
    if (op == "write" && path.filename() == "prefs.log.tmp" && !filled.exchange(true)) {
      faulty->failWrites(1, ENOSPC, 10);
    }
  });
  std::map<std::string, int> expected;
  {
    ConsoleCapture capture;
    PrefStore p(dir_, {.fileSystem = faulty, .compactMinBytes = 1024, .compactFactor = 2});
    for (int i = 0; !filled; ++i) {
      ASSERT_LT(i, 1000000);
      std::string key = "k" + std::to_string(i % 4);
      p.setInt(key, i);
      // Recorded before the save and whatever its answer, because a failed save keeps the value in
      // memory for the next successful one.
      expected[key] = i;
      p.save();  // answers false once the disk is full, and keeps the values
    }
    EXPECT_TRUE(p.flush());  // the abandoned compaction cost nothing that was saved
    faulty->heal();
    p.setInt("final", 1);
    expected["final"] = 1;
    ASSERT_TRUE(p.save()) << p.lastError();
    ASSERT_TRUE(p.flush()) << p.lastError();
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "compaction skipped"));
  }
  // The abandoned snapshot, cut off after 10 bytes, must not be left behind.
  EXPECT_FALSE(fs::exists(dir_ / "prefs.log.tmp"));
  EXPECT_EQ(nlohmann::json::parse(dumpOf(dir_)), nlohmann::json(expected));
}

// ---------------------------------------------------------------- dump

TEST_F(PrefStoreTest, DumpRendersTypedJson) {
  EXPECT_EQ(dumpOf(dir_), "{}");  // no folder yet
  {
    PrefStore p(dir_);
    p.setInt("coins", 120);
    p.setInt("negative", -7);
    p.setFloat("volume", 0.1f);
    p.setFloat("whole", 2.0f);
    p.setFloat("nan", std::nanf(""));
    p.setString("name", "line\nbreak \"quoted\"");
    p.setString("raw", "\xff");
    ASSERT_TRUE(p.save());
  }
  std::string text = dumpOf(dir_);
  // The comma pins the end of the number: a float widened to double and printed in full,
  // 0.10000000149..., would not match.
  EXPECT_NE(text.find("\"volume\": 0.1,"), std::string::npos) << text;
  // Written as 2.0 and not 2, so that a JSON reader still sees a float.
  EXPECT_NE(text.find("\"whole\": 2.0"), std::string::npos) << text;
  auto j = nlohmann::json::parse(text);
  EXPECT_TRUE(j["coins"].is_number_integer());
  EXPECT_EQ(j["coins"], 120);
  EXPECT_EQ(j["negative"], -7);
  EXPECT_TRUE(j["volume"].is_number_float());
  EXPECT_EQ(static_cast<float>(j["volume"].get<double>()), 0.1f);
  // JSON has no NaN, so the value is rendered as null while its key stays.
  EXPECT_TRUE(j["nan"].is_null());
  EXPECT_EQ(j["name"], "line\nbreak \"quoted\"");
  // The byte 0xff is not valid UTF-8 and is shown as the replacement character U+FFFD, which is EF
  // BF BD.
  EXPECT_EQ(j["raw"], "\xef\xbf\xbd");
  EXPECT_EQ(j.size(), 7u);
}

}  // namespace
}  // namespace engine
