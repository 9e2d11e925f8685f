/*
 * Checks which lines SimpleLog sends to the console, how it spells each kind of value, and how the
 * markup helpers wrap text. ScopedTestMode decides whether anything is written, and ConsoleCapture
 * collects the lines for comparison. Echo to standard error is a global switch with no scope of
 * its own, so each logging test turns it off and has to turn it on again.
 */
#include "utils/simple_log.h"

#include <gtest/gtest.h>

#include "utils/string_logging_extensions.h"

using namespace ink;

namespace {
// The macro generates the JSON conversion that LogObject relies on, and the default values are
// what the expected JSON text shows.
struct Reward {
  int amount = 3;
  std::string kind = "hint";
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Reward, amount, kind)
};

enum class Placement { banner_top, banner_bottom };
// Must stay in the namespace of Placement, since argument-dependent lookup is how the logger can
// find it.
constexpr std::string_view EnumName(Placement p) { return p == Placement::banner_top ? "banner_top" : "banner_bottom"; }
}  // namespace

TEST(SimpleLog, SilentUnlessTestMode) {
  engine::ConsoleCapture capture;
  engine::console::setEchoToStderr(false);
  {
    ScopedTestMode off(false);
    SimpleLog::Log("hidden");
    SimpleLog::LogWarning("hidden", 1);
    SimpleLog::LogError("hidden");
    SimpleLog::LogObject(Reward{});
  }
  EXPECT_TRUE(capture.lines().empty());
  engine::console::setEchoToStderr(true);
}

TEST(SimpleLog, WritesValuesAsTheGameAlwaysHas) {
  engine::ConsoleCapture capture;
  engine::console::setEchoToStderr(false);
  ScopedTestMode on(true);
  const char* none = nullptr;
  std::optional<int> empty;
  SimpleLog::Log(none);
  SimpleLog::Log(nullptr, 3);
  SimpleLog::Log("Reward success: ", true);
  SimpleLog::LogWarning(0.1f);
  SimpleLog::LogError(empty, 2.5);
  SimpleLog::LogObject(Reward{});
  const Reward* noReward = nullptr;
  SimpleLog::LogObject(noReward);
  engine::Handle<engine::Trackable> gone;
  SimpleLog::Log("target:", gone);
  // Enumerations by name: EnumName or toString beside them.
  SimpleLog::Log("at", Placement::banner_bottom, engine::LogLevel::Warning);
  engine::console::setEchoToStderr(true);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[8].text, "at banner_bottom warning ");
  EXPECT_EQ(lines[7].text, "target: null ");
  EXPECT_EQ(lines[0].text, "null");
  // A single value is written bare, while with several values each one is followed by a space, the
  // last included.
  EXPECT_EQ(lines[1].text, "null 3 ");
  // Two spaces: one ends the literal itself, the other is the separator.
  EXPECT_EQ(lines[2].text, "Reward success:  True ");
  // The float is written in its short form; widened to double it would read 0.10000000149.
  EXPECT_EQ(lines[3].text, "0.1");
  EXPECT_EQ(lines[3].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[4].text, "null 2.5 ");
  EXPECT_EQ(lines[4].level, engine::LogLevel::Error);
  EXPECT_EQ(lines[5].text, R"({"amount":3,"kind":"hint"})");
  EXPECT_EQ(lines[6].text, "null");
}

TEST(StringLoggingExtensions, Markup) {
  using S = StringLoggingExtensions;
  EXPECT_EQ(S::Colored("x", Colors::red), "<color=red>x</color>");
  EXPECT_EQ(S::Colored("x", Colors::yellow), "<color=yellow>x</color>");
  EXPECT_EQ(S::Colored("x", "#ff0000"), "<color=#ff0000>x</color>");
  EXPECT_EQ(S::Sized("x", 20), "<size=20>x</size>");
  EXPECT_EQ(S::Bold("x"), "<b>x</b>");
  EXPECT_EQ(S::Italics("x"), "<i>x</i>");
}
