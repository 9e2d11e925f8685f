/*
 * Covers what happens to a stored file that cannot be read: it is renamed next to the original,
 * never over an earlier one, and the caller carries on without it. The first tests call the
 * renaming directly; the last goes through readStoredJson, which parses, sets aside and logs one
 * warning. The console capture shows what was reported.
 */
#include "engine/base/stored_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/base/console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class StoredFile : public ::testing::Test {
 protected:
  StoredFile() {
    std::random_device rd;
    // A random suffix gives each test its own folder, since set-aside names depend on what is
    // already there.
    dir_ = fs::temp_directory_path() / ("ink-stored-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  ~StoredFile() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(StoredFile, EverySetAsideFileIsKept) {
  const fs::path file = dir_ / "state.json";
  for (int i = 1; i <= 3; ++i) {
    write(file, "damage " + std::to_string(i));
    // The name is asked for before the move. The first is bare and later ones count from 2, so
    // three rounds give .unreadable, -2 and -3.
    EXPECT_EQ(setAsideName(file).filename(), i == 1 ? "state.json.unreadable"
                                                    : "state.json.unreadable-" + std::to_string(i));
    std::string error;
    const fs::path aside = setAsideFile(file, &error);
    ASSERT_FALSE(aside.empty()) << error;
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_EQ(read(dir_ / "state.json.unreadable"), "damage 1");
  EXPECT_EQ(read(dir_ / "state.json.unreadable-2"), "damage 2");
  EXPECT_EQ(read(dir_ / "state.json.unreadable-3"), "damage 3");
}

TEST_F(StoredFile, AMissingFileCannotBeSetAside) {
  std::string error;
  EXPECT_TRUE(setAsideFile(dir_ / "nothing.json", &error).empty());
  EXPECT_FALSE(error.empty());
}

TEST_F(StoredFile, ReadStoredJsonSetsAsideWhatDoesNotReadAndReportsItOnce) {
  const fs::path file = dir_ / "device.json";
  ConsoleCapture console;
  EXPECT_FALSE(readStoredJson(file, "Device")) << "missing";
  EXPECT_TRUE(console.lines().empty()) << "a missing file is no news";

  write(file, R"({"unique_id": "a"})");
  auto good = readStoredJson(file, "Device");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->at("unique_id"), "a");
  EXPECT_TRUE(fs::exists(file));

  // Four ways to fail: too deep, a number too large for a double, cut off early, and bytes that
  // are not UTF-8.
  const std::string hostile[] = {std::string(10000, '['), R"({"a": 1e400})", "{\"a\": ", "\xff\xfe"};
  int n = 0;
  for (const std::string& text : hostile) {
    console.clear();
    write(file, text);
    EXPECT_FALSE(readStoredJson(file, "Device"));
    EXPECT_FALSE(fs::exists(file));
    // Earlier copies stay in the folder, so the suffix expected grows with each round.
    ++n;
    const std::string aside = n == 1 ? "device.json.unreadable" : "device.json.unreadable-" + std::to_string(n);
    EXPECT_EQ(read(dir_ / aside), text);
    const std::vector<ConsoleLine> lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0].text;
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(line.rfind("Device: " + file.string() + " does not read (", 0), 0u) << line;
    EXPECT_NE(line.find("set aside as " + aside + ", using defaults"), std::string::npos) << line;
    EXPECT_LT(line.size(), 400u);
  }
}

}  // namespace
}  // namespace engine
