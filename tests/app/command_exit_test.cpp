// The game's executable as a script or CI runs it: a run that cannot do
// what its options ask ends with a clear message and a non-zero exit code.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/world_fixture.h"

namespace {

// Runs the built game as a child process through the shell and checks two things a script would
// see: the exit code and the printed text. The tests build an option string, often with a script
// file written to a temporary folder, pass it to Inktrail and look for a fragment of the expected
// message in the captured output. Code 2 is expected for options refused up front, 1 for a failure
// during the run and 0 for success.
struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and error
};

// Paths are single-quoted so that spaces survive the shell, while args goes in as it is and is
// split into options there. A caller therefore quotes the paths it puts in args.
RunResult Inktrail(const std::string& args, const std::filesystem::path& dataDir) {
  std::string command = "'";
  command += INK_INKTRAIL_EXE;
  command += "' --headless --data-dir '";
  command += dataDir.string();
  command += "' ";
  command += args;
  // popen hands back standard output only, so errors are joined to it to be searchable too.
  command += " 2>&1";
  RunResult run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  // Called only after the loop has read to the end, so a child with much to print is not cut off
  // by a closed pipe.
  const int status = pclose(pipe);
  // WEXITSTATUS gives 0 to 255, so -1 cannot be mistaken for a code the program returned.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// GoogleTest builds a new fixture for each test, so tests do not share dir_, though the runs
// inside one test do.
class CommandExit : public ::testing::Test {
 protected:
  test::TempDir dir_{"ink-exit"};
};

TEST_F(CommandExit, WhatCannotBeDoneFailsBeforeTheRunNamingWhy) {
  const auto data = dir_.path() / "data";
  const auto script = dir_.path() / "bad.jsonl";
  test::writeFile(script, "{\"t\": 0, \"touch\": \"down\", \"x\": 1, \"y\": 2}\n\n{\"t\": 1, \"touch\": \"drag\"}\n");
  const auto blocked = dir_.path() / "blocked";
  test::writeFile(blocked, "a file where a folder should be");
  struct Case {
    std::string args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"--scene LevelTry --level 999 --frames 1", 2, "--level 999: no level asset Levels/LV_999"},
      {"--scene Showcase --level 3 --frames 1", 2, "--level needs a scene that plays a level asset"},
      {"--scene NoSuchScene --frames 1", 2, "no scene named 'NoSuchScene'"},
      {"--scene Showcase --frames 1 --input '" + (dir_.path() / "missing.jsonl").string() + "'", 2, "no such file"},
      {"--scene Showcase --frames 1 --input '" + dir_.path().string() + "'", 2, "is a folder"},
      {"--scene Showcase --frames 1 --input '" + script.string() + "'", 2, "bad.jsonl: line 3: "},
      {"--scene Showcase --frames 1 --screenshot '" + (blocked / "a.png").string() + "@0'", 2, "cannot be written"},
      {"--scene Showcase --frames 1 --screenshot '" + dir_.path().string() + "@0'", 2, "cannot be written"},
      {"--scene Showcase --autoplay 2 --frames 1", 2, "--autoplay plays the MainGame scene; Showcase is not it"},
      {"--autoplay 0 --frames 1", 2, "--autoplay: needs a number of levels (1 or more)"},
      {"--autoplay many --frames 1", 2, "--autoplay: needs a number of levels (1 or more)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult run = Inktrail(c.args, data);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

TEST_F(CommandExit, AScreenshotThatFailsDuringTheRunEndsItWithOne) {
  // The folder is there, but nobody can make a file in it (not even root).
  const RunResult run = Inktrail("--scene Showcase --fixed-dt 0.1 --frames 2 --screenshot /proc/ink-shot.png@0", dir_.path() / "data");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("screenshot /proc/ink-shot.png could not be written"), std::string::npos) << run.output;
}

TEST_F(CommandExit, ATapOnAnElementThatIsNotThereEndsTheRunWithOne) {
  const auto script = dir_.path() / "tap.jsonl";
  // Four frames of 0.1 s reach past 0.1 s, so the tap falls due before the run ends.
  test::writeFile(script, "{\"t\": 0.1, \"tap\": \"UI/NoSuchButton\"}\n");
  const RunResult run =
      Inktrail("--scene Showcase --fixed-dt 0.1 --frames 4 --input '" + script.string() + "'", dir_.path() / "data");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("tap.jsonl: line 1: tap \"UI/NoSuchButton\": no such object"), std::string::npos)
      << run.output;
}

TEST_F(CommandExit, WithoutASceneItPlaysTheGameAndTheAutoplayReportsEachLevel) {
  const RunResult bare = Inktrail("--fixed-dt 0.1 --frames 2", dir_.path() / "data");
  EXPECT_EQ(bare.exitCode, 0) << bare.output;
  EXPECT_EQ(bare.output.find("no --scene"), std::string::npos) << bare.output;

  const RunResult run = Inktrail("--fixed-dt 0.05 --seconds 60 --screen 180x320 --autoplay 1", dir_.path() / "data");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The fragment stops before the figures, which may change without breaking the test.
  EXPECT_NE(run.output.find("autoplay: level 1 asset LV_1 strokes "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("autoplay: 1 level(s) won in "), std::string::npos) << run.output;
}

}  // namespace
