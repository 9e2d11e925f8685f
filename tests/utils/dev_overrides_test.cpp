/*
 * Checks that an environment variable answers as an override only when the second argument of Get
 * allows it, and that a refused one gives a single warning without its value. The variable belongs
 * to the whole process, so the test clears it at both ends.
 */
#include "utils/dev_overrides.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/console.h"

using ink::DevOverrides;

namespace {

constexpr const char* kVar = "INKTRAIL_TEST_BASE_URL";

TEST(DevOverrides, AnsweredOnlyWhereTheBuildAllowsThem) {
  unsetenv(kVar);
  EXPECT_EQ(DevOverrides::Get(kVar, true), std::nullopt);
  setenv(kVar, "", 1);
  EXPECT_EQ(DevOverrides::Get(kVar, true), std::nullopt) << "empty counts as unset";

  // The final 1 makes setenv replace the empty value set above.
  setenv(kVar, "http://127.0.0.1:8123", 1);
  engine::ConsoleCapture capture;
  EXPECT_EQ(DevOverrides::Get(kVar, true), "http://127.0.0.1:8123");
  EXPECT_TRUE(capture.lines().empty());

  // A release build ignores it and says so once, without the value.
  EXPECT_EQ(DevOverrides::Get(kVar, false), std::nullopt);
  EXPECT_EQ(DevOverrides::Get(kVar, false), std::nullopt);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(capture.lines()[0].text, std::string(kVar) + " is set but ignored: this build takes no development overrides");
  unsetenv(kVar);
}

}  // namespace
