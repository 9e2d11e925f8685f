#pragma once
// The advert configuration: MyAdType (one configured ad unit), AdConfig
// (the three lists of units), CompareAdType (their order by weight).
//
// Configuration text, a JSON object:
//
//   { "interstitial": [ {"adType": 0, "weight": 3, "adID": "...", "name": "..."}, ... ],
//     "reward_video": [ ... ], "banner": [ ... ] }
//
// An absent list is empty; keys other than these are ignored. In a unit,
// "adType" (integer, network code) and "weight" (number) read 0 when absent
// or of another type, "adID" and "name" the empty text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

struct MyAdType {
  static constexpr int32_t ADTYPE_ADMOB = 0;
  static constexpr int32_t ADTYPE_FAN = 1;
  static constexpr int32_t ADTYPE_UNITY = 2;
  static constexpr int32_t ADTYPE_ADLOVIN = 3;
  static constexpr int32_t ADTYPE_IRONSRC = 4;

  int32_t adType = 0;  // network code
  float weight = 0;    // higher first
  std::string adID;    // the network's unit or placement id
  std::string name;    // a label for people; nothing reads it

  // "admob", "fan", "unity", "ad_lovin", "iron_src"; "null" for another code.
  std::string GetNetWorkName() const;
};

struct AdConfig {
  std::vector<MyAdType> reward_video;
  std::vector<MyAdType> banner;
  std::vector<MyAdType> interstitial;

  // The configuration of a text; none and a one-line reason (`error`) when
  // it is empty, not JSON, not an object, or a list is not an array of
  // objects.
  static std::optional<AdConfig> Parse(std::string_view text, std::string* error = nullptr);
};

struct CompareAdType {
  // (y.weight - x.weight) * 1000 truncated toward zero: negative puts x
  // first; weights less than 0.001 apart compare equal.
  static int Compare(const MyAdType& x, const MyAdType& y);
  // Descending weight by Compare. Units that compare equal come in no
  // guaranteed order. The comparison is not a strict order (0.5 ~ 0.5008 ~
  // 0.5016 but 0.5 < 0.5016), so this is an insertion sort that stays
  // well-defined for any answers.
  static void Sort(std::vector<MyAdType>& list);
};

}  // namespace ink
