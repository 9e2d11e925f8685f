// Stored device ids: a damaged device.json never keeps the game from starting.
#include <gtest/gtest.h>

#include "engine/base/json_document.h"
#include "tests/support/world_fixture.h"

namespace {

class DeviceIds : public test::WorldFixture {};

// A cheap look at the UUID text form: 36 characters, a hyphen after the first eight, and at index
// 14 the version digit, 4 for a random one.
bool looksLikeId(const std::string& id) { return id.size() == 36 && id[8] == '-' && id[14] == '4'; }

TEST_F(DeviceIds, AreMadeOnceAndKept) {
  // Both ids are held as strings of their own, so they can be compared with what is read after the
  // restart.
  const std::string unique = world().device().uniqueId(), advertising = world().device().advertisingId();
  EXPECT_TRUE(looksLikeId(unique));
  EXPECT_TRUE(looksLikeId(advertising));
  EXPECT_NE(unique, advertising);
  restart();
  EXPECT_EQ(world().device().uniqueId(), unique);
  EXPECT_EQ(world().device().advertisingId(), advertising);
}

// Each of these once crashed the game at every start.
TEST_F(DeviceIds, ADamagedFileIsSetAsideAndWhatStillReadsIsKept) {
  const auto file = dataDir() / "device.json";
  // The quotes are part of the value, so it can be spliced into the JSON texts below as a complete
  // string.
  const std::string good = R"("0b6c2d1e-1f2a-4b3c-8d4e-5f6a7b8c9d0e")";
  // The flags tell which id must survive. The two are judged separately: one bad member costs that
  // id alone, while a document that does not parse, or is not an object, costs both.
  struct Case {
    std::string name, text;
    bool keepsUnique, keepsAdvertising;
  } cases[] = {
      {"advertising id -1", R"({"unique_id": )" + good + R"(, "advertising_id": -1})", true, false},
      {"advertising id 0", R"({"unique_id": )" + good + R"(, "advertising_id": 0})", true, false},
      {"advertising id 2^63-1", R"({"unique_id": )" + good + R"(, "advertising_id": 9223372036854775807})", true, false},
      {"advertising id 2^64-1", R"({"unique_id": )" + good + R"(, "advertising_id": 18446744073709551615})", true, false},
      {"advertising id an array", R"({"unique_id": )" + good + R"(, "advertising_id": [1, 2]})", true, false},
      {"unique id a fraction", R"({"unique_id": 0.5, "advertising_id": )" + good + "}", false, true},
      {"unique id empty", R"({"unique_id": "", "advertising_id": )" + good + "}", false, true},
      {"not an object", "[1, 2, 3]", false, false},
      {"deep", std::string(100000, '[') + std::string(100000, ']'), false, false},
      {"huge number", R"({"unique_id": 1e400})", false, false},
      {"not JSON", "\x89PNG garbage", false, false},
  };
  // The rounds share one data folder and its set-aside files pile up, so this count gives the
  // suffix: the second case lands in device.json.unreadable-2.
  int setAside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(file, c.text);
    // Clearing before the restart limits the warning count below to this start.
    console().clear();
    restart();
    const std::string unique = world().device().uniqueId(), advertising = world().device().advertisingId();
    // A lost id is replaced by a new one, not left blank.
    EXPECT_TRUE(!unique.empty() && !advertising.empty());
    // Comparing with the flag checks both directions: a good id must be kept, and a bad one must
    // not turn into the good value.
    EXPECT_EQ(unique == "0b6c2d1e-1f2a-4b3c-8d4e-5f6a7b8c9d0e", c.keepsUnique);
    EXPECT_EQ(advertising == "0b6c2d1e-1f2a-4b3c-8d4e-5f6a7b8c9d0e", c.keepsAdvertising);
    EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "Device: " + file.string()));
    EXPECT_EQ(console().count("set aside as device.json.unreadable"), 1u) << "reported once";
    ++setAside;
    // The damaged file is kept for a person to look at; a good one replaces it.
    const std::string aside = setAside == 1 ? "device.json.unreadable" : "device.json.unreadable-" + std::to_string(setAside);
    EXPECT_EQ(test::readFile(dataDir() / aside), c.text);
    // By now a fresh device.json is on disk, holding the kept id beside the replacement.
    auto stored = engine::readJsonFile(file);
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(stored.value->at("unique_id"), unique);
    EXPECT_EQ(stored.value->at("advertising_id"), advertising);
    // A second start must find the same id, which shows that the replacement was stored and not
    // just held in memory.
    restart();
    EXPECT_EQ(world().device().uniqueId(), unique) << "the new file reads";
  }
}

}  // namespace
