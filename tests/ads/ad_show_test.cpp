// AdShow's wait for a show to go on screen: it never cuts an ad short.
#include <gtest/gtest.h>

#include "ads/common/ad_show.h"
#include "tests/ads/ads_fixture.h"

namespace ink::test {
namespace {

class ShowHost : public engine::Component {
 public:
  std::string_view typeName() const override { return "ShowHost"; }
};

class AdShowTest : public AdsFixture {};

TEST_F(AdShowTest, TheWaitForTheOpenedEventHoldsWhileAnAdCoversTheApp) {
  const struct {
    const char* name;
    double coverAt;     // the app loses the focus (< 0: never)
    double openedAt;    // the opened event (< 0: never)
    double resumeAt;    // the app is back (< 0: never)
    double answeredAt;  // when the show reports
    bool result;
  } cases[] = {
      {"nothing happens", -1, -1, -1, AdShow::PRESENT_TIMEOUT, false},
      {"opened late while covered", 0.1, 3, 4, 4 + AdShow::MISSING_CLOSE_GRACE, true},
      {"covered, no opened event", 0.1, -1, 5, 5 + AdShow::PRESENT_TIMEOUT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reboot();
    ShowHost& host = world().createObject("Host").addComponent<ShowHost>();
    Answers done;
    const double t0 = world().time().realtimeSinceStartup;
    auto show = AdShow::Start(host, "test interstitial", false, done.callback());
    double answeredAt = -1;
    bool covered = false, opened = false, resumed = false;
    while (world().time().realtimeSinceStartup - t0 < 10) {
      const double t = world().time().realtimeSinceStartup - t0;
      if (!covered && c.coverAt >= 0 && t >= c.coverAt) {
        covered = true;
        show->AppCovered();
      }
      if (!opened && c.openedAt >= 0 && t >= c.openedAt) {
        opened = true;
        show->Presented();
      }
      if (!resumed && c.resumeAt >= 0 && t >= c.resumeAt) {
        resumed = true;
        show->AppResumed();  // and no close comes
      }
      step();
      if (answeredAt < 0 && done.count() > 0) answeredAt = world().time().realtimeSinceStartup - t0;
    }
    EXPECT_NEAR(answeredAt, c.answeredAt, 0.05);
    EXPECT_EQ(done.values, std::vector<bool>{c.result});
  }
}

}  // namespace
}  // namespace ink::test
