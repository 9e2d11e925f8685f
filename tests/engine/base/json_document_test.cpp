/*
 * Exercises the JSON reader from three sides: whole documents from text, documents from files, and
 * typed lookups of single members. Bad input is expected to come back as a false result with a
 * short message that names the source, not as an exception. The limits on depth, size and
 * duplicate keys are tried on both sides of their boundary. The typed lookups return the caller's
 * default when a member is absent, of the wrong type or out of range.
 */
#include "engine/base/json_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Balanced arrays, so depth is the one thing wrong with the text: nested(3) is "[[[]]]".
std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

TEST(JsonDocument, ReadsAGoodDocument) {
  auto r = parseJson(R"({"a": [1, 2.5, "x"], "b": {"c": true}})", "doc.json");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->at("a").size(), 3u);
  EXPECT_TRUE(r.error.empty());
}

TEST(JsonDocument, RefusesHostileDocumentsWithOneLineNamingTheSource) {
  struct Case {
    std::string text;
    std::string expected;  // part of the message
  } cases[] = {
      {nested(10000), "nested deeper than 256 levels"},
      {[] {
         // Objects count towards the depth limit just as arrays do, here 300000 of them.
         std::string t;
         for (int i = 0; i < 300000; ++i) t += "{\"a\":";
         return t + "1" + std::string(300000, '}');
       }(),
       "nested deeper than 256 levels"},
      {"[" + nested(256) + "]", "nested deeper than 256 levels"},
      {R"({"a": 1e400})", "number overflow"},
      {R"({"a": -1e400})", "number overflow"},
      {R"({"a": )", "parse error"},
      {"", "parse error"},
      {"{\"a\": \"" + std::string(5000, 'x'), "parse error"},
  };
  // The case of 256 arrays inside one more has depth 257, the first depth refused. Every case
  // shares the same message rules, whatever stopped the parser.
  for (const auto& c : cases) {
    auto r = parseJson(c.text, "levels/LV_1.json");
    EXPECT_FALSE(r) << c.expected;
    EXPECT_NE(r.error.find("levels/LV_1.json: "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
    // One case holds an unterminated string of 5000 characters, so a message quoting the input in
    // full would break this bound.
    EXPECT_LT(r.error.size(), 260u) << "bounded message";
  }
}

TEST(JsonDocument, DepthAtTheLimitIsRead) {
  // The limit is inclusive: 256 levels read, while 257 are refused in the test above.
  EXPECT_TRUE(parseJson(nested(256), "x"));
  JsonLimits tight;
  tight.maxDepth = 3;
  EXPECT_TRUE(parseJson("[[[1]]]", "x", tight));
  EXPECT_FALSE(parseJson("[[[[1]]]]", "x", tight));
  // Four nested objects against a limit of three; the empty innermost one counts as a level.
  EXPECT_FALSE(parseJson(R"({"a": {"b": {"c": {}}}})", "x", tight));
}

TEST(JsonDocument, SizeLimit) {
  JsonLimits small;
  small.maxBytes = 10;
  // This text is 9 bytes long and fits in 10; the next one has 15.
  EXPECT_TRUE(parseJson("[1, 2, 3]", "x", small));
  auto r = parseJson("[1, 2, 3, 4, 5]", "x", small);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("larger than the 10 allowed"), std::string::npos) << r.error;
}

TEST(JsonDocument, DuplicateKeysOnlyWhenAsked) {
  // "fill" repeats inside one object, while "k" appears once in each of two sibling objects.
  // Strict mode must object to the first and accept the second.
  const std::string text = R"({"ads": {"fill": true, "fill": false}, "b": [{"k": 1}, {"k": 2}]})";
  auto lenient = parseJson(text, "sandbox.json");
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient.value->at("ads").at("fill"), false) << "the library keeps the last";
  JsonLimits strict;
  strict.rejectDuplicateKeys = true;
  auto r = parseJson(text, "sandbox.json", strict);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("key \"fill\" given twice"), std::string::npos) << r.error;
  // "k" is both an outer key and a key of nested objects, so the seen keys have to be tracked per
  // object.
  EXPECT_TRUE(parseJson(R"({"b": [{"k": 1}, {"k": 2}], "k": {"k": 3}})", "x", strict)) << "same key in other objects";
}

TEST(JsonDocument, ReadsFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("json_document_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "ok.json") << R"({"a": 1})";
  }
  EXPECT_TRUE(readJsonFile(dir / "ok.json"));
  auto missing = readJsonFile(dir / "missing.json");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("missing.json: cannot be read"), std::string::npos) << missing.error;
  // A folder can exist and still not be readable as a file, so it gets a message of its own.
  auto folder = readJsonFile(dir);
  EXPECT_FALSE(folder);
  EXPECT_NE(folder.error.find("is a folder"), std::string::npos) << folder.error;
  std::filesystem::remove_all(dir);
}

TEST(JsonDocument, TypedMembersFallBackOnWrongTypesAndRanges) {
  // doc is a separate value, so it outlives the temporary parse result. "big" is 2^64-1, which no
  // int64_t can hold, even with the widest range allowed.
  auto doc = *parseJson(R"({"id": -1, "big": 18446744073709551615, "frac": 2.5, "whole": 7.0, "arr": [1],
                            "s": "x", "b": true, "n": 3.25, "deep": [[[[1]]]]})",
                        "device.json")
                  .value;
  std::string problem;
  EXPECT_EQ(jsonInt(doc, "id", 5, 0, 100, &problem), 5);
  EXPECT_NE(problem.find("\"id\" -1 is out of range 0..100"), std::string::npos) << problem;
  EXPECT_EQ(jsonInt(doc, "big", 5, INT64_MIN, INT64_MAX, &problem), 5);
  EXPECT_EQ(jsonInt(doc, "frac", 5, INT64_MIN, INT64_MAX, &problem), 5);
  EXPECT_NE(problem.find("should be a whole number, not the number 2.5"), std::string::npos) << problem;
  // 7.0 has no fraction and is accepted as the integer 7, unlike 2.5 above.
  EXPECT_EQ(jsonInt(doc, "whole", 5), 7);
  EXPECT_EQ(jsonInt(doc, "arr", 5, INT64_MIN, INT64_MAX, &problem), 5);
  EXPECT_NE(problem.find("an array of 1 items"), std::string::npos) << problem;
  // With no problem pointer the lookup still falls back.
  EXPECT_EQ(jsonInt(doc, "absent", 9), 9);
  EXPECT_EQ(jsonString(doc, "s", "d"), "x");
  EXPECT_EQ(jsonString(doc, "id", "d", &problem), "d");
  EXPECT_EQ(jsonBool(doc, "b", false), true);
  EXPECT_EQ(jsonBool(doc, "s", false, &problem), false);
  EXPECT_EQ(jsonNumber(doc, "n", 0), 3.25);
  EXPECT_EQ(jsonNumber(doc, "deep", 1, &problem), 1);
  EXPECT_EQ(jsonInt(nlohmann::json::array(), "x", 4), 4) << "not an object";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// nlohmann's callback parser scans the parent at the end of every object:
// 200000 sibling objects took minutes. The reader is linear (bench/core_bench
// BM_ParseSiblingObjects keeps the figure); here it must just finish.
TEST(JsonDocument, ManySiblingObjectsRead) {
  // The comma goes before every item but the first, which keeps the array valid.
  std::string text = "[";
  for (int i = 0; i < 200000; ++i) text += i ? ",{\"a\":1}" : "{\"a\":1}";
  text += "]";
  auto r = parseJson(text, "wide.json");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->size(), 200000u);
}

}  // namespace
}  // namespace engine
