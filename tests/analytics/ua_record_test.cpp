// The install record's JSON and how it is built from an attribution.

#include <gtest/gtest.h>

#include "analytics/orlen_game_ua.h"
#include "analytics/ua_game_user.h"
#include "analytics/ua_network.h"

namespace {

using ink::OrlenGameUA;
using ink::UAGameUser;

// campaign and adgroup are never set, yet both keys appear with an empty text. rawData is JSON
// carried as a string, so its quotes are escaped once more.
TEST(UAGameUserTest, WritesFieldsInOrderAsStringsWithAbsentAsEmpty) {
  UAGameUser user;
  user.gameId = "ink_trail";
  user.userId = "ad-1";
  user.network = "Organic";
  user.creative = "say \"hi\"";
  user.platform = "android";
  user.source = "Adjust";
  user.rawData = "{\"a\":null}";
  EXPECT_EQ(user.ToJson(),
            "{\"gameId\":\"ink_trail\",\"userId\":\"ad-1\",\"network\":\"Organic\",\"campaign\":\"\","
            "\"adgroup\":\"\",\"creative\":\"say \\\"hi\\\"\",\"platform\":\"android\",\"source\":\"Adjust\","
            "\"rawData\":\"{\\\"a\\\":null}\"}");
}

// The absent cost amount is written as an empty text, unlike the other absent fields, which become
// null.
TEST(UAGameUserTest, RawDataKeepsOrderNullForAbsentAndEmptyCostAmount) {
  platform::Attribution a;
  a.adid = "x1";
  a.network = "FB";
  a.trackerName = "FB::c";
  a.trackerToken = "t0";
  EXPECT_EQ(OrlenGameUA::RawData(a),
            "{\"adid\":\"x1\",\"network\":\"FB\",\"adgroup\":null,\"campaign\":null,\"creative\":null,"
            "\"clickLabel\":null,\"trackerName\":\"FB::c\",\"trackerToken\":\"t0\",\"costType\":null,"
            "\"costAmount\":\"\",\"costCurrency\":null}");
  // 0.25 is exact in binary, so its text has no rounding digits.
  a.costAmount = 0.25;
  EXPECT_NE(OrlenGameUA::RawData(a).find("\"costAmount\":\"0.25\""), std::string::npos);
}

// The token's & and = must be escaped, or "a&b=c" would be read as a second form field named b.
TEST(UANetworkTest, FormTextIsUrlEncodedInOrder) {
  EXPECT_EQ(ink::UANetwork::FormText("ink trail", "a&b=c"), "game_id=ink+trail&token=a%26b%3Dc");
}

// One refused row begins with the loopback address but names a longer host, so the host has to be
// compared whole and not by its beginning.
TEST(UANetworkTest, BaseAddressMustBeHttpsOrLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {{"https://ua.example.org", true},   {"http://127.0.0.1:8080", true}, {"http://localhost", true},
               {"http://[::1]:9", true},           {"http://ua.example.org", false}, {"http://127.0.0.1.evil.org", false},
               {"ftp://127.0.0.1", false},         {"https://", false},
               {"http://127.0.0.1:80@example.com", false}};  // the user part hides the real host
  for (const Case& c : cases) EXPECT_EQ(ink::UAServerConfig::IsAllowedBaseUrl(c.url), c.allowed) << c.url;
}

}  // namespace
