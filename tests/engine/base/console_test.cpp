/*
 * Follows console lines to the places they can end up: the in-memory capture, the log file and
 * stderr. Each test opens a log in its own temp folder, writes lines, puts the process-wide
 * switches back and closes the log before reading the file.
 */
#include "engine/base/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

TEST(Console, CapturesAndWritesTheLogFile) {
  auto dir = std::filesystem::temp_directory_path() / "ink_console_test";
  std::filesystem::remove_all(dir);
  // The "nested" folder does not exist yet, so opening the log has to create it.
  ASSERT_TRUE(console::openLogFile(dir / "nested" / "inktrail.log"));
  ConsoleCapture capture;
  console::setEchoToStderr(false);
  console::info("hello");
  console::warning("careful");
  console::error("broken");
  console::setEchoToStderr(true);
  console::closeLogFile();
  EXPECT_TRUE(capture.contains(LogLevel::Info, "hello"));
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "careful"));
  // The text was logged, but as an error: contains() must match the level too.
  EXPECT_FALSE(capture.contains(LogLevel::Info, "broken"));
  std::ifstream in(dir / "nested" / "inktrail.log");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "hello\n[warning] careful\n[error] broken\n");
  std::filesystem::remove_all(dir);
}

TEST(Console, DebugLinesReachStderrOnlyWhenAsked) {
  auto dir = std::filesystem::temp_directory_path() / "ink_console_debug_test";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(console::openLogFile(dir / "inktrail.log"));
  ConsoleCapture capture;
  testing::internal::CaptureStderr();
  console::debug("quiet");
  console::info("said");
  // The switch affects later lines, so "loud" reaches stderr and "quiet" does not, though the file
  // gets both.
  console::setDebugToStderr(true);
  console::debug("loud");
  console::setDebugToStderr(false);
  const std::string err = testing::internal::GetCapturedStderr();
  console::closeLogFile();
  EXPECT_EQ(err, "said\n[debug] loud\n");
  EXPECT_TRUE(capture.contains(LogLevel::Debug, "quiet"));
  EXPECT_FALSE(capture.contains(LogLevel::Info, "quiet"));
  std::ifstream in(dir / "inktrail.log");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "[debug] quiet\nsaid\n[debug] loud\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
