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
  EXPECT_FALSE(capture.contains(LogLevel::Info, "broken"));
  std::ifstream in(dir / "nested" / "inktrail.log");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "hello\n[warning] careful\n[error] broken\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
