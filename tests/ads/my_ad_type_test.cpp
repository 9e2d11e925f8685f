// The ad configuration: units, their order by weight, and reading the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/common/my_ad_type.h"

namespace ink {
namespace {

MyAdType unit(float weight, std::string id = {}) {
  MyAdType u;
  u.weight = weight;
  u.adID = std::move(id);
  return u;
}

TEST(CompareAdTypeTest, WeightsLessThanAThousandthApartCompareEqual) {
  // Each row gives two weights and the order expected of them: for 0.5 and 0.502 the difference is
  // 2 thousandths in favour of y, so the result is positive and y goes first.
  const struct {
    float x, y;
    int sign;  // of Compare(x, y): negative puts x first
  } cases[] = {
      {0.5f, 0.5004f, 0}, {0.5004f, 0.5f, 0}, {0.5f, 0.502f, 1}, {0.502f, 0.5f, -1},
      {3, 1, -1},         {1, 3, 1},          {0, 0, 0},         {-1, 1, 1},
  };
  for (const auto& c : cases) {
    const int v = CompareAdType::Compare(unit(c.x), unit(c.y));
    // The result is reduced to -1, 0 or 1, so the table checks order alone and leaves the
    // magnitude to the last check.
    EXPECT_EQ((v > 0) - (v < 0), c.sign) << c.x << " vs " << c.y;
  }
  // The result is the second weight minus the first, in thousandths: (3 - 1) * 1000 = 2000.
  EXPECT_EQ(CompareAdType::Compare(unit(1), unit(3)), 2000);
}

TEST(CompareAdTypeTest, SortPutsTheHighestWeightFirstAndSurvivesAnInconsistentOrder) {
  std::vector<MyAdType> list = {unit(0.5f, "a"), unit(0.502f, "b"), unit(3, "c"), unit(0.5004f, "d"), unit(1, "e")};
  CompareAdType::Sort(list);
  std::vector<std::string> ids;
  for (const auto& u : list) ids.push_back(u.adID);
  ASSERT_EQ(ids.size(), 5u);
  // 0.502 is 1.6 thousandths above 0.5004, enough to rank b ahead of d. a and d are only 0.4 apart
  // and compare equal, so either may come first.
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3), (std::vector<std::string>{"c", "e", "b"}));
  EXPECT_TRUE(std::is_permutation(ids.begin() + 3, ids.end(), std::vector<std::string>{"a", "d"}.begin()));

  // 0.5 ~ 0.5008 ~ 0.5016 but 0.5 < 0.5016: every input order still sorts to a permutation.
  std::vector<MyAdType> chain = {unit(0.5f, "x"), unit(0.5008f, "y"), unit(0.5016f, "z"), unit(0.4f, "w")};
  // next_permutation stops after the lexicographically last order, so starting from the sorted one
  // visits all 24. Both calls must use the same comparison by id.
  std::sort(chain.begin(), chain.end(), [](const MyAdType& p, const MyAdType& q) { return p.adID < q.adID; });
  do {
    // Sort works in place; sorting chain itself would upset the sequence of permutations.
    std::vector<MyAdType> copy = chain;
    CompareAdType::Sort(copy);
    ASSERT_EQ(copy.size(), 4u);
    // w lies about 100 thousandths below the others, so its place at the end does not depend on
    // how the near-equal three fall.
    EXPECT_EQ(copy.back().adID, "w");
  } while (std::next_permutation(chain.begin(), chain.end(),
                                 [](const MyAdType& p, const MyAdType& q) { return p.adID < q.adID; }));
}

TEST(AdConfigTest, ReadsTheThreeListsWithFallBacksForOddMembers) {
  const auto config = AdConfig::Parse(R"({
      "interstitial": [{"adType": 2, "weight": 1.5, "adID": "video", "name": "Unity", "extra": true}],
      "reward_video": [{"adType": "two", "weight": "heavy", "adID": 5}, {}],
      "other": 1})");
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->banner.empty());  // an absent list is empty
  ASSERT_EQ(config->interstitial.size(), 1u);
  EXPECT_EQ(config->interstitial[0].adType, 2);
  EXPECT_EQ(config->interstitial[0].weight, 1.5f);
  EXPECT_EQ(config->interstitial[0].adID, "video");
  EXPECT_EQ(config->interstitial[0].name, "Unity");
  ASSERT_EQ(config->reward_video.size(), 2u);
  // Members of the wrong type end up with the same defaults as members that are absent, and
  // neither kind of unit is dropped from the list.
  for (const MyAdType& u : config->reward_video) {
    EXPECT_EQ(u.adType, 0);
    EXPECT_EQ(u.weight, 0);
    EXPECT_EQ(u.adID, "");
  }
}

TEST(AdConfigTest, TextThatIsNoConfigurationIsRefusedWithAReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"not json", "ad configuration"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"banner": 3})", "banner must be an array"},
      {R"({"interstitial": [1]})", "interstitial holds"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AdConfig::Parse(c.text, &error)) << c.text;
    // Only a fragment of the reason is compared, so the rest of the message may change freely.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(AdConfigTest, AListTooLongToSortIsRefusedAndTheLongestAllowedOneIsRead) {
  // Builds a reward_video list of n units, with a comma before each one except the first.
  auto list = [](size_t n) {
    std::string units;
    for (size_t i = 0; i < n; ++i) units += std::string(i ? "," : "") + R"({"adType":0,"weight":1})";
    return R"({"reward_video":[)" + units + "]}";
  };
  std::string error;
  // One unit over the limit refuses the whole configuration; the list is not cut down to 256.
  EXPECT_FALSE(AdConfig::Parse(list(257), &error));
  EXPECT_NE(error.find("reward_video holds 257 ad units"), std::string::npos) << error;
  const auto config = AdConfig::Parse(list(256), &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->reward_video.size(), 256u);
}

TEST(MyAdTypeTest, NetworkNames) {
  const std::pair<int, const char*> names[] = {{0, "admob"},    {1, "fan"},      {2, "unity"},
                                               {3, "ad_lovin"}, {4, "iron_src"}, {7, "null"}, {-1, "null"}};
  // Codes outside 0 to 4, negative ones included, get the text "null" and not a null pointer or an
  // empty name.
  for (const auto& [code, name] : names) {
    MyAdType u;
    u.adType = code;
    EXPECT_EQ(u.GetNetWorkName(), name);
  }
}

}  // namespace
}  // namespace ink
