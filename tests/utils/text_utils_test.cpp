/*
 * Pins the exact results of the number, text, colour, collection, field-copying and random
 * helpers. Most tests loop over a table of inputs and expected values and print the input of a
 * failing row. The shuffle takes its random source as an argument, so it is driven by scripted
 * ranges to follow single swaps and by seeded generators to fix whole orders.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "utils/collection_extensions.h"
#include "utils/currency_code_mapper.h"
#include "utils/my_utils.h"
#include "utils/number_text.h"

using namespace ink;

namespace {

TEST(AbbreviateNumber, ThresholdsFromTheLargestDown) {
  struct Case {
    float number;
    const char* text;
  };
  // Suffixes begin at 100000, and the scaled number is rounded down, not to the nearest: 999999
  // gives 999K and 2500000 gives 2M. Down means towards minus infinity, so -150500 becomes -150.5
  // and then -151K. B is the largest unit, hence 2500B.
  for (auto [in, out] : {Case{0, "0"}, {99999, "99999"}, {99999.5f, "99999.5"}, {-99999, "-99999"},
                         {100000, "100K"}, {150000, "150K"}, {999999, "999K"}, {-150000, "-150K"},
                         {-150500, "-151K"}, {1000000, "1M"}, {2500000, "2M"}, {1e9f, "1B"},
                         {1.5e9f, "1B"}, {2.5e12f, "2500B"}, {0.25f, "0.25"}}) {
    EXPECT_EQ(AbbrevationUtils::AbbreviateNumber(in), out) << in;
  }
}

TEST(ValueRound, HalfToEvenOnTheWrittenDecimal) {
  struct Case {
    double value;
    int num;
    double expected;
  };
  // Ties go to the even digit: 2.5 gives 2 and 3.5 gives 4. The tie is judged on the decimal as
  // written, not on the stored binary value: 2.675 is stored slightly below itself, yet counts as
  // a tie and goes to 2.68. A negative digit count doesn't round to tens, so 7 at -1 stays 7.
  const Case cases[] = {
      {2.5, 0, 2},         {3.5, 0, 4},       {0.5, 0, 0},         {1.5, 0, 2},        {-2.5, 0, -2},
      {0.125, 2, 0.12},    {0.135, 2, 0.14},  {0.375, 2, 0.38},    {1.115, 2, 1.12},   {2.675, 2, 2.68},
      {9.995, 2, 10},      {123.456, 1, 123.5}, {0.0049, 2, 0},    {1.0, 3, 1},        {1e20, 2, 1e20},
      {0.1 + 0.2, 2, 0.3}, {-0.125, 2, -0.12}, {2.4999, 0, 2},    {7, -1, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleValueRound::roundValue(c.value, c.num), c.expected) << c.value << " at " << c.num;
  }
  const struct {
    float value;
    int num;
    double expected;
  } floats[] = {{2.5f, 0, 2}, {0.125f, 2, 0.12}, {0.145f, 2, 0.14}, {0.155f, 2, 0.16}, {1.005f, 2, 1.0}, {3.14159f, 3, 3.142}};
  // The expected values are doubles, so 0.125f has to yield the double 0.12 and not 0.12f widened.
  // The tie rule is the same: 0.145f goes to the even 0.14 and 0.155f to 0.16.
  for (const auto& c : floats) {
    EXPECT_EQ(FloatValueRound::roundValue(c.value, c.num), c.expected) << c.value << " at " << c.num;
  }
}

TEST(ValueRound, PercentInTheDefaultFormat) {
  EXPECT_EQ(FloatValueRound::percentValue(0.5f), "50%");
  // 0.07f is really about 0.0700000003, and that excess must not reach the text.
  EXPECT_EQ(FloatValueRound::percentValue(0.07f), "7%");
  EXPECT_EQ(FloatValueRound::percentValue(1.25f), "125%");
  EXPECT_EQ(DoubleValueRound::percentValue(0.5), "50%");
  EXPECT_EQ(DoubleValueRound::percentValue(0.123), "12.3%");
}

TEST(StringCase, FirstCharToUpper) {
  struct Case {
    // The optional keeps a null string apart from an empty one; both give an empty result.
    std::optional<std::string_view> in;
    const char* out;
  };
  // The first character may take several bytes in UTF-8, two for đ and three for ấ, so changing
  // only the first byte would corrupt it. Characters without case, such as digits and 日, come back
  // as they were.
  for (auto [in, out] : {Case{std::nullopt, ""}, {"", ""}, {"hello", "Hello"}, {"Hello", "Hello"}, {"h", "H"},
                         {"1abc", "1abc"}, {"đi chơi", "Đi chơi"}, {"ăn", "Ăn"}, {"ước mơ", "Ước mơ"},
                         {"ấy", "Ấy"}, {"élan", "Élan"}, {"ящик", "Ящик"}, {"ωμέγα", "Ωμέγα"},
                         {"日本", "日本"}}) {
    EXPECT_EQ(StringCase::FirstCharToUpper(in), out) << in.value_or("null");
  }
}

TEST(CurrencyCodeMapper, SymbolOfTheFirstRegionOfEachCode) {
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("USD"), "$");
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("EUR"), "€");
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("VND"), "₫");
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("GBP"), "£");
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("JPY"), "¥");
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("XCD"), "EC$");
  // A code that isn't in the table gives an empty symbol, not an error.
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol("XXX"), "");
  EXPECT_EQ(CurrencyCodeMapper::GetSymbol(""), "");
  // Shared codes keep the symbol of the region listed first, whatever later
  // regions write (USD: "$" in American Samoa, "US$" in Micronesia).
  std::map<std::string_view, std::string_view> first;
  // emplace leaves an existing key alone, so the map keeps the first region of each code, which is
  // the rule being tested.
  for (const auto& r : CurrencyCodeMapper::Regions()) first.emplace(r.code, r.symbol);
  // Equal sizes rule out extra codes in the mapper, which the loop below would not notice because
  // it walks only the codes found in the regions.
  EXPECT_EQ(first.size(), CurrencyCodeMapper::SymbolsByCode().size());
  for (const auto& [code, symbol] : first) EXPECT_EQ(CurrencyCodeMapper::GetSymbol(code), symbol) << code;
}

TEST(ParseColor, HexWithOrWithoutHashAndNames) {
  using engine::Color;
  struct Case {
    const char* text;
    Color color;
  };
  const float b80 = 128.0f / 255.0f;
  // Short forms double each digit, so the alpha 8 in 0f08 becomes 0x88, which is 136. The hash is
  // optional before digits but not allowed before a name, and names ignore case. Wrong lengths,
  // bad digits and unknown names give the clear colour.
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},        {"FF0000", {1, 0, 0, 1}},   {"00ff0080", {0, 1, 0, b80}},
      {"#00ff0080", {0, 1, 0, b80}},    {"#fff", {1, 1, 1, 1}},     {"0f08", {0, 1, 0, 136.0f / 255.0f}},
      {"red", {1, 0, 0, 1}},            {"White", {1, 1, 1, 1}},
      {"#zzzzzz", Color::clear()},      {"", Color::clear()},       {"#12345", Color::clear()},
      {"#red", Color::clear()},         {"notacolour", Color::clear()}, {"##ff0000", Color::clear()},
  };
  for (const Case& c : cases) {
    const Color got = MyUtils::ParseColor(c.text);
    EXPECT_EQ(got, c.color) << '"' << c.text << "\" -> " << got.r << ' ' << got.g << ' ' << got.b << ' ' << got.a;
  }
}

TEST(Sizes, ConvertedInSinglePrecision) {
  // The divisor is a power of two, so these quotients are exact and can be compared with ==.
  EXPECT_EQ(MyUtils::ConvertBytesToMb(1048576), 1.0);
  EXPECT_EQ(MyUtils::ConvertBytesToMb(1536 * 1024), 1.5);
  EXPECT_EQ(MyUtils::ConvertKbToMb(512), 0.5);
  // 123456789 is not a float: it becomes 123456792 before the division.
  EXPECT_EQ(MyUtils::ConvertBytesToMb(123456789), 123456792.0 / 1048576.0);
}

TEST(Collections, TakeLastAndGetOrDefault) {
  const std::vector<int> v{1, 2, 3, 4, 5};
  EXPECT_EQ(MiscExtensions::TakeLast(v, 2), (std::vector<int>{4, 5}));
  // Asking for more than there is returns everything, while zero or a negative count returns
  // nothing.
  EXPECT_EQ(MiscExtensions::TakeLast(v, 10), v);
  EXPECT_TRUE(MiscExtensions::TakeLast(v, 0).empty());
  EXPECT_TRUE(MiscExtensions::TakeLast(v, -3).empty());
  const std::list<std::string> l{"a", "b", "c"};
  // The result is a vector whatever the source container, and the source needs no random access.
  EXPECT_EQ(MiscExtensions::TakeLast(l, 2), (std::vector<std::string>{"b", "c"}));

  const std::map<std::string, int> m{{"hint", 3}};
  EXPECT_EQ(DictionaryCustomExtensions::GetOrDefault(m, "hint", 0), 3);
  EXPECT_EQ(DictionaryCustomExtensions::GetOrDefault(m, "coin", 7), 7);
  // The map may be passed as a pointer, and a null one behaves like an empty map.
  const std::unordered_map<int, std::string>* missing = nullptr;
  EXPECT_EQ(DictionaryCustomExtensions::GetOrDefault(missing, 1, "none"), "none");
}

struct Offer {
  int price = 0;
  std::string title = "old";
  float discount = 0.5f;
  // Lists name and member pointer pairs. Map matches two types by these names, so a member left
  // out here is never copied.
  static constexpr auto Fields() {
    return std::make_tuple(Field("price", &Offer::price), Field("title", &Offer::title),
                           Field("discount", &Offer::discount));
  }
};
struct Reply {
  // A different type from Offer::price on purpose: namesakes need only be convertible, not
  // identical.
  long price = 120;
  std::string title = "Starter pack";
  int unrelated = 9;
  static constexpr auto Fields() {
    return std::make_tuple(Field("price", &Reply::price), Field("title", &Reply::title),
                           Field("unrelated", &Reply::unrelated));
  }
};
// Has a namesake whose type can't become an int. Map throws for it instead of skipping the field.
struct BadReply {
  std::string price = "free";
  static constexpr auto Fields() { return std::make_tuple(Field("price", &BadReply::price)); }
};

TEST(Map, CopiesNamesakeFieldsOnly) {
  Offer offer;
  Offer& same = MyUtils::Map(offer, Reply{});
  EXPECT_EQ(&same, &offer);
  EXPECT_EQ(offer.price, 120);
  EXPECT_EQ(offer.title, "Starter pack");
  EXPECT_EQ(offer.discount, 0.5f);  // no namesake: kept
  EXPECT_THROW(MyUtils::Map(offer, BadReply{}), std::invalid_argument);
}

// ------------------------------------------------------------------ random

TEST(MixRandom, DrawsFromAllButTheLastPosition) {
  // A scripted range: the draws 1, 0, 1 on a list of three.
  std::vector<std::pair<int, int>> asked;
  std::vector<int> draws{1, 0, 1};
  size_t next = 0;
  // Records every range it is asked for and answers from the script. There are three answers, one
  // per element of the list, so a longer list would read past the end of draws.
  MyUtils::IntRange scripted = [&](int min, int maxExclusive) {
    asked.emplace_back(min, maxExclusive);
    return draws[next++];
  };
  std::vector<char> list{'a', 'b', 'c'};
  MyUtils::MixRandom(list, scripted);
  // i=0 swaps 0,1 (b a c); i=1 swaps 1,0 (a b c); i=2 swaps 2,1 (a c b).
  EXPECT_EQ(list, (std::vector<char>{'a', 'c', 'b'}));
  // All three draws ask for 0 up to but excluding 2, which is the count minus one, so position 2
  // is never drawn.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>(3, {0, 2})));
}

TEST(MixRandom, TwoElementsAlwaysEndSwapped) {
  for (unsigned seed = 0; seed < 50; ++seed) {
    std::mt19937 rng(seed);
    std::vector<int> two{1, 2};
    // With two elements the range is 0 to 1 exclusive, so every draw is 0: the first step swaps
    // position 0 with itself and the second swaps 1 and 0. The seed can't matter.
    MyUtils::MixRandom(two, rng);
    EXPECT_EQ(two, (std::vector<int>{2, 1})) << seed;
  }
  std::vector<int> one{7};
  // For one element or none the range is empty, and the shuffle has to cope with that and leave
  // the list unchanged.
  MyUtils::MixRandom(one);
  EXPECT_EQ(one, std::vector<int>{7});
  std::vector<int> none;
  MyUtils::MixRandom(none);
  EXPECT_TRUE(none.empty());
}

TEST(MixRandom, SeededOrderIsStable) {
  // Stored level orders were made this way; a change here reorders them.
  std::mt19937 rng(20240307);
  std::vector<int> levels(10);
  std::iota(levels.begin(), levels.end(), 1);
  MyUtils::MixRandom(levels, rng);
  // std::mt19937 gives the same numbers for a seed on every standard library. What this order also
  // fixes is how those numbers are turned into positions and how many are used per step.
  EXPECT_EQ(levels, (std::vector<int>{1, 10, 8, 7, 6, 5, 4, 3, 9, 2}));
  std::vector<int> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(10);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(sorted, expected);
}

TEST(MixRandom, LastPositionIsNeverTheDrawnOne) {
  // With a range that always answers its top value, position count - 1 is
  // only ever reached as i, never as j.
  MyUtils::IntRange top = [](int, int maxExclusive) { return std::max(0, maxExclusive - 1); };
  std::vector<int> list{1, 2, 3, 4};
  MyUtils::MixRandom(list, top);
  // i=0: swap 0,2 -> 3 2 1 4; i=1: swap 1,2 -> 3 1 2 4; i=2: swap 2,2; i=3: swap 3,2 -> 3 1 4 2
  EXPECT_EQ(list, (std::vector<int>{3, 1, 4, 2}));
}

TEST(RandomName, EightCharactersOfTheAlphabet) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string n = MyUtils::RandomName();
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(n.find_first_not_of(alphabet), std::string::npos) << n;
    names.insert(n);
  }
  // With 62 to the power of 8 possible names a repeat among twenty is very unlikely, while a
  // generator seeded alike on each call would leave a single name in the set.
  EXPECT_GT(names.size(), 15u);  // fresh generators, not one repeated seed
}

}  // namespace
