/*
 * Runs argument lists through CommandLine::parse and checks the outcome, the options and the
 * message text. A helper turns a list of strings into the argc and argv pair the parser takes, so
 * each test reads like a command line.
 */
#include <gtest/gtest.h>

#include "engine/app/command_line.h"

using namespace engine;

namespace {
CommandLine::Result parse(std::vector<std::string> args) {
  // The first entry stands for the program name, as in main, so the arguments under test start at
  // index 1.
  std::vector<const char*> argv{"inktrail"};
  // These pointers refer to strings owned by args, which must stay unchanged until parse returns.
  for (auto& a : args) argv.push_back(a.c_str());
  return CommandLine().parse(static_cast<int>(argv.size()), argv.data());
}
}  // namespace

TEST(CommandLine, ReadsTheEngineOptions) {
  auto r = parse({"--headless", "--verbose", "--frames", "10", "--seconds", "2.5", "--fixed-dt", "0.02", "--data-dir", "/tmp/x",
                  "--scene", "StrokeSandbox", "--input", "in.jsonl", "--screen", "720x1280", "--dpi", "300",
                  "--safe-area", "0,40,720,1200", "--screenshot", "a.png@1", "--screenshot", "b@c.png@2.5"});
  ASSERT_EQ(r.outcome, CommandLine::Outcome::Run) << r.message;
  const EngineOptions& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_DOUBLE_EQ(*o.fixedDt, 0.02);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.scene, "StrokeSandbox");
  EXPECT_EQ(o.screenWidth, 720);
  EXPECT_EQ(o.screenHeight, 1280);
  EXPECT_FLOAT_EQ(*o.dpi, 300);
  EXPECT_FLOAT_EQ(o.safeArea->height, 1200);
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[1].file, "b@c.png");
  EXPECT_DOUBLE_EQ(o.screenshots[1].seconds, 2.5);
}

TEST(CommandLine, BadArgumentsGetAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames"}, "--frames needs"},
      {{"--frames", "-3"}, "--frames needs"},
      {{"--fixed-dt", "0"}, "--fixed-dt needs"},
      {{"--screen", "wide"}, "--screen needs"},
      {{"--safe-area", "1,2,3"}, "--safe-area needs"},
      {{"--screenshot", "shot.png"}, "FILE@SECONDS"},
      {{"--resources", "/no/such/folder"}, "no such folder"},
      {{"--bogus"}, "unknown option --bogus"},
  };
  // Messages are matched by fragment, so only the quoted part is fixed.
  for (auto& c : cases) {
    auto r = parse(c.args);
    EXPECT_EQ(r.outcome, CommandLine::Outcome::Error) << c.args[0];
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
  EXPECT_EQ(parse({"--help"}).outcome, CommandLine::Outcome::Help);
  auto headless = parse({"--headless"});
  EXPECT_EQ(headless.options.screenWidth, 640) << "headless defaults to the design canvas";
  // Plain words are collected in order, while /tmp/d is consumed as the value of --data-dir and
  // stays out of the list.
  auto sub = parse({"prefs", "dump", "--data-dir", "/tmp/d"});
  EXPECT_EQ(sub.positional, (std::vector<std::string>{"prefs", "dump"}));
}

TEST(CommandLine, TheEditorSwitchIsOffUnlessGiven) {
  EXPECT_FALSE(parse({"--headless"}).options.editor);
  EXPECT_TRUE(parse({"--editor"}).options.editor);
}
