/*
 * These tests cover a dependency check that answers through callbacks on a worker thread, with the
 * reported status and the chance of repair taken from a JSON section. Two helpers turn the
 * asynchronous calls into blocking ones by waiting on a Mailbox. A table then runs each status
 * through check, fix and check again, and through the combined call.
 */
#include "platform/dependency_checker.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/platform_test_support.h"

namespace platform {
namespace {

using test::Mailbox;

// Blocks until the callback has filled the box. If the wait times out, the result is
// UnavailableOther, which no case in the table expects, so a lost callback shows up as a failed
// comparison.
DependencyStatus check(DependencyChecker& checker) {
  Mailbox<DependencyStatus> box;
  checker.checkDependencies([&](DependencyStatus s) { box.put(s); });
  return box.wait().value_or(DependencyStatus::UnavailableOther);
}

// The completion callback carries no result, so it only tells that the attempt is over; callers
// must check again to learn whether it helped. A failed ASSERT leaves this helper but not the
// calling test.
void fix(DependencyChecker& checker) {
  Mailbox<bool> box;
  checker.fixDependencies([&] { box.put(true); });
  ASSERT_TRUE(box.wait());
}

TEST(DependencyCheckerTest, AHealthyServiceAnswersAvailableOnTheWorker) {
  DependencyChecker checker;
  Mailbox<std::thread::id> ranOn;
  Mailbox<DependencyStatus> box;
  checker.checkDependencies([&](DependencyStatus s) {
    // The thread id goes in before the status, so it is already there once the wait on box returns
    // with a value.
    ranOn.put(std::this_thread::get_id());
    box.put(s);
  });
  EXPECT_EQ(box.wait(), DependencyStatus::Available);
  EXPECT_NE(ranOn.wait(), std::this_thread::get_id());
}

TEST(DependencyCheckerTest, SandboxStatusesAndRepair) {
  // One row of the table: repairable is the value the settings should parse to, which is true when
  // the section leaves it out, as in the first two rows.
  struct Case {
    std::string sandbox;
    bool repairable;
    DependencyStatus before;
    DependencyStatus afterFix;
  };
  const std::vector<Case> cases = {
      {R"({"dependencies": {}})", true, DependencyStatus::Available, DependencyStatus::Available},
      {R"({"dependencies": {"status": "unavailable_missing"}})", true, DependencyStatus::UnavailableMissing,
       DependencyStatus::Available},
      {R"({"dependencies": {"status": "unavailable_updating", "repairable": false}})", false,
       DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableUpdating},
      {R"({"dependencies": {"status": "unavailable_update_required", "repairable": true}})", true,
       DependencyStatus::UnavailableUpdateRequired, DependencyStatus::Available},
      {R"({"dependencies": {"status": "unavailable_permission", "repairable": false}})", false,
       DependencyStatus::UnavailablePermission, DependencyStatus::UnavailablePermission},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sandbox);
    const DependencySettings settings = DependencySettings::fromSection(Sandbox::parse(c.sandbox).section("dependencies"));
    EXPECT_EQ(settings.repairable, c.repairable);
    {
      DependencyChecker checker(settings);
      EXPECT_EQ(check(checker), c.before);
      // A repair must complete even when it cannot succeed: with unavailable_permission and
      // repairable false, the callback still arrives and the status stays as it was.
      fix(checker);
      EXPECT_EQ(check(checker), c.afterFix);
    }
    {
      // A second checker is built from the same settings, so it starts from the unrepaired status.
      // The combined call reports the status after the repair: unavailable_missing gives Available
      // here.
      DependencyChecker checker(settings);
      Mailbox<DependencyStatus> box;
      checker.checkAndFixDependencies([&](DependencyStatus s) { box.put(s); });
      EXPECT_EQ(box.wait(), c.afterFix);
    }
  }
}

TEST(DependencyCheckerTest, StatusNames) {
  EXPECT_EQ(toString(DependencyStatus::Available), "Available");
  EXPECT_EQ(toString(DependencyStatus::UnavailableMissing), "UnavailableMissing");
  for (auto s : {DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
                 DependencyStatus::UnavailableInvalid, DependencyStatus::UnavailableMissing,
                 DependencyStatus::UnavailablePermission, DependencyStatus::UnavailableUpdating,
                 DependencyStatus::UnavailableUpdateRequired, DependencyStatus::UnavailableOther}) {
    // The round trip also proves that the listed statuses have distinct sandbox names, since two
    // sharing a name could not both parse back to themselves.
    EXPECT_EQ(parseDependencyStatus(sandboxName(s)), s);
  }
  EXPECT_FALSE(parseDependencyStatus("missing"));
  try {
    DependencySettings::fromSection(Sandbox::parse(R"({"dependencies": {"status": "broken"}})", "sb.json")
                                        .section("dependencies"));
    // Reached only when nothing was thrown, so a silently accepted status fails the test.
    ADD_FAILURE() << "an unknown status must be refused";
  } catch (const SandboxError& e) {
    EXPECT_NE(std::string(e.what()).find("sb.json: dependencies.status is \"broken\"; expected one of available"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace platform
